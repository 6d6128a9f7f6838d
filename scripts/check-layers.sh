#!/usr/bin/env bash
# Checks that every include under src/ goes to the same layer or one below:
# base < db < export < files < app. Prints the offending lines; exit 1 if any.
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
exit $bad
