#!/usr/bin/env bash
# Builds sstkez.exe, sstkez-ini.exe and sstkez-view.exe with MinGW-w64 and
# tests them under Wine:
#   - the black-box tests (tests/app/sstkez_binary_dbtest.cpp) with the
#     Windows build as the tool under test;
#   - the configuration file: sstkez-ini.exe writes the bytes the Linux
#     sstkez-ini writes, and reads them back;
#   - every file type and the demo download job on an SQLite installation:
#     exit codes and files equal the Linux build's byte for byte, the run logs
#     too apart from their time stamps;
#   - sstkez-view.exe reads every file the Windows build wrote back with
#     --check (no fault) and shows a record as the Linux sstkez-view does;
#   - sstkez-ini.exe check on that installation: every file type ready;
#   - MND, IDN and SLD through ODBC (the host's SQLite driver, reached by
#     Wine's odbc32), equal to the Linux build's files.
# Prints how long each stage took.
#
#   BUILD_DIR        the Linux build (default build), built when missing
#   MINGW_BUILD_DIR  the Windows build (default build-mingw); Wine's prefix is
#                    its folder wine/
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/stages.sh
source scripts/lib/packages.sh
source scripts/lib/file-types.sh
build=${BUILD_DIR:-build}
wbuild=${MINGW_BUILD_DIR:-build-mingw}
job=DEMOJOB0000001

stage "Windows dependencies (scripts/build-deps-mingw.sh)"
scripts/build-deps-mingw.sh

stage "Windows build ($wbuild)"
# The preset mingw: Release, warnings are errors; the dependencies' prefix
# is that of scripts/build-deps-mingw.sh.
export SSTKEZ_DEPS_PREFIX=${SSTKEZ_DEPS_PREFIX:-${SSTKEZ_DEPS_DIR:-$root/.deps-mingw}/prefix}
source scripts/lib/ccache.sh
cmake --preset mingw -B "$wbuild" "${launcher[@]}" >/dev/null
nice cmake --build "$wbuild" -j"$(nproc)" --target sstkez sstkez-ini sstkez-view
exe="$root/$wbuild/src/sstkez.exe"
iniexe="$root/$wbuild/src/sstkez-ini.exe"
viewexe="$root/$wbuild/src/sstkez-view.exe"
# Only Windows' own DLLs: the MinGW runtime is linked in.
for f in "$exe" "$iniexe" "$viewexe"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$f" | awk '/DLL Name:/ { print $3 }' | sort -u | tr '\n' ' ')
  echo "$(basename "$f") imports: $dlls"
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | odbc32.dll | advapi32.dll | user32.dll | ws2_32.dll) ;;
      *) echo "$(basename "$f") needs $dll, which Windows does not bring" >&2; exit 1 ;;
    esac
  done
done

if [ ! -x "$build/tests/db_tests" ] || [ ! -x "$build/src/sstkez" ]; then
  stage "Linux build ($build)"
  scripts/install-deps.sh
  BUILD_DIR=$build scripts/build.sh >/dev/null
fi
tool="$root/$build/src/sstkez"
initool="$root/$build/src/sstkez-ini"
mapfile -t types < <(file_types "$tool")
[ ${#types[@]} -gt 0 ] || { echo "no file types from $tool" >&2; exit 1; }

stage "Wine prefix"
ensure_packages wine64
export SSTKEZ_TEST_WINE=${SSTKEZ_TEST_WINE:-/usr/lib/wine/wine64}
export WINEPREFIX="$root/$wbuild/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$SSTKEZ_TEST_WINE
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
"$wine" wineboot --init </dev/null >/dev/null 2>&1
# One server for every run of the tests; stopped at the end. The server that
# wineboot started exits a few seconds after its last client: wait for it, so
# that no later run connects to a server that is going away ("recvmsg:
# Connection reset by peer").
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p 2>/dev/null || true  # fails when one is running already
work=$(mktemp -d /tmp/sstkez-wine.XXXXXX)
cleanup() { "$wineserver" -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

stage "Black-box tests, Windows build under Wine"
# Where scripts/test.sh has started its PostgreSQL server and set the ODBC
# data sources, they run on ODBC to PostgreSQL and SQLite too (the Windows
# build has no native PostgreSQL backend; Wine's odbc32 reaches the host's
# drivers).
SSTKEZ_TEST_WINDOWS_TOOL="$exe" "$build/tests/db_tests" \
  --gtest_filter='Engines/BinaryTest.*' --gtest_brief=1

stage "Configuration file from both builds"
export SSTKEZ_INI_CIPHER_KEY=WNDTEST
unset SSTKEZ_INI_CIPHER_KEY_FILE
inst="$work/inst"
SSTKEZ_DEMO_PASS=demo-pass-1 scripts/demo-install.sh "$inst" "$initool"
ini="$inst/Files/Quorvanta.Ini"
winini="$work/windows.Ini"
"$wine" "$iniexe" set "$winini" NET8 "sqlite:../../db"
"$wine" "$iniexe" set "$winini" LOGIN demo
"$wine" "$iniexe" set "$winini" PASS demo-pass-1
cmp "$ini" "$winini"
read_back=$("$wine" "$iniexe" get "$ini" NET8)
[ "$read_back" = "sqlite:../../db"$'\r' ] || { echo "sstkez-ini.exe read: $read_back" >&2; exit 1; }
echo "sstkez-ini.exe writes the Linux build's bytes and reads them"

# Runs one build over every file type and the job in the same installation
# and keeps its files, exit codes and log (without time stamps) in $work/<name>.
run_all() {
  local name=$1; shift
  local out="$inst/transfer/out" keep="$work/$name"
  rm -rf "$out" "$inst/Quorvanta_php/log/sstkez.log"
  mkdir -p "$out/upd" "$keep"
  for type in "${types[@]}"; do
    local rc=0 t0 t1
    t0=$(date +%s.%N)
    (cd "$inst/bin/sstkez" && "$@" "$out/${type,,}.imp" "$type") || rc=$?
    t1=$(date +%s.%N)
    echo "$type $rc" >>"$keep/exit-codes"
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f\n", b - a }' >"$keep/time-$type"
  done
  local rc=0
  (cd "$inst/bin/sstkez" && "$@" "$out/upd" "$job") || rc=$?
  echo "$job $rc" >>"$keep/exit-codes"
  sed 's/^[0-9-]* [0-9:]* //' "$inst/Quorvanta_php/log/sstkez.log" >"$keep/log-without-times"
  mv "$out" "$keep/out"
}

stage "Every file type and the job, Linux build"
run_all linux "$tool"
stage "Every file type and the job, Windows build under Wine"
run_all windows "$wine" "$exe"

stage "Comparison"
status=0
printf '%-15s %8s %9s %9s  %s\n' type records linux windows files
for type in "${types[@]}"; do
  f=${type,,}.imp
  records=$(wc -l <"$work/linux/out/$f" 2>/dev/null || echo -)
  same=identical
  cmp -s "$work/linux/out/$f" "$work/windows/out/$f" || { same=DIFFERENT; status=1; }
  [ "$records" != 0 ] && [ "$records" != - ] || { same="$same, but empty"; status=1; }
  printf '%-15s %8s %8ss %8ss  %s\n' "$type" "$records" "$(cat "$work/linux/time-$type")" \
    "$(cat "$work/windows/time-$type")" "$same"
done
for f in $(cd "$work/linux/out/upd" && ls) $(cd "$work/windows/out/upd" && ls); do
  echo "$f"
done | sort -u | while read -r f; do
  same=identical
  cmp -s "$work/linux/out/upd/$f" "$work/windows/out/upd/$f" || same=DIFFERENT
  printf '%-15s %8s %9s %9s  %s\n' "$job" "$(wc -l <"$work/linux/out/upd/$f" 2>/dev/null ||
    echo -)" "" "" "$f $same"
done
if ! diff -r "$work/linux/out/upd" "$work/windows/out/upd" >/dev/null; then
  echo "the job's update files differ" >&2; status=1
fi
[ -n "$(ls "$work/linux/out/upd")" ] || { echo "the job wrote no update file" >&2; status=1; }
if ! diff "$work/linux/exit-codes" "$work/windows/exit-codes"; then
  echo "exit codes differ" >&2; status=1
fi
if grep -qv ' 0$' "$work/linux/exit-codes"; then
  echo "a run failed:" >&2; grep -v ' 0$' "$work/linux/exit-codes" >&2; status=1
fi
if ! cmp -s "$work/linux/log-without-times" "$work/windows/log-without-times"; then
  echo "run logs differ:" >&2
  diff "$work/linux/log-without-times" "$work/windows/log-without-times" | head -20 >&2
  status=1
fi

# sstkez-view.exe: every file the Windows build wrote, read back without a
# fault; records shown as the Linux build shows them (the console's CR LF
# and character set aside), and the same CSV bytes.
for f in "$work"/windows/out/*.imp "$work"/windows/out/upd/*.imp; do
  [ -s "$f" ] || continue
  rc=0
  "$wine" "$viewexe" --check "$f" </dev/null || rc=$?
  [ $rc -eq 0 ] || { echo "sstkez-view.exe --check $f: exit $rc" >&2; status=1; }
done
# Linux shows the text in UTF-8, the Windows build the file's Windows-1252.
view_linux=$(LC_ALL=C.UTF-8 "$root/$build/src/sstkez-view" "$work/windows/out/mnd.imp" | sed 1d)
view_windows=$("$wine" "$viewexe" "$work/windows/out/mnd.imp" </dev/null | tr -d '\r' |
  iconv -f WINDOWS-1252 -t UTF-8 | sed 1d)
if ! cmp -s <("$root/$build/src/sstkez-view" --csv "$work/windows/out/mnd.imp") \
  <("$wine" "$viewexe" --csv "$work/windows/out/mnd.imp" </dev/null); then
  echo "sstkez-view.exe --csv writes other bytes than the Linux build" >&2; status=1
fi
if [ "$view_linux" = "$view_windows" ]; then
  echo "sstkez-view.exe: every file without a fault, records shown as on Linux"
else
  echo "sstkez-view.exe shows mnd.imp differently:" >&2
  diff <(echo "$view_linux") <(echo "$view_windows") | head -10 >&2
  status=1
fi

# Windows paths as an operator writes them: a database folder and an output
# path with backslashes.
"$wine" "$iniexe" set "$ini" NET8 'sqlite:..\..\db'
mkdir -p "$inst/transfer/out"
rc=0
(cd "$inst/bin/sstkez" && "$wine" "$exe" '..\..\transfer\out\mnd.imp' MND) || rc=$?
if [ $rc -eq 0 ] && cmp -s "$inst/transfer/out/mnd.imp" "$work/linux/out/mnd.imp"; then
  echo "backslash paths (NET8 sqlite:..\..\db, output ..\..\transfer\out\mnd.imp): identical"
else
  echo "backslash paths: exit $rc, file differs or missing" >&2; status=1
fi
# sstkez-ini.exe check tries the same installation: every file type ready.
rc=0
check_out=$(cd "$inst/bin/sstkez" && "$wine" "$iniexe" check </dev/null | tr -d '\r') || rc=$?
if [ $rc -eq 0 ] && grep -q '^Ergebnis: bereit$' <<<"$check_out"; then
  echo "sstkez-ini.exe check: $(grep '^Dateitypen:' <<<"$check_out"), exit 0"
else
  echo "sstkez-ini.exe check: exit $rc" >&2; tail -5 <<<"$check_out" >&2; status=1
fi
# Through ODBC: Wine's odbc32 hands the connection to the host's driver
# manager, so the Windows build reaches the SQLite ODBC driver installed here.
stage "MND, IDN and SLD through ODBC, Windows build under Wine"
if odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
  "$wine" "$iniexe" set "$ini" NET8 "odbc:Driver=SQLite3;Database=$inst/db/QVSYSTEM.db"
  for type in MND IDN SLD; do
    rc=0
    (cd "$inst/bin/sstkez" && "$wine" "$exe" "$work/odbc-${type,,}.imp" "$type") || rc=$?
    if [ $rc -eq 0 ] && cmp -s "$work/odbc-${type,,}.imp" "$work/linux/out/${type,,}.imp"; then
      echo "$type through ODBC: identical to the Linux build's file"
    else
      echo "$type through ODBC: exit $rc, file differs or missing" >&2; status=1
    fi
  done
else
  echo "the SQLite ODBC driver is not registered (scripts/install-deps.sh): skipped"
fi
[ $status -eq 0 ] && echo "Windows build: every file, exit code and log line equals the Linux build's"
stages_done
exit $status
