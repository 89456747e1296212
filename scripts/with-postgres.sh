#!/usr/bin/env bash
# Runs a command next to a throwaway PostgreSQL server: makes a cluster in a temporary
# folder (C locale, text stored as UTF-8, as the sessions give and take it), listening only
# on a Unix socket in that folder, loads the sample database into "varn_test", runs the
# command with VARN_PG_CONNINFO (and VARN_PG_SUPERUSER_CONNINFO, the maintenance database)
# pointing at it, and always stops the server and removes the folder.
#
#   scripts/with-postgres.sh COMMAND [ARGUMENTS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-postgres.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }

root=$(cd "$(dirname "$0")/.." && pwd)
demo_sql="$root/data/demo.sql"
. "$root/scripts/throwaway.sh"

# The newest server that Debian's postgresql package installed.
bin=$(find /usr/lib/postgresql -mindepth 3 -maxdepth 3 -path '*/bin/initdb' 2>/dev/null |
      sort -V | tail -n 1 | xargs -r dirname)
[ -n "$bin" ] || { echo "with-postgres.sh: no PostgreSQL server found (scripts/install-deps.sh installs it)" >&2; exit 1; }

dir=$(mktemp -d /tmp/varn-pg.XXXXXX)
stopped=0
stop_server() {
    [ "$stopped" -eq 0 ] || return 0
    stopped=1
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_postgres "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}
stop_on_exit stop_server

[ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
# The socket is private to the folder, so any port number is free for its name.
port=$((20000 + RANDOM % 10000))

as_postgres "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --locale=C --encoding=UTF8 \
    --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
if ! as_postgres "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
        start >/dev/null; then
    cat "$dir/server.log" >&2
    exit 1
fi

psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres)
"${psql[@]}" -d postgres -c "CREATE DATABASE varn_test"
# The sample SQL is written once for every engine; its own type names become domains here,
# and its collation NOCASE (SQLite's) the server's byte order, which the server's seeks use.
"${psql[@]}" -d varn_test <<'SQL'
CREATE DOMAIN currency AS NUMERIC(19,4);
CREATE DOMAIN memo AS TEXT;
CREATE DOMAIN datetime AS TIMESTAMP;
CREATE COLLATION nocase (provider = libc, locale = 'C');
SQL
if [ -f "$demo_sql" ]; then
    "${psql[@]}" -d varn_test -1 -f "$demo_sql"
else
    echo "with-postgres.sh: $demo_sql not found; varn_test has no sample tables" >&2
fi

export VARN_PG_CONNINFO="host=$dir port=$port dbname=varn_test user=postgres"
export VARN_PG_SUPERUSER_CONNINFO="host=$dir port=$port dbname=postgres user=postgres"
run_command "$@"
