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
port=${SSTKEZ_PG_PORT:-$((20000 + RANDOM % 20000))}
cleanup() { scripts/pg.sh stop "$work/data"; rm -rf "$work"; }
trap cleanup EXIT
SSTKEZ_TEST_PG=$(scripts/pg.sh start "$work/data" "$port")
export SSTKEZ_TEST_PG
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
