#!/usr/bin/env bash
# Builds the three programs (not the tests), creates an SQLite demo installation
# under demo/ and runs the tool there for every file type and for the demo
# download job. Shows each stage with its time, each file type with its record
# count and time, one record of a few file types field by field (read back by
# sstkez-view, which also checks every written file), and the lines
# that run the tool by hand in the demo installation.
#
# Layout (the tool's fixed relative paths are relative to demo/bin/sstkez):
#   demo/Files/Quorvanta.Ini           configuration file, written with sstkez-ini
#   demo/cipher.key                    the cipher key of the configuration file
#   demo/Quorvanta_php/log/sstkez.log  run log
#   demo/transfer/ARVO/                bonus file
#   demo/transfer/out/                 interface files written by the demo
#   demo/db/                           QVSYSTEM.db and one file per tenant schema
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/stages.sh
source scripts/lib/file-types.sh
build=${BUILD_DIR:-build}
tool="$root/$build/src/sstkez"
initool="$root/$build/src/sstkez-ini"
viewtool="$root/$build/src/sstkez-view"
demo="$root/demo"

stage "Packages (scripts/install-deps.sh demo)"
scripts/install-deps.sh demo

stage "Configure ($build)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

stage "Build sstkez, sstkez-ini and sstkez-view"
cmake --build "$build" -j"$(nproc)" --target sstkez sstkez-ini sstkez-view 2>&1 |
  sed -u -E 's#^\[ *([0-9]+)%\] Building CXX object .*\.dir/(.*)\.o$#  [\1%] \2#;
             /^\[ *[0-9]+%\] Built target /d; /^Consolidate compiler/d'

stage "Demo installation (demo/)"
rm -rf "$demo"
mkdir -p "$demo"
# The cipher key is a setting of the installation, kept in a protected file.
umask 077
{ LC_ALL=C tr -dc 'A-Z' </dev/urandom | head -c 7 || true; } >"$demo/cipher.key"
umask 022
export SSTKEZ_INI_CIPHER_KEY_FILE="$demo/cipher.key"
unset SSTKEZ_INI_CIPHER_KEY
scripts/demo-install.sh "$demo" "$initool"
ini="$demo/Files/Quorvanta.Ini"
echo "Configuration file demo/Files/Quorvanta.Ini (values encrypted):"
sed 's/\r$//; s/^/  /' "$ini"
echo "Decrypted NET8: $("$initool" get "$ini" NET8)"

stage "Every file type and the demo download job"
cd "$demo/bin/sstkez"
status=0
run() {  # run <label> <output> <type>: one run with its exit code, records and time
  local rc=0 t0 t1 records
  t0=$(date +%s.%N)
  "$tool" "$2" "$3" || rc=$?
  t1=$(date +%s.%N)
  if [ -d "$2" ]; then
    records=$(cat "$2"/* 2>/dev/null | wc -l)
  else
    records=$( [ -f "$2" ] && wc -l <"$2" || echo 0)
  fi
  printf '  %-15s exit %-3s %5s records %6s s  %s\n' "$1" "$rc" "$records" \
    "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')" "${2#"$root"/}"
  [ "$rc" -eq 0 ] || status=1
}
mapfile -t types < <(file_types "$tool")
[ ${#types[@]} -gt 0 ] || { echo "no file types from $tool" >&2; exit 1; }
for type in "${types[@]}"; do
  run "$type" "$demo/transfer/out/${type,,}.imp" "$type"
done
mkdir -p "$demo/transfer/out/upd"
run DEMOJOB0000001 "$demo/transfer/out/upd" DEMOJOB0000001
for f in "$demo"/transfer/out/upd/*; do
  printf '  %-15s %9s%5s records %10s%s\n' "" "" "$(wc -l <"$f")" "" "${f#"$root"/}"
done
stages_done

# Every written file read back with the writers' layouts: no fault.
for f in "$demo"/transfer/out/*.imp "$demo"/transfer/out/upd/*.imp; do
  "$viewtool" --check "$f" || status=1
done

# The first record of a few file types, field by field: number, name,
# positions and value, as sstkez-view reads them with the writers' layouts.
show_record() {  # show_record <file>
  echo
  echo "First record of ${1#"$root"/}:"
  head -1 "$1" | { "$viewtool" /dev/stdin "$(basename "$1" .imp)" || true; } | sed '1,2d; $d'
}
show_record "$demo/transfer/out/mnd.imp"
show_record "$demo/transfer/out/kst.imp"
show_record "$demo/transfer/out/35p.imp"
show_record "$demo/transfer/out/ftg.imp"

echo
echo "Run log demo/Quorvanta_php/log/sstkez.log, last lines:"
tail -n 4 "$demo/Quorvanta_php/log/sstkez.log" | sed 's/\r$//; s/^/  /'

cat <<HAND

Run the tool by hand in the demo installation (its working directory holds
the relative paths to the configuration file and the log; /D shows the
messages on the console instead of the log):
  cd $demo/bin/sstkez
  export SSTKEZ_INI_CIPHER_KEY_FILE=$demo/cipher.key
  $tool ../../transfer/out/mnd.imp MND /D
  $viewtool ../../transfer/out/mnd.imp
Exit codes: 0 written, 90 usage or unknown type, 99 failed.
HAND
exit $status
