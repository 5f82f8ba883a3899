#!/usr/bin/env bash
# Runs COMMAND with a PostgreSQL server of its own: a fresh cluster in a temporary folder that
# listens only on a Unix socket there, a role "verbalis" (allowed to create databases) and its
# database "verbalis_test". VERBALIS_TEST_PG_URL names that database for the tests. The server is
# stopped and the folder removed when COMMAND ends, whatever its outcome; the exit status is
# COMMAND's.
#
#   tests/pg/with-postgres.sh ctest --test-dir build --output-on-failure
#
# Run as root, the server runs as the user "postgres"; the tests still connect as "verbalis".
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

bin=${VERBALIS_PG_BIN:-/usr/lib/postgresql/15/bin}
if [ ! -x "$bin/initdb" ]; then
    echo "$0: $bin/initdb is missing; install postgresql-15 (scripts/install-deps.sh)" >&2
    exit 1
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-pg.XXXXXX")
port=5432 # only names the socket file in the folder
as_server=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$folder"
    as_server=(runuser -u postgres --)
fi

stop() {
    if [ -f "$folder/data/postmaster.pid" ]; then
        "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

"${as_server[@]}" "$bin/initdb" -D "$folder/data" -U postgres -A trust -E UTF8 --no-locale \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
# Durability is not what the tests check: without fsync the cluster is quick to use.
"${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }

psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder" -p "$port" -U postgres -d postgres)
"${psql[@]}" -c "CREATE ROLE verbalis LOGIN CREATEDB" -c "CREATE DATABASE verbalis_test OWNER verbalis"

export VERBALIS_TEST_PG_URL="postgresql:///verbalis_test?host=$folder&port=$port&user=verbalis"
status=0
"$@" || status=$?
exit "$status"
