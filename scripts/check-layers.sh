#!/usr/bin/env bash
# Checks that every include under src/ goes to the same layer or one below:
# base < db < export < files < app, and that each database engine's own
# interface is named only in its folder under db/ (sqlite/, postgresql/,
# odbc/). Prints the offending lines; exit 1 if any.
set -euo pipefail
cd "$(dirname "$0")/../src"
rank() {
  case "$1" in base) echo 0 ;; db) echo 1 ;; export) echo 2 ;; files) echo 3 ;; app) echo 4 ;; *) echo 9 ;; esac
}
bad=0
while IFS= read -r line; do
  file=${line%%:*}
  target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")
  from=${file%%/*}
  if [ "$(rank "$target")" -gt "$(rank "$from")" ]; then
    echo "layer violation: $line"
    bad=1
  fi
done < <(grep -rn '#include "' --include='*.h' --include='*.cpp' .  | sed 's#^\./##')
# engine folder, then what names its interface
engine() {
  local hits
  hits=$(grep -rnE "$2" --include='*.h' --include='*.cpp' . | sed 's#^\./##' | grep -v "^db/$1/" || true)
  if [ -n "$hits" ]; then
    sed "s/^/engine interface outside db\/$1\/: /" <<<"$hits"
    bad=1
  fi
}
engine sqlite '#include <sqlite3\.h>|\bsqlite3_[a-z0-9_]+\b'
engine postgresql '#include <libpq-fe\.h>|\bPQ[a-zA-Z]+\(|\bPG(result|conn)\b'
engine odbc '#include <(sql|sqlext|sqltypes)\.h>|#include "db/odbc/api\.h"|\bSQLH(STMT|DBC|ENV)\b|\bSQL(AllocHandle|Prepare|Execute|FetchScroll|BindParameter|BindCol|GetDiagRec|DriverConnect)\b'
exit $bad
