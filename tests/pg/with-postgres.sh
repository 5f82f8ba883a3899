#!/usr/bin/env bash
# Runs COMMAND with a PostgreSQL server of its own: a fresh cluster in a temporary folder that
# listens only on a Unix socket there, a role "verbalis" (allowed to create databases) and its
# database "verbalis_test". VERBALIS_TEST_PG_URL names that database for the tests, and
# VERBALIS_TEST_PG_SERVER a script that stops and starts the server. The server is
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
server_options="-c listen_addresses='' -c unix_socket_directories='$folder' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
"${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -o "$server_options" \
    start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }

psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder" -p "$port" -U postgres -d postgres)
"${psql[@]}" -c "CREATE ROLE verbalis LOGIN CREATEDB" -c "CREATE DATABASE verbalis_test OWNER verbalis"

export VERBALIS_TEST_PG_URL="postgresql:///verbalis_test?host=$folder&port=$port&user=verbalis"

# For the tests that take the server away and bring it back: "server.sh stop" kills it at once,
# as a crash would, and "server.sh start" starts it again on the same folder. The commits are
# made durable first: this cluster runs without synchronous commits, which a crash would lose.
cat >"$folder/server.sh" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
case "\${1:-}" in
    stop) "$bin/psql" -X -q -h "$folder" -p $port -U postgres -d postgres -c CHECKPOINT
          ${as_server[*]} "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null ;;
    start) ${as_server[*]} "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -o "$server_options" start >/dev/null ;;
    *) echo "usage: \$0 stop|start" >&2; exit 2 ;;
esac
SCRIPT
chmod 755 "$folder/server.sh"
export VERBALIS_TEST_PG_SERVER="$folder/server.sh"
status=0
"$@" || status=$?
exit "$status"
