#!/usr/bin/env bash
# Installs, builds, starts a private PostgreSQL server and runs every test
# against SQLite and PostgreSQL, natively and through their ODBC drivers; the
# server is stopped at the end. Prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
stage_start=$SECONDS
stage() { echo "== $1: $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }
scripts/install-deps.sh
stage "install"
scripts/build.sh
stage "build"
build=${BUILD_DIR:-build}

work=$(mktemp -d /tmp/sstkez-pg.XXXXXX)
chmod 755 "$work"
cleanup() { scripts/pg.sh stop "$work/data"; rm -rf "$work"; }
trap cleanup EXIT
# A free port of our own: try a few in case one is taken.
SSTKEZ_TEST_PG=
for try in 1 2 3 4 5; do
  port=${SSTKEZ_PG_PORT:-$((20000 + RANDOM % 20000))}
  if SSTKEZ_TEST_PG=$(scripts/pg.sh start "$work/data" "$port"); then break; fi
  SSTKEZ_TEST_PG=
done
[ -n "$SSTKEZ_TEST_PG" ] || { echo "PostgreSQL test server did not start" >&2; exit 1; }
export SSTKEZ_TEST_PG
# ODBC: a data source for the test server (each test names its database)
# and the SQLite driver (each test names its file).
cat > "$work/odbc.ini" <<INI
[sstkez_pg]
Driver = PostgreSQL Unicode
Servername = 127.0.0.1
Port = $port
Username = postgres
INI
export ODBCINI="$work/odbc.ini"
export SSTKEZ_TEST_ODBC_PG="DSN=sstkez_pg"
export SSTKEZ_TEST_ODBC_SQLITE="Driver=SQLite3"
stage "servers"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
stage "tests"
