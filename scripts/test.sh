#!/usr/bin/env bash
# Installs, builds, starts a private PostgreSQL server and runs every test
# against SQLite and PostgreSQL; the server is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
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
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
