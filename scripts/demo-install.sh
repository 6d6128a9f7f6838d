#!/usr/bin/env bash
# Creates an SQLite installation with the demo rows in <folder>:
#   scripts/demo-install.sh <folder> <sstkez-ini command>
# The cipher key must be set already (SSTKEZ_INI_CIPHER_KEY or
# SSTKEZ_INI_CIPHER_KEY_FILE). The database password is $SSTKEZ_DEMO_PASS, or
# random when that is not set.
#
# Layout (the tool's fixed relative paths are relative to <folder>/bin/sstkez):
#   Files/Quorvanta.Ini           configuration file, written with sstkez-ini
#   Quorvanta_php/log/sstkez.log  run log
#   bin/sstkez/                   working directory, with SaldoKEZ.ini
#   transfer/ARVO/                bonus file
#   transfer/out/                 for the interface files
#   db/                           QVSYSTEM.db and one file per tenant schema
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <folder> <sstkez-ini command>" >&2; exit 2; }
folder=$1
initool=$2
cd "$(dirname "$0")/.."

# Anything else in <folder> (a key file, say) stays.
mkdir -p "$folder"
(cd "$folder" && rm -rf Files Quorvanta_php transfer db bin)
mkdir -p "$folder/Files" "$folder/Quorvanta_php/log" "$folder/transfer/ARVO" \
         "$folder/transfer/out" "$folder/db" "$folder/bin/sstkez"
folder=$(cd "$folder" && pwd)

# Schemas: QVSYSTEM and the demo tenants, with the lookup indexes an
# installation has on its key columns.
cat tests/fixtures/ddl_system.sql tests/fixtures/indexes_system.sql | sqlite3 "$folder/db/QVSYSTEM.db"
for tenant in M001 M002; do
  cat tests/fixtures/ddl_tenant.sql tests/fixtures/indexes_tenant.sql | sqlite3 "$folder/db/$tenant.db"
done
# Demo rows: scripts/demo/NN-name.SCHEMA.sql runs in SCHEMA, in name order.
for file in scripts/demo/*.sql; do
  schema=$(basename "$file" .sql); schema=${schema##*.}
  sqlite3 "$folder/db/$schema.db" < "$file"
done

random_text() { LC_ALL=C tr -dc "$1" </dev/urandom | head -c "$2" || true; }
ini="$folder/Files/Quorvanta.Ini"
# Relative to the working directory: the installation can move (into a clean
# root, under Wine) and keeps working.
$initool set "$ini" NET8 "sqlite:../../db" >/dev/null
$initool set "$ini" LOGIN demo >/dev/null
$initool set "$ini" PASS "${SSTKEZ_DEMO_PASS:-$(random_text 'a-z0-9' 12)}" >/dev/null

cp scripts/demo/SaldoKEZ.ini "$folder/bin/sstkez/"
cp scripts/demo/PraemienARVO.txt "$folder/transfer/ARVO/"
