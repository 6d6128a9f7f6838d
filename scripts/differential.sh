#!/usr/bin/env bash
# Holds the fast paths to the one-by-one statements on seeded random
# installations (tests/export/reference_dbtest.cpp) for any number of seeds,
# on chosen engines: builds if needed, starts a private PostgreSQL server and
# the ODBC data sources as scripts/test.sh does, and runs the seeds.
#
#   scripts/differential.sh [-s SEEDS] [-e ENGINES] [-j JOBS]
#     -s  seeds: numbers and ranges, comma-separated (default 1-100)
#     -e  engines, comma-separated: sqlite,postgresql,odbc-sqlite,odbc-postgresql
#         (default all four)
#     -j  engines run at once (default 1)
#
# Prints per engine how many seeds ran and how many showed a difference, and
# for the first seed that differs on an engine its file and the first line in
# which the two modes differ. Exit code 0 when no seed differs.
{
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=1-100 engines=sqlite,postgresql,odbc-sqlite,odbc-postgresql jobs=1
while getopts 's:e:j:h' opt; do
  case $opt in
    s) seeds=$OPTARG ;; e) engines=$OPTARG ;; j) jobs=$OPTARG ;;
    *) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2; exit 2 ;;
  esac
done
[[ $seeds =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ && $jobs =~ ^[1-9][0-9]*$ ]] ||
  { echo "differential.sh: -s takes numbers and ranges (1-300,512), -j a number" >&2; exit 2; }
IFS=, read -r -a engine_list <<< "$engines"
declare -A test_name=([sqlite]=SQLite [postgresql]=PostgreSQL [odbc-sqlite]=OdbcSQLite
                      [odbc-postgresql]=OdbcPostgreSQL)
need_pg=
for e in "${engine_list[@]}"; do
  [ -n "${test_name[$e]:-}" ] || { echo "differential.sh: unknown engine $e" >&2; exit 2; }
  [[ $e == *postgresql ]] && need_pg=1
done

build=${BUILD_DIR:-build}
BUILD_DIR=$build scripts/build.sh >/dev/null
if [ -n "$need_pg" ]; then
  source scripts/lib/test-server.sh
  source scripts/lib/test-odbc.sh
else
  work=$(mktemp -d /tmp/sstkez-diff.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
export SSTKEZ_TEST_ODBC_SQLITE="Driver=SQLite3"
export SSTKEZ_DIFF_SEEDS=$seeds

echo "seeds $seeds on ${engine_list[*]}" >&2
running=0
for e in "${engine_list[@]}"; do
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  ( "$build/tests/db_tests" --gtest_filter="Engines/ReferenceTest.*/${test_name[$e]}" \
      >"$work/$e.out" 2>&1 || true ) &
  running=$((running + 1))
done
wait

differ=0
for e in "${engine_list[@]}"; do
  summary=$(grep '^\[ reference \]' "$work/$e.out" || true)
  if [ -z "$summary" ]; then
    echo "${test_name[$e]}: the test did not finish:"; tail -20 "$work/$e.out"; differ=1; continue
  fi
  echo "${summary#\[ reference \] }"
  # The report of the first seed that differs: from its "seed N, " line to
  # the line that says how to run it again.
  first=$(awk '/^seed [0-9]+, / { on = 1 } on { print } on && /SSTKEZ_DIFF_SEEDS=/ { exit }' \
            "$work/$e.out")
  if [ -n "$first" ]; then
    differ=1
    echo "  first difference: $first"
  fi
done
exit "$differ"
}
