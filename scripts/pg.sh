#!/usr/bin/env bash
# Starts or stops a private PostgreSQL 15 server for the tests.
#   scripts/pg.sh start DIR PORT   -> prints the connection string
#   scripts/pg.sh stop DIR
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
cmd=${1:?start|stop}
dir=${2:?data directory}
case "$cmd" in
start)
  port=${3:?port}
  mkdir -p "$dir"
  chown postgres:postgres "$dir"
  if [ ! -f "$dir/PG_VERSION" ]; then
    runuser -u postgres -- "$bin/initdb" -D "$dir" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir.initdb.log" 2>&1
  fi
  runuser -u postgres -- "$bin/pg_ctl" -D "$dir" -l "$dir/server.log" -w -t 60 \
    -o "-h 127.0.0.1 -p $port -k /tmp -c fsync=off -c full_page_writes=off -c synchronous_commit=off -c max_connections=50" start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  echo "host=127.0.0.1 port=$port user=postgres dbname=postgres"
  ;;
stop)
  runuser -u postgres -- "$bin/pg_ctl" -D "$dir" -m fast -w stop >/dev/null 2>&1 || true
  ;;
*) echo "usage: $0 start DIR PORT | stop DIR" >&2; exit 2 ;;
esac
