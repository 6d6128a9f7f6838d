#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) into
# build-fuzz/ (or $BUILD_DIR) and runs each target for a number of executions,
# one after the other, starting from its seed corpus in fuzz/corpus/<target>/.
#   scripts/fuzz.sh [RUNS] [TARGET...]    RUNS defaults to 1000000
# With FUZZ_SECONDS set, each target runs that many seconds instead of RUNS
# executions (RUNS is then ignored).
# Builds and fuzzes under nice, as the machine is shared.
# Prints per target the executions, the time and whether it crashed; a crash
# leaves its input as build-fuzz/out/<target>/crash-* (or in $FUZZ_OUT). Exit 1
# if any target crashed. New inputs the fuzzer finds go to .../<target>/corpus,
# never into the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
runs=${1:-1000000}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini_file flex_config bonus_file run_control)

scripts/install-deps.sh
fuzz_packages=(clang-14 libclang-rt-14-dev)
ensure_packages "${fuzz_packages[@]}"

root=$PWD
build=$(realpath -m "${BUILD_DIR:-build-fuzz}")
out=$(realpath -m "${FUZZ_OUT:-$build/out}")
source scripts/lib/ccache.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  "${launcher[@]}" -DSSTKEZ_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
limit=(-runs="$runs")
[ -z "${FUZZ_SECONDS:-}" ] || limit=(-runs=-1 -max_total_time="$FUZZ_SECONDS")
nice cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# The run control logs relative to the working directory
# (..\..\Quorvanta_php\log): run where that folder does not exist.
work=$(mktemp -d /tmp/sstkez-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"

# Three targets write each input to a file: keep those files in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
summary=()
for t in "${targets[@]}"; do
  mkdir -p "$out/$t/corpus"
  log="$out/$t/fuzz.log"
  start=$(date +%s.%N)
  # -close_fd_mask=1: the run control's debug mode prints to standard output.
  set +e
  (cd "$work/a/b" && nice "$build/fuzz/fuzz_$t" "${limit[@]}" -close_fd_mask=1 \
      -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/$t/" "$out/$t/corpus" "$root/fuzz/corpus/$t") >"$log" 2>&1
  rc=$?
  set -e
  end=$(date +%s.%N)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  if [ $rc -eq 0 ]; then
    result="no crash"
  else
    result="CRASH (exit $rc): $(ls "$out/$t"/crash-* "$out/$t"/leak-* "$out/$t"/timeout-* "$out/$t"/oom-* 2>/dev/null | tr '\n' ' ')"
    grep -m1 -E 'ERROR: |runtime error|fuzz target|^[a-z_]+: ' "$log" || true
    status=1
  fi
  line=$(printf '%-12s %10s executions %8s s  %s' "$t" "${execs:-?}" "$secs" "$result")
  echo "$line"
  summary+=("$line")
done
echo
each=${FUZZ_SECONDS:+$FUZZ_SECONDS s}
echo "Summary (${each:-$runs runs} each; logs in $out/<target>/fuzz.log):"
printf '%s\n' "${summary[@]}"
exit $status
