#!/usr/bin/env bash
# Builds the tool, creates an SQLite demo installation under demo/ and runs the
# tool there for every file type and for the demo download job.
#
# Layout (the tool's fixed relative paths are relative to demo/bin/sstkez):
#   demo/Files/Quorvanta.Ini           configuration file, written with sstkez-ini
#   demo/Quorvanta_php/log/sstkez.log  run log
#   demo/transfer/ARVO/                bonus file
#   demo/transfer/out/                 interface files written by the demo
#   demo/db/                           QVSYSTEM.db and one file per tenant schema
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build.sh >/dev/null
build=${BUILD_DIR:-build}
tool="$root/$build/src/sstkez"
initool="$root/$build/src/sstkez-ini"

demo="$root/demo"
rm -rf "$demo"
mkdir -p "$demo/Files" "$demo/Quorvanta_php/log" "$demo/transfer/ARVO" "$demo/transfer/out" \
         "$demo/db" "$demo/bin/sstkez"

# Schemas: QVSYSTEM and the demo tenants.
sqlite3 "$demo/db/QVSYSTEM.db" < tests/fixtures/ddl_system.sql
for tenant in M001 M002; do
  sqlite3 "$demo/db/$tenant.db" < tests/fixtures/ddl_tenant.sql
done
# Demo rows: scripts/demo/NN-name.SCHEMA.sql runs in SCHEMA, in name order.
for file in scripts/demo/*.sql; do
  schema=$(basename "$file" .sql); schema=${schema##*.}
  sqlite3 "$demo/db/$schema.db" < "$file"
done

# The cipher key is a setting of the installation, kept in a protected file.
random_text() { LC_ALL=C tr -dc "$1" </dev/urandom | head -c "$2" || true; }
umask 077
random_text 'A-Z' 7 > "$demo/cipher.key"
umask 022
export SSTKEZ_INI_CIPHER_KEY_FILE="$demo/cipher.key"
unset SSTKEZ_INI_CIPHER_KEY
ini="$demo/Files/Quorvanta.Ini"
"$initool" set "$ini" NET8 "sqlite:$demo/db" >/dev/null
"$initool" set "$ini" LOGIN demo >/dev/null
"$initool" set "$ini" PASS "$(random_text 'a-z0-9' 12)" >/dev/null
echo "Configuration file (values encrypted):"
sed 's/^/  /' "$ini"
echo "Decrypted NET8: $("$initool" get "$ini" NET8)"

[ -f scripts/demo/SaldoKEZ.ini ] && cp scripts/demo/SaldoKEZ.ini "$demo/bin/sstkez/"
[ -f scripts/demo/PraemienARVO.txt ] && cp scripts/demo/PraemienARVO.txt "$demo/transfer/ARVO/"

cd "$demo/bin/sstkez"
status=0
for type in 20P 35P 41P MND IDN SLD KST BKL FTG MST MDT FCD; do
  out="$demo/transfer/out/$(echo "$type" | tr 'A-Z' 'a-z').imp"
  rc=0; "$tool" "$out" "$type" || rc=$?
  lines=$( [ -f "$out" ] && wc -l < "$out" || echo 0 )
  printf '%-4s exit %-3s %5s records  %s\n' "$type" "$rc" "$lines" "$out"
  [ "$rc" -ne 99 ] || status=1
done
# The demo download job: selective update files in one folder.
mkdir -p "$demo/transfer/out/upd"
rc=0; "$tool" "$demo/transfer/out/upd" DEMOJOB0000001 || rc=$?
printf 'job DEMOJOB0000001 exit %s: %s\n' "$rc" "$(ls "$demo/transfer/out/upd" | tr '\n' ' ')"

echo
echo "Tenant master file (demo/transfer/out/mnd.imp):"
cat -A "$demo/transfer/out/mnd.imp" | sed 's/^/  /'
echo
echo "Run log (demo/Quorvanta_php/log/sstkez.log):"
sed 's/\r$//; s/^/  /' "$demo/Quorvanta_php/log/sstkez.log"
exit $status
