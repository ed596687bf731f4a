#!/usr/bin/env bash
# A throw-away PostgreSQL server on loopback for the cloud service's tests.
#   scripts/pg-test-server.sh start STATE_FILE   initdb in a temporary folder, start on a free
#                                                127.0.0.1 port, write the connection URL (first
#                                                line) and the folder (second line) to STATE_FILE
#   scripts/pg-test-server.sh stop STATE_FILE    stop the server and remove the folder
# initdb refuses to run as root, so as root the server runs as the "postgres" user (or "nobody").
# Tests run without flushes to disk (fsync=off); TROKA_PG_FSYNC=on gives a durable server, for the
# cloud benchmark's PostgreSQL figures. The superuser gets a random password; the URL holding it
# is written to STATE_FILE, mode 600.
set -euo pipefail

action=${1:-}
state=${2:-}
if [ -z "$action" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE_FILE" >&2
  exit 2
fi

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bindir" ]; then
  echo "[pg-test] PostgreSQL server binaries not found (install the postgresql package)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$owner" -- "$@"; else "$@"; fi
}

free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'
}

case "$action" in
  start)
    owner=$(id -un)
    if [ "$(id -u)" -eq 0 ]; then
      if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
    fi
    dir=$(mktemp -d /tmp/troka-pg-XXXXXX)
    chmod 700 "$dir"
    chown "$owner" "$dir"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    printf '%s\n' "$password" > "$dir/pwfile"
    chown "$owner" "$dir/pwfile"
    as_owner "$bindir/initdb" -D "$dir/data" -U troka --pwfile="$dir/pwfile" -A scram-sha-256 \
      -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$dir/pwfile"
    port=$(free_port)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=${TROKA_PG_FSYNC:-off} -c max_connections=200" start \
      >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    url="postgresql://troka:$password@127.0.0.1:$port/postgres"
    PGPASSWORD=$password "$bindir/psql" -q -h 127.0.0.1 -p "$port" -U troka -d postgres \
      -c 'CREATE DATABASE troka_test' >/dev/null
    umask 077
    printf 'postgresql://troka:%s@127.0.0.1:%s/troka_test\n%s\n' "$password" "$port" "$dir" > "$state"
    echo "[pg-test] PostgreSQL on 127.0.0.1:$port (folder $dir)"
    ;;
  stop)
    [ -f "$state" ] || exit 0
    dir=$(sed -n 2p "$state")
    owner=$(stat -c %U "$dir" 2>/dev/null || id -un)
    if [ -d "$dir/data" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    case "$dir" in /tmp/troka-pg-*) rm -rf "$dir" ;; esac
    rm -f "$state"
    echo "[pg-test] stopped"
    ;;
  *)
    echo "usage: $0 start|stop STATE_FILE" >&2
    exit 2
    ;;
esac
