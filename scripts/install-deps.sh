#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (Debian, as root).
#   scripts/install-deps.sh        everything
#   scripts/install-deps.sh demo   only what scripts/demo.sh needs (no server)
set -euo pipefail
packages=(build-essential cmake pkg-config libsoci-dev libboost-dev libpq-dev libsqlite3-dev
          sqlite3 libgtest-dev libgmock-dev libssl-dev)
[ "${1:-}" = demo ] || packages+=(postgresql-15 clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "Installing ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
