#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ (or $BUILD_DIR), starts a private PostgreSQL server and
# runs every test against SQLite and PostgreSQL, natively and through their
# ODBC drivers, as scripts/test.sh does; with SANITIZE_ODBC=0 natively only
# (what CI runs: the ODBC drivers' tests take twice as long again). Any
# sanitizer report fails the test that produced it. The server is stopped at
# the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build-sanitize}
# -fno-sanitize=vptr: the type check of virtual calls needs the typeinfo of
# every class it meets, also of the system libraries'.
# -Wno-maybe-uninitialized: g++ reports false positives inside libstdc++
# (<regex>, <functional>) once the sanitizers instrument the code; its manual
# advises against combining sanitizers with -Werror for this warning.
flags="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all"
flags+=" -fno-omit-frame-pointer -Wno-maybe-uninitialized"
source scripts/lib/ccache.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
nice cmake --build "$build" -j"$(nproc)"

# A report stops the process with a non-zero exit code, so the test fails and
# ctest shows the report in its output. Leaks are matched against the
# suppressions of scripts/lsan-*.supp (third-party libraries' own leaks, each
# with its reason) with full stacks, which the suppressions need.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1:fast_unwind_on_malloc=0}
suppressions=$(realpath -m "$build/lsan.supp")
cat scripts/lsan-*.supp >"$suppressions"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$suppressions}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

source scripts/lib/test-server.sh
if [ "${SANITIZE_ODBC:-1}" = 0 ]; then
  # Also when the caller set up the ODBC data sources (scripts/test.sh).
  unset SSTKEZ_TEST_ODBC_PG SSTKEZ_TEST_ODBC_SQLITE
else
  source scripts/lib/test-odbc.sh
fi
nice ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
