#!/usr/bin/env bash
# Runs every test of a configured build directory through ctest, next to a throwaway
# PostgreSQL server (scripts/with-postgres.sh) that the server engine's tests use; then runs
# the server engine's dataset tests once more through a throwaway PgBouncer in transaction
# pooling mode (scripts/with-pgbouncer.sh). Further arguments go to both ctest runs.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run-tests.sh BUILD_DIR [ctest arguments]}
shift
cd "$build"
"$scripts/with-postgres.sh" ctest --output-on-failure -j "$(nproc)" "$@"
echo "The server engine's dataset tests through PgBouncer (transaction pooling):"
"$scripts/with-postgres.sh" "$scripts/with-pgbouncer.sh" \
    ctest --output-on-failure -j "$(nproc)" -R 'PostgreSQL|ServerFaults' "$@"
