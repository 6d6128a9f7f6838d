#!/usr/bin/env bash
# Measures the badge master (IDN) and balance (SLD) exports on a large
# generated installation, on SQLite and on a private PostgreSQL server:
# elapsed time and peak memory for N and 10 x N badges. Compare the ratios
# within one run; the machine is shared and noisy.
#   scripts/bench.sh [N]   (default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
n=${1:-20000}
scripts/install-deps.sh
scripts/build.sh >/dev/null
tool="$root/${BUILD_DIR:-build}/src/sstkez"
initool="$root/${BUILD_DIR:-build}/src/sstkez-ini"
command -v /usr/bin/time >/dev/null || { apt-get install -y -qq time >/dev/null; }

work=$(mktemp -d /tmp/sstkez-bench.XXXXXX)
chmod 755 "$work"
cleanup() { scripts/pg.sh stop "$work/pg" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
port=$((20000 + RANDOM % 20000))
pgconn=$(scripts/pg.sh start "$work/pg" "$port")

export SSTKEZ_INI_CIPHER_KEY=BENCHKY

# Rows for `count` badges of tenant 1 (schema M001); $1 = count.
system_rows() {
  cat <<SQL
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWBKL, ASWLIZ, ASWMND, ASWSTA, ASWERF)
  SELECT 'B' || i, 'P' || i, '2020-01-01', 'K1', 'L1', '1', '0', 'bench' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
INSERT INTO QVS113AWV (AWVNUM, AWVSTO, AWVCOD) SELECT 'B' || i, '1000', 'C' FROM n;
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDSCH, MNDSTO, MNDKON) VALUES ('L1', '1', 'Bench', 'M001', '1000', 0);
INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('5821-004-1', '05.90');
CREATE INDEX ASW_NUM ON QVS301ASW (ASWNUM);
CREATE INDEX AWV_NUM ON QVS113AWV (AWVNUM);
SQL
}
tenant_rows() {
  cat <<SQL
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
INSERT INTO QVS300PNR (PNRNUM, PNRNAM) SELECT 'P' || i, 'Person ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL) SELECT 'P' || i, 'K' || i, '1' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1) SELECT 'P' || i, '2024-01-02', 1, i, 0 FROM n;
CREATE INDEX PNR_NUM ON QVS300PNR (PNRNUM);
CREATE INDEX PST_NUM ON PERSONALSTAMM (PSTPNRNUM);
CREATE INDEX BSV_PNR ON QVS310BSV (BSVPNR);
CREATE INDEX TGB_PNR ON QVS320TGB (TGBPNR, TGBZTR, TGBDTM);
CREATE INDEX TAG_PNR ON QVS327TAG (TAGPNR, TAGTAG);
CREATE INDEX URV_PNR ON QVS332URV (URVPNR);
CREATE INDEX UTG_PNR ON QVS332UTG (UTGPNR, UTGDTM);
CREATE INDEX SFZ_PNR ON QVS332SFZ (SFZPNR, SFZDTM);
CREATE INDEX SFV_PNR ON QVS332SFV (SFVPNR);
SQL
}

# Installation for `count` badges on `engine`; prints its NET8 value.
install() {
  local engine=$1 count=$2 dir="$work/$1-$2"
  mkdir -p "$dir/db"
  if [ "$engine" = sqlite ]; then
    { cat tests/fixtures/ddl_system.sql; system_rows "$count"; } | sqlite3 "$dir/db/QVSYSTEM.db"
    { cat tests/fixtures/ddl_tenant.sql; tenant_rows "$count"; } | sqlite3 "$dir/db/M001.db"
    echo "sqlite:$dir/db"
  else
    local name="bench_$count"
    psql -q "$pgconn" -c "CREATE DATABASE $name" >/dev/null
    local conn="${pgconn/dbname=postgres/dbname=$name}"
    { echo "CREATE SCHEMA qvsystem; SET search_path TO qvsystem;"; cat tests/fixtures/ddl_system.sql
      system_rows "$count"; echo "CREATE SCHEMA m001; SET search_path TO m001;"
      cat tests/fixtures/ddl_tenant.sql; tenant_rows "$count"; echo "ANALYZE;"; } |
      psql -q -v ON_ERROR_STOP=1 "$conn" >/dev/null
    echo "postgresql:$conn"
  fi
}

printf '%-10s %-4s %8s %9s %10s %9s\n' engine type badges seconds badges/s maxRSS_MB
for engine in sqlite postgresql; do
  for count in "$n" $((n * 10)); do
    service=$(install "$engine" "$count")
    layout="$work/run-$engine-$count"
    mkdir -p "$layout/Files" "$layout/Quorvanta_php/log" "$layout/bin/sstkez"
    "$initool" set "$layout/Files/Quorvanta.Ini" NET8 "$service" >/dev/null
    "$initool" set "$layout/Files/Quorvanta.Ini" LOGIN postgres >/dev/null
    for type in IDN SLD; do
      out="$layout/$type.imp"
      ( cd "$layout/bin/sstkez" && /usr/bin/time -f '%e %M' -o "$layout/time" "$tool" "$out" "$type" )
      read -r secs rss < "$layout/time"
      lines=$(wc -l < "$out")
      [ "$lines" -eq "$count" ] || { echo "$engine $type: $lines records, expected $count" >&2; exit 1; }
      printf '%-10s %-4s %8d %9.2f %10.0f %9.1f\n' "$engine" "$type" "$count" "$secs" \
        "$(echo "$count / ($secs + 0.001)" | bc -l)" "$(echo "$rss / 1024" | bc -l)"
    done
  done
done
