#!/usr/bin/env bash
# Runs two builds of the tool on the benchmark installation and compares what
# they write: every file, every exit code and the run log (its timestamps and
# the run folder's name left out). For a change that must not change the
# output (the client layer, a fast path): run it before landing.
#
#   scripts/bench/compare-builds.sh OLD_BUILD NEW_BUILD WORK [-n BADGES] [-e ENGINES] [-t TYPES]
#                                   [-c OLD,NEW]
#     OLD_BUILD, NEW_BUILD  build folders (their src/sstkez, src/sstkez-ini)
#     WORK   the work folder of scripts/bench.sh -w WORK -n BADGES, which holds
#            the generated installation (run bench.sh once to make it)
#     -n  badges of the installation (default 50000)
#     -e  engines, comma-separated: sqlite,postgresql,odbc,odbc-ref (default the
#         first three; odbc-ref is odbc in the reference mode)
#     -t  file types and jobs (default every file type, JOB1, JOB10)
#     -c  SSTKEZ_LOOKUP_CONNECTIONS of the old and of the new run (default: not
#         set); with the same build twice, e.g. -e odbc-ref -c 1,4, the lookups
#         run ahead against those on the session's connection
#
# Prints per engine "identical" with the lines compared, or the differences;
# exit 1 if any engine differs. The times are single runs of a shared
# machine: a hint, not a measurement (scripts/bench.sh measures).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
old=$(realpath "$1") new=$(realpath "$2") work=$(realpath "$3")
shift 3
badges=50000 engines=sqlite,postgresql,odbc types= connections=
while getopts n:e:t:c: opt; do
  case $opt in
    n) badges=$OPTARG ;; e) engines=$OPTARG ;; t) types=$OPTARG ;; c) connections=$OPTARG ;;
    *) sed -n '2,22p' "$0" >&2; exit 2 ;;
  esac
done
old_connections=${connections%%,*} new_connections=${connections#*,}
source scripts/lib/file-types.sh
[ -n "$types" ] || types=$(file_types "$new/src/sstkez" | tr '\n' ,)JOB1,JOB10
db="$work/sqlite-$badges"
[ -f "$db/complete" ] || { echo "no installation in $work: run scripts/bench.sh -w $work -n $badges" >&2; exit 2; }

port=$((20000 + RANDOM % 20000))
pgconn=$(scripts/pg.sh start "$work/pg" "$port")
trap 'cd "$root" && scripts/pg.sh stop "$work/pg"' EXIT
pgbench="${pgconn/dbname=postgres/dbname=bench_$badges}"
cat >"$work/compare-odbc.ini" <<INI
[sstkez_compare]
Driver = PostgreSQL Unicode
Servername = 127.0.0.1
Port = $port
Database = bench_$badges
INI
export ODBCINI="$work/compare-odbc.ini" SSTKEZ_INI_CIPHER_KEY=BENCHKY
unset SSTKEZ_INI_CIPHER_KEY_FILE

IFS=, read -r -a engine_list <<<"$engines"
IFS=, read -r -a type_list <<<"$types"
differ=0
for engine in "${engine_list[@]}"; do
  for side in old new; do
    build=$old lookups=$old_connections
    [ "$side" = new ] && build=$new lookups=$new_connections
    dir="$work/compare-$engine-$side"
    rm -rf "$dir"
    mkdir -p "$dir/Files" "$dir/Quorvanta_php/log" "$dir/bin/sstkez" "$dir/out"
    service="sqlite:$db"
    [ "$engine" = postgresql ] && service="postgresql:$pgbench"
    [[ $engine == odbc* ]] && service="odbc:DSN=sstkez_compare"
    for record in "NET8 $service" "LOGIN postgres" "PASS bench"; do
      "$build/src/sstkez-ini" set "$dir/Files/Quorvanta.Ini" ${record%% *} "${record#* }" >/dev/null
    done
    for type in "${type_list[@]}"; do
      case $type in
        JOB1) arg=BENCHJOB000001 ;; JOB10) arg=BENCHJOB000010 ;; *) arg=$type ;;
      esac
      if [[ $type == JOB* ]]; then
        out="$dir/out/$type"
        mkdir -p "$out"
      else
        out="$dir/out/$type.imp"
      fi
      start=$(date +%s.%N)
      rc=0
      reference=
      [ "$engine" = odbc-ref ] && reference=1
      (cd "$dir/bin/sstkez" && SSTKEZ_REFERENCE_MODE=$reference \
        SSTKEZ_LOOKUP_CONNECTIONS=${lookups:-$(printenv SSTKEZ_LOOKUP_CONNECTIONS)} \
        "$build/src/sstkez" "$out" "$arg" >/dev/null 2>&1) || rc=$?
      echo "$type $rc" >>"$dir/rc"
      echo "$type $(echo "$(date +%s.%N) - $start" | bc)" >>"$dir/time"
    done
    sed -E -e 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}//' -e "s#$dir#RUN#g" \
      "$dir/Quorvanta_php/log/sstkez.log" >"$dir/log.txt"
  done
  a="$work/compare-$engine-old" b="$work/compare-$engine-new"
  if diff -r "$a/out" "$b/out" >/dev/null && cmp -s "$a/rc" "$b/rc" && cmp -s "$a/log.txt" "$b/log.txt"; then
    echo "$engine: identical: $(cat "$b"/out/*.imp "$b"/out/JOB*/* 2>/dev/null | wc -l) lines," \
      "$(wc -l <"$b/log.txt") log lines; exit codes: $(tr '\n' ' ' <"$b/rc")"
  else
    echo "$engine: DIFFERENT"
    diff -rq "$a/out" "$b/out"
    diff "$a/rc" "$b/rc"
    diff "$a/log.txt" "$b/log.txt" | head -20
    differ=1
  fi
  echo "  seconds (old new):" $(paste "$a/time" "$b/time" | awk '{ printf "%s %.2f %.2f; ", $1, $2, $4 }')
done
exit $differ
