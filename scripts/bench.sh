#!/usr/bin/env bash
# Benchmark of every file type and of two download jobs on a generated
# installation, on SQLite and on a private PostgreSQL server.
#
#   scripts/bench.sh [-n BADGES] [-k RUNS] [-e ENGINES] [-t TYPES] [-l SECONDS] [-r MS[,MS...]] [-w DIR]
#                    [-v VARIANTS]
#     -n  badges of tenant 1 (default 50000); tenant 2 gets 1 %, at least 20
#     -k  runs per measurement, the median is shown (default 3)
#     -e  engines, comma-separated: sqlite,postgresql,odbc,odbc-ref (default
#         sqlite,postgresql; odbc is the PostgreSQL installation through psqlODBC,
#         odbc-ref the same in the reference mode, SSTKEZ_REFERENCE_MODE=1: one
#         statement per lookup and row, the profile of the Oracle path)
#     -t  file types and jobs, comma-separated (default every file type the
#         tool's usage text lists, then JOB1,JOB10)
#     -l  time limit of one run in seconds (default 3600); a run over it is
#         stopped and shown as ">SECONDS", its round trips as ">CALLS"
#     -r  round-trip times in milliseconds, comma-separated (e.g. 0,1,5): the
#         PostgreSQL engines and their floors run through a relay on 127.0.0.1
#         (scripts/bench/relay.py) that delays every chunk by half of it in each
#         direction; 0 connects directly, SQLite runs only there; the table
#         gains a column rtt_ms
#     -w  work folder, kept and reused for the same BADGES (default: a
#         temporary folder, removed at the end)
#     -v  SQLite installations, comma-separated (default full): full has the
#         lookup indexes of tests/fixtures/indexes_*.sql and statistics
#         (ANALYZE); noindex lacks the indexes on QVS301ASW(ASWMND) and
#         QVS382BVF(BVFBIS), nostats the statistics, bare both. Each is a copy
#         of the full one in the work folder.
#
# The installation (scripts/bench/generate_*.sql, lookup indexes from
# tests/fixtures/indexes_*.sql) is generated on SQLite and copied row for row
# to PostgreSQL. For each type and engine the table shows the tool's records,
# seconds (median), peak memory, round trips (PostgreSQL: calls counted by
# pg_stat_statements), and the set-based floor (scripts/bench/floors.sh): the
# same rows from one statement per tenant, streamed to a file by sqlite3 or
# psql (COPY ... TO STDOUT). JOB1 is the download job of one badge whose
# classes reach 30 control areas, JOB10 one of ten badges; their floor is one
# statement per update file.
# The machine is shared: compare within one run, and run it under nice.
{
# The whole script is one block, read before it runs: editing the file
# during a run does not change that run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

badges=50000 runs=3 engines=sqlite,postgresql limit=3600 keep= types= rtts= variants=full
while getopts 'n:k:e:t:l:r:w:v:h' opt; do
  case $opt in
    n) badges=$OPTARG ;; k) runs=$OPTARG ;; e) engines=$OPTARG ;; t) types=$OPTARG ;;
    l) limit=$OPTARG ;; r) rtts=$OPTARG ;; w) keep=$OPTARG ;; v) variants=$OPTARG ;;
    *) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2; exit 2 ;;
  esac
done
[[ $badges =~ ^[0-9]+$ && $badges -ge 20 && $runs =~ ^[1-9][0-9]*$ && $limit =~ ^[1-9][0-9]*$ ]] ||
  { echo "bench.sh: -n needs a number of at least 20, -k and -l positive numbers" >&2; exit 2; }
badges2=$(( badges / 100 > 20 ? badges / 100 : 20 ))
IFS=, read -r -a engine_list <<< "$engines"
for e in "${engine_list[@]}"; do
  [[ $e == sqlite || $e == postgresql || $e == odbc || $e == odbc-ref ]] || { echo "bench.sh: unknown engine $e" >&2; exit 2; }
done
# Without -r one pass without a relay and without the rtt_ms column.
rtt_list=(0)
if [ -n "$rtts" ]; then
  IFS=, read -r -a rtt_list <<< "$rtts"
  for r in "${rtt_list[@]}"; do
    [[ $r =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "bench.sh: -r needs round-trip times in milliseconds, e.g. 0,1,5" >&2; exit 2; }
  done
fi

IFS=, read -r -a variant_list <<< "$variants"
for v in "${variant_list[@]}"; do
  [[ $v == full || $v == noindex || $v == nostats || $v == bare ]] || { echo "bench.sh: unknown variant $v" >&2; exit 2; }
done
# What the tool runs on: each engine, SQLite once per installation variant
# ("sqlite" for the full one, "sqlite-<variant>" for the others).
targets=()
for e in "${engine_list[@]}"; do
  if [ "$e" = sqlite ]; then
    for v in "${variant_list[@]}"; do if [ "$v" = full ]; then targets+=(sqlite); else targets+=("sqlite-$v"); fi; done
  else
    targets+=("$e")
  fi
done
# The engine of a target.
engine_of() { if [[ $1 == sqlite* ]]; then echo sqlite; else echo "$1"; fi; }

scripts/install-deps.sh >/dev/null
scripts/build.sh >/dev/null
# SSTKEZ_BENCH_TOOL runs another build of the tool (to compare two builds).
tool=${SSTKEZ_BENCH_TOOL:-"$root/${BUILD_DIR:-build}/src/sstkez"}
initool="$root/${BUILD_DIR:-build}/src/sstkez-ini"
source scripts/lib/file-types.sh
known=$(file_types "$tool" | tr '\n' ,)JOB1,JOB10
types=${types:-$known}
IFS=, read -r -a type_list <<< "$(echo "$types" | tr 'a-z' 'A-Z')"
for t in "${type_list[@]}"; do
  [[ ,$known, == *,$t,* ]] || { echo "bench.sh: unknown type $t" >&2; exit 2; }
done
command -v /usr/bin/time >/dev/null || apt-get install -y -qq time >/dev/null
source scripts/bench/floors.sh

if [ -n "$keep" ]; then
  mkdir -p "$keep"; work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d /tmp/sstkez-bench.XXXXXX)
fi
chmod 755 "$work"
pgdir="$work/pg"
pg_running=
declare -A relay_port=() relay_pid=()
cleanup() {
  local pid
  for pid in "${relay_pid[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$pg_running" ]; then scripts/pg.sh stop "$pgdir" || true; fi
  if [ -z "$keep" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
log() { echo "[$(date +%T)] $*" >&2; }

# --- the installation ---------------------------------------------------------

db="$work/sqlite-$badges"
if [ ! -f "$db/complete" ]; then
  log "generating the SQLite installation: $badges + $badges2 badges"
  rm -rf "$db"; mkdir -p "$db"
  { cat tests/fixtures/ddl_system.sql
    printf '.parameter set @badges %d\n.parameter set @badges2 %d\n.parameter set @readers 1000\n' "$badges" "$badges2"
    cat scripts/bench/generate_system.sql tests/fixtures/indexes_system.sql
    echo "ANALYZE;"; } | sqlite3 -bail "$db/QVSYSTEM.db" >/dev/null
  for t in "M001 $badges 5" "M002 $badges2 1"; do
    read -r schema persons calendars <<< "$t"
    { cat tests/fixtures/ddl_tenant.sql
      printf '.parameter set @persons %d\n.parameter set @calendars %d\n' "$persons" "$calendars"
      cat scripts/bench/generate_tenant.sql tests/fixtures/indexes_tenant.sql
      echo "ANALYZE;"; } | sqlite3 -bail "$db/$schema.db" >/dev/null
  done
  touch "$db/complete"
fi
# The variants: copies of the full installation without the two indexes that
# the lookup indexes of installations may lack, or without statistics.
for v in "${variant_list[@]}"; do
  [ "$v" = full ] && continue
  vdb="$db-$v"
  [ -f "$vdb/complete" ] && continue
  log "deriving the SQLite installation $v"
  rm -rf "$vdb"; mkdir -p "$vdb"
  for f in "$db"/*.db; do
    cp "$f" "$vdb/"
    drop=
    [[ $v == noindex || $v == bare ]] && drop+="DROP INDEX IF EXISTS QVS301ASW_MND; DROP INDEX IF EXISTS QVS382BVF_BIS;"
    [[ $v == nostats || $v == bare ]] && drop+="DROP TABLE IF EXISTS sqlite_stat1; DROP TABLE IF EXISTS sqlite_stat4;"
    sqlite3 -bail "$vdb/$(basename "$f")" "$drop"
  done
  touch "$vdb/complete"
done
# The installation folder of a SQLite target.
sqlite_db() { case $1 in sqlite) echo "$db" ;; sqlite-*) echo "$db-${1#sqlite-}" ;; esac; }
# Tenants the tool exports: schema, number, licence.
mapfile -t tenants < <(sqlite3 -separator ' ' "$db/QVSYSTEM.db" \
  "select MNDSCH, MNDNUM, MNDLIZ from QVS112MND where MNDKON=0 and MNDSCH is not null order by MNDNUM")

want_pg=; for e in "${engine_list[@]}"; do [ "$e" != sqlite ] && want_pg=1; done
if [ -n "$want_pg" ]; then
  port=$((20000 + RANDOM % 20000))
  pgconn=$(scripts/pg.sh start "$pgdir" "$port"); pg_running=1
  if [ "$(psql -X -At "$pgconn" -c 'show shared_preload_libraries')" != pg_stat_statements ]; then
    psql -X -q "$pgconn" -c "ALTER SYSTEM SET shared_preload_libraries = 'pg_stat_statements'"
    scripts/pg.sh stop "$pgdir"; pg_running=
    pgconn=$(scripts/pg.sh start "$pgdir" "$port"); pg_running=1
  fi
  dbname="bench_$badges"
  pgbench="${pgconn/dbname=postgres/dbname=$dbname}"
  if [ "$(psql -X -At "$pgconn" -c "select 1 from pg_database where datname='$dbname'")" != 1 ] ||
     [ "$(psql -X -At "$pgbench" -c "select count(*) from pg_tables where tablename='bench_complete'")" != 1 ]; then
    log "copying the installation to PostgreSQL"
    psql -X -q "$pgconn" -c "DROP DATABASE IF EXISTS $dbname" -c "CREATE DATABASE $dbname"
    psql -X -q -v ON_ERROR_STOP=1 "$pgbench" >/dev/null <<SQL
CREATE EXTENSION pg_stat_statements;
CREATE SCHEMA qvsystem; SET search_path TO qvsystem;
$(cat tests/fixtures/ddl_system.sql)
CREATE SCHEMA m001; SET search_path TO m001;
$(cat tests/fixtures/ddl_tenant.sql)
CREATE SCHEMA m002; SET search_path TO m002;
$(cat tests/fixtures/ddl_tenant.sql)
SQL
    for schema in QVSYSTEM M001 M002; do
      for table in $(sqlite3 "$db/$schema.db" "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"); do
        sqlite3 -batch -csv -nullvalue '\N' "$db/$schema.db" "select * from $table" |
          psql -X -q -v ON_ERROR_STOP=1 "$pgbench" -c "\\copy $schema.$table from stdin with (format csv, null '\\N')"
      done
      if [ "$schema" = QVSYSTEM ]; then f=tests/fixtures/indexes_system.sql; else f=tests/fixtures/indexes_tenant.sql; fi
      { echo "SET search_path TO $schema;"; cat "$f"; echo "ANALYZE;"; } | psql -X -q -v ON_ERROR_STOP=1 "$pgbench" >/dev/null
    done
    psql -X -q "$pgbench" -c "CREATE TABLE public.bench_complete (n integer)"
  fi
fi

# --- the relays -------------------------------------------------------------------

direct() { [[ $1 =~ ^0+(\.0*)?$ ]]; }
if [ -n "$want_pg" ]; then
  command -v python3 >/dev/null || apt-get install -y -qq python3 >/dev/null
  for r in "${rtt_list[@]}"; do
    direct "$r" || [ -n "${relay_pid[$r]:-}" ] && continue
    python3 scripts/bench/relay.py "$r" "$port" > "$work/relay-$r.port" &
    relay_pid[$r]=$!
    for _ in $(seq 100); do [ -s "$work/relay-$r.port" ] && break; sleep 0.1; done
    relay_port[$r]=$(cat "$work/relay-$r.port")
    [[ ${relay_port[$r]} =~ ^[0-9]+$ ]] || { echo "bench.sh: the relay for $r ms did not start" >&2; exit 1; }
  done
fi
# The PostgreSQL connection string at a round-trip time.
pg_at() { if direct "$1"; then echo "$pgbench"; else echo "${pgbench/port=$port/port=${relay_port[$1]}}"; fi; }

# --- the tool's working folders -------------------------------------------------

# The ODBC data source of the PostgreSQL installation: a data source keeps the
# connect text within the tool's 100 characters. One per relay, named by its
# round-trip time.
dsn() { if direct "$1"; then echo sstkez_bench; else echo "sstkez_bench_${1}ms"; fi; }
if [ -n "$want_pg" ]; then
  for r in "${rtt_list[@]}"; do
    p=$port; direct "$r" || p=${relay_port[$r]}
    printf '[%s]\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1\nPort = %s\nDatabase = %s\n' \
      "$(dsn "$r")" "$p" "$dbname"
  done > "$work/odbc.ini"
  export ODBCINI="$work/odbc.ini"
fi

export SSTKEZ_INI_CIPHER_KEY=BENCHKY
unset SSTKEZ_INI_CIPHER_KEY_FILE
# One folder per engine and relay; the configuration file is written at every
# start, as the server's and the relays' ports change.
layout() { if direct "${2:-0}"; then echo "$work/run-$1"; else echo "$work/run-$1-${2}ms"; fi; }
for engine in "${targets[@]}"; do
  for r in "${rtt_list[@]}"; do
    [[ $engine == sqlite* ]] && ! direct "$r" && continue
    dir=$(layout "$engine" "$r")
    mkdir -p "$dir/Files" "$dir/Quorvanta_php/log" "$dir/bin/sstkez" "$dir/out"
    rm -f "$dir/Files/Quorvanta.Ini"
    service="sqlite:$(sqlite_db "$engine")"
    [ "$engine" = postgresql ] && service="postgresql:$(pg_at "$r")"
    [[ $engine == odbc* ]] && service="odbc:DSN=$(dsn "$r")"
    "$initool" set "$dir/Files/Quorvanta.Ini" NET8 "$service" >/dev/null
    "$initool" set "$dir/Files/Quorvanta.Ini" LOGIN postgres >/dev/null
    "$initool" set "$dir/Files/Quorvanta.Ini" PASS bench >/dev/null
  done
done

# --- measurements ---------------------------------------------------------------

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
pg_reset() { psql -X -q -At "$pgbench" -c "select pg_stat_statements_reset()" >/dev/null; }
pg_calls() {
  psql -X -At "$pgbench" -c "select coalesce(sum(calls), 0) from pg_stat_statements
    where dbid = (select oid from pg_database where datname = current_database())
      and query not like '%pg_stat_statements%'"
}

# One run of the tool on a target at a round-trip time: sets secs, rss_kb,
# status, records, trips.
run_tool() {
  local target=$1 type=$2 rtt=$3 dir out arg start end reference= engine
  engine=$(engine_of "$target")
  dir=$(layout "$target" "$rtt")
  [ "$engine" = odbc-ref ] && reference=1
  case $type in
    JOB1) arg=BENCHJOB000001 ;; JOB10) arg=BENCHJOB000010 ;; *) arg=$type ;;
  esac
  if [[ $type == JOB* ]]; then out="$dir/out/$type"; rm -rf "$out"; mkdir -p "$out"
  else out="$dir/out/$type.imp"; rm -f "$out" "$out.tmp"; fi
  [ "$engine" != sqlite ] && pg_reset
  status=0
  # time reports the largest resident set among timeout and the tool; its
  # elapsed time is in hundredths, too coarse for the small files, so the
  # clock is read around it as around the floor.
  start=$(date +%s.%N)
  ( cd "$dir/bin/sstkez" && SSTKEZ_REFERENCE_MODE=$reference \
      /usr/bin/time -v -o "$dir/time.txt" timeout -k 10 "$limit" "$tool" "$out" "$arg" ) || status=$?
  end=$(date +%s.%N)
  secs=$(echo "$end - $start" | bc -l)
  rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$dir/time.txt" 2>/dev/null || true)
  if [[ $type == JOB* ]]; then records=$(cat "$out"/* 2>/dev/null | wc -l)
  else records=$( [ -f "$out" ] && wc -l < "$out" || echo 0); fi
  trips=-
  [ "$engine" != sqlite ] && trips=$(pg_calls)
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    secs=">$limit"
    [ "$trips" = - ] || trips=">$trips"
  fi
  return 0
}

# The floor's script for one type on one target.
floor_script() {
  local engine type=$2 t schema number licence idb
  engine=$(engine_of "$1")
  if [ "$engine" = sqlite ]; then
    idb=$(sqlite_db "$1")
    echo ".bail on"
    echo ".headers off"
    echo ".mode list"
    echo "ATTACH DATABASE '$idb/QVSYSTEM.db' AS QVSYSTEM;"
    for t in "${tenants[@]}"; do read -r schema number licence <<< "$t"; echo "ATTACH DATABASE '$idb/$schema.db' AS $schema;"; done
  else
    echo "\\set ON_ERROR_STOP on"
    # The estimates of the floors' large joins would start JIT compilation,
    # a second or more that none of these statements needs.
    echo "SET jit = off;"
  fi
  wrap() { if [ "$engine" = sqlite ]; then echo "$1;"; else echo "COPY ($1) TO STDOUT;"; fi; }
  case $type in
    20P|35P|41P|MND|BKL) wrap "$(floor_"$type")" ;;
    JOB1|JOB10)
      # The job rows belong to the first tenant.
      read -r schema number licence <<< "${tenants[0]}"
      local key=BENCHJOB000001 part=
      [ "$type" = JOB10 ] && key=BENCHJOB000010
      while IFS= read -r line; do
        if [ "$line" = ";" ]; then wrap "$part"; part=; else part+="$line"$'\n'; fi
      done < <(floor_JOB "$key" "$schema" "$number")
      wrap "$part" ;;
    *) for t in "${tenants[@]}"; do
         read -r schema number licence <<< "$t"
         wrap "$(floor_"$type" "$schema" "$number" "$licence")"
       done ;;
  esac
}

# One run of the floor on a target at a round-trip time: sets fsecs, frecords.
run_floor() {
  local target=$1 type=$2 rtt=$3 dir out script start end rc=0 engine
  engine=$(engine_of "$target")
  dir=$(layout "$target" "$rtt"); out="$dir/out/$type.floor"; script="$dir/$type.floor.sql"
  floor_script "$target" "$type" > "$script"
  # Started as the tool is, under time and timeout.
  start=$(date +%s.%N)
  if [ "$engine" = sqlite ]; then
    /usr/bin/time -o /dev/null timeout -k 10 "$limit" sqlite3 -batch :memory: < "$script" > "$out" || rc=$?
  else
    /usr/bin/time -o /dev/null timeout -k 10 "$limit" psql -X -q "$(pg_at "$rtt")" -f "$script" > "$out" || rc=$?
  fi
  end=$(date +%s.%N)
  fsecs=$(echo "$end - $start" | bc -l)
  frecords=$(wc -l < "$out")
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then fsecs=">$limit"; elif [ "$rc" -ne 0 ]; then fsecs="rc$rc"; fi
}

num() { [[ $1 =~ ^[0-9.]+$ ]]; }
# With -r the rows carry their round-trip time after the engine.
rtt_col() { if [ -n "$rtts" ]; then printf "$@"; fi; }
printf '%-5s %-14s ' type engine; rtt_col '%6s ' rtt_ms
printf '%9s %9s %9s %6s %9s %5s %7s %9s\n' records tool_s floor_s ratio floor_rec same rss_MB trips
for type in "${type_list[@]}"; do
  for rtt in "${rtt_list[@]}"; do
    for engine in "${targets[@]}"; do
      [[ $engine == sqlite* ]] && ! direct "$rtt" && continue
      log "$type on $engine${rtts:+ at $rtt ms}"
      times=() rsss=() fl=()
      # Tool and floor take turns, so that both see the same phases of a
      # shared machine.
      floor_ok=1
      for ((i = 0; i < runs; i++)); do
        run_tool "$engine" "$type" "$rtt"
        times+=("$secs"); rsss+=("${rss_kb:-0}")
        if [ "$floor_ok" = 1 ]; then run_floor "$engine" "$type" "$rtt"; fl+=("$fsecs"); num "$fsecs" || floor_ok=0; fi
        [ "$status" -eq 0 ] || break
      done
      tool_s=$(median "${times[@]}"); num "$tool_s" || tool_s=${times[0]}
      [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ "$status" -eq 137 ] || tool_s="exit$status"
      rss=$(median "${rsss[@]}")
      floor_s=$(median "${fl[@]}"); num "$floor_s" || floor_s=${fl[0]}
      # A floor that does not give the tool's number of records is marked.
      frec=$frecords; [ "$frec" = "$records" ] || frec="$frec!"
      ratio=-
      if num "$tool_s" && num "$floor_s"; then ratio=$(printf '%.2f' "$(echo "$tool_s / ($floor_s + 0.0005)" | bc -l)"); fi
      if num "$floor_s"; then floor_s=$(printf "%.3f" "$floor_s"); fi
      if num "$tool_s"; then tool_s=$(printf "%.3f" "$tool_s"); fi
      same=-
      widths=$(record_widths "$type")
      dir=$(layout "$engine" "$rtt")
      if [ -n "$widths" ] && [ "$status" -eq 0 ]; then
        same=no
        floor_records "$widths" < "$dir/out/$type.floor" | cmp -s - "$dir/out/$type.imp" && same=yes
      fi
      printf '%-5s %-14s ' "$type" "$engine"; rtt_col '%6s ' "$rtt"
      printf '%9s %9s %9s %6s %9s %5s %7.1f %9s\n' "$records" "$tool_s" "$floor_s" "$ratio" \
        "$frec" "$same" "$(echo "$rss / 1024" | bc -l)" "$trips"
    done
  done
done
exit
}
