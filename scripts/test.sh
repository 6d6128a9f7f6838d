#!/usr/bin/env bash
# Installs, builds and tests everything, printing how long each stage took:
#   - the Linux build;
#   - the Windows build, tested under Wine against the Linux build
#     (scripts/test-windows.sh);
#   - the Debian package, installed into a clean root (scripts/test-deb.sh);
#   - every test again, built with AddressSanitizer and UBSan, on SQLite and
#     PostgreSQL (scripts/test-sanitize.sh with SANITIZE_ODBC=0; the ODBC
#     drivers' runs would double it), the differential test there at the seeds
#     of SANITIZE_DIFF_SEEDS (1 and 18: the plain suite runs them all); then
#     each fuzz target for FUZZ_SECONDS (60 s) (scripts/fuzz.sh);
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
stage "Sanitizer suite: SQLite and PostgreSQL under ASan and UBSan (scripts/test-sanitize.sh)"
BUILD_DIR=$build-sanitize SANITIZE_ODBC=0 SSTKEZ_DIFF_SEEDS=${SANITIZE_DIFF_SEEDS:-1,18} \
  scripts/test-sanitize.sh >"$work/sanitize.log" 2>&1 ||
  { tail -n 200 "$work/sanitize.log"; exit 1; }
grep -E "tests passed|tests failed" "$work/sanitize.log"
stage "Fuzzing: each target ${FUZZ_SECONDS:=60} s (scripts/fuzz.sh)"
BUILD_DIR=$build-fuzz FUZZ_SECONDS=$FUZZ_SECONDS scripts/fuzz.sh

# The stage times come first, so that ctest's summary closes the output.
stages_done
echo "-- Tests (ctest: SQLite and PostgreSQL, native and through ODBC; its own time below) ..."
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
