#!/usr/bin/env bash
# Installs, builds and tests everything, printing how long each stage took:
#   - the Linux build;
#   - the Windows build, tested under Wine against the Linux build
#     (scripts/test-windows.sh);
#   - the Debian package, installed into a clean root (scripts/test-deb.sh);
#   - every test (ctest) against SQLite and a private PostgreSQL server,
#     natively and through their ODBC drivers; the server is stopped at the
#     end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/stages.sh
STAGES_TITLE="scripts/test.sh, before ctest"
build=${BUILD_DIR:-build}

stage "Packages (scripts/install-deps.sh)"
scripts/install-deps.sh
stage "Linux build ($build)"
BUILD_DIR=$build scripts/build.sh
stage "PostgreSQL test server"
source scripts/lib/test-server.sh
source scripts/lib/test-odbc.sh
stage "Windows build and Wine tests (scripts/test-windows.sh)"
BUILD_DIR=$build scripts/test-windows.sh
stage "Debian package in a clean root (scripts/test-deb.sh)"
BUILD_DIR=$build scripts/test-deb.sh

# The stage times come first, so that ctest's summary closes the output.
stages_done
echo "-- Tests (ctest: SQLite and PostgreSQL, native and through ODBC; its own time below) ..."
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
