#!/usr/bin/env bash
# Runs a command through a throwaway PgBouncer in front of the PostgreSQL server of
# VARN_PG_CONNINFO (run it inside scripts/with-postgres.sh): transaction pooling, a pool of
# two server connections per database and user, the server's reset after every transaction.
# The command gets VARN_PG_CONNINFO pointing at the pooler and VARN_PG_POOLER=pgbouncer; the
# pooler is always stopped and its folder removed.
#
#   scripts/with-postgres.sh scripts/with-pgbouncer.sh COMMAND [ARGUMENTS...]
#
# Users log in without a password, as the server lets them; a user made by a test is looked
# up on the server (auth_user), so tests may make roles of their own.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-pgbouncer.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }
[ -n "${VARN_PG_CONNINFO:-}" ] || {
    echo "with-pgbouncer.sh: VARN_PG_CONNINFO is not set (run it inside scripts/with-postgres.sh)" >&2
    exit 2
}
pgbouncer=$(command -v pgbouncer || true)
[ -n "$pgbouncer" ] || [ ! -x /usr/sbin/pgbouncer ] || pgbouncer=/usr/sbin/pgbouncer
[ -n "$pgbouncer" ] || { echo "with-pgbouncer.sh: pgbouncer is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

# The server's socket folder and port, from the connection string of with-postgres.sh.
server_host=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$VARN_PG_CONNINFO")
server_port=$(sed -n 's/.*port=\([^ ]*\).*/\1/p' <<<"$VARN_PG_CONNINFO")
[ -n "$server_host" ] && [ -n "$server_port" ] || {
    echo "with-pgbouncer.sh: VARN_PG_CONNINFO names no host and port: $VARN_PG_CONNINFO" >&2
    exit 2
}

. "$(dirname "$0")/throwaway.sh"

dir=$(mktemp -d /tmp/varn-pgbouncer.XXXXXX)
[ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
port=$((30000 + RANDOM % 10000))
stop_pooler() {
    if [ -f "$dir/pgbouncer.pid" ]; then
        kill -TERM "$(cat "$dir/pgbouncer.pid")" 2>/dev/null || true
        for _ in $(seq 50); do [ -f "$dir/pgbouncer.pid" ] || break; sleep 0.1; done
    fi
    rm -rf "$dir"
}
stop_on_exit stop_pooler

echo '"postgres" ""' >"$dir/users.txt"
cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=$server_host port=$server_port auth_user=postgres

[pgbouncer]
listen_addr =
listen_port = $port
unix_socket_dir = $dir
auth_type = trust
auth_file = $dir/users.txt
pool_mode = transaction
default_pool_size = 2
max_client_conn = 1000
# Each test has a role of its own, and so a pool: its server connections close soon after.
server_idle_timeout = 5
server_reset_query_always = 1
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
[ "$(id -u)" -ne 0 ] || chown postgres: "$dir"/*
as_postgres "$pgbouncer" -d "$dir/pgbouncer.ini" || { cat "$dir/pgbouncer.log" >&2 2>/dev/null; exit 1; }
for _ in $(seq 100); do [ -S "$dir/.s.PGSQL.$port" ] && break; sleep 0.05; done
[ -S "$dir/.s.PGSQL.$port" ] || { echo "with-pgbouncer.sh: pgbouncer did not start" >&2; cat "$dir/pgbouncer.log" >&2; exit 1; }

export VARN_PG_CONNINFO="${VARN_PG_CONNINFO/host=$server_host/host=$dir}"
export VARN_PG_CONNINFO="${VARN_PG_CONNINFO/port=$server_port/port=$port}"
export VARN_PG_POOLER=pgbouncer
run_command "$@"
