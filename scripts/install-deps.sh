#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (Debian, as root).
#   scripts/install-deps.sh        everything
#   scripts/install-deps.sh demo   only what scripts/demo.sh needs (no server)
set -euo pipefail
source "$(dirname "$0")/lib/packages.sh"
packages=(build-essential cmake pkg-config libpq-dev libsqlite3-dev
          sqlite3 libgtest-dev libgmock-dev libssl-dev unixodbc unixodbc-dev)
[ "${1:-}" = demo ] ||
  packages+=(postgresql-15 clang-format odbc-postgresql libsqliteodbc postgresql-15-orafce ccache
             python3)
ensure_packages "${packages[@]}"
# The tests reach PostgreSQL and SQLite through their ODBC drivers too: make
# sure both are registered with the driver manager under the names they use.
register_driver() {  # name, template file shipped with the driver package
  odbcinst -q -d -n "$1" >/dev/null 2>&1 && return 0
  odbcinst -i -d -f "$2" >/dev/null
}
if [ "${1:-}" != demo ]; then
  register_driver "PostgreSQL Unicode" /usr/share/psqlodbc/odbcinst.ini.template
  register_driver "SQLite3" /usr/share/sqliteodbc/unixodbc.ini
fi
