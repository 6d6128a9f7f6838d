#!/usr/bin/env bash
# Builds the Windows dependency of the tool with MinGW-w64 from Debian's own
# source package: SQLite (static, with the compile options of Debian's
# package). ODBC is Windows' own odbc32. Installs into .deps-mingw/prefix (or
# $SSTKEZ_DEPS_DIR/prefix).
#
# The result is cached: a second run with the same script, compiler and host
# package versions only checks the stamp and returns.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
root=$(pwd)
deps=${SSTKEZ_DEPS_DIR:-$root/.deps-mingw}
prefix="$deps/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs=$(nproc)

# Tools: the cross compiler, Ninja (the preset mingw), tclsh for SQLite's amalgamation,
# dpkg-source.
packages=(g++-mingw-w64-x86-64-posix cmake ninja-build tcl dpkg-dev xz-utils build-essential)
ensure_packages "${packages[@]}"

# The cache key: this script, the toolchain file, the compiler and the host's
# SQLite version (the source fetched is the same Debian version).
version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }
key=$(
  {
    sha256sum "$0" "$toolchain" | cut -d' ' -f1
    echo "$prefix"
    x86_64-w64-mingw32-g++-posix --version | head -1
    echo "sqlite3 $(version_of libsqlite3-dev)"
  } | sha256sum | cut -d' ' -f1
)
if [ -f "$deps/stamp" ] && [ "$(cat "$deps/stamp")" = "$key" ]; then
  echo "MinGW dependencies: cached in $prefix"
  exit 0
fi

rm -rf "$deps"
work="$deps/work"
mkdir -p "$work" "$prefix/include" "$prefix/lib"

# Source entries for the mirrors the machine already uses.
src_list=/etc/apt/sources.list.d/sstkez-deb-src.sources
if ! apt-get source --print-uris sqlite3 >/dev/null 2>&1; then
  : >"$src_list.new"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$src_list" ] && continue
    grep -q '^URIs: .*debian' "$f" || continue
    sed -n '/^Types:/,$p' "$f" | sed 's/^Types: .*/Types: deb-src/' >>"$src_list.new"
    echo >>"$src_list.new"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed 's/^deb\([[:space:]]\)/deb-src\1/' \
      >/etc/apt/sources.list.d/sstkez-deb-src.list || true
  fi
  mv "$src_list.new" "$src_list"
  apt-get update -qq
fi

cd "$work"
echo "MinGW dependencies: fetching Debian's source of sqlite3"
apt-get source -qq sqlite3 >source.log 2>&1 || { cat source.log >&2; exit 1; }
sqlite_src=$(find . -maxdepth 1 -type d -name 'sqlite3-*' | head -1)

# SQLite: the amalgamation, made by the source tree's own native tools, then
# compiled for Windows with the options of Debian's package.
echo "MinGW dependencies: SQLite ($sqlite_src)"
mkdir -p sqlite-amalgamation
(cd sqlite-amalgamation && "../$sqlite_src/configure" >configure.log 2>&1 &&
  nice make -j"$jobs" sqlite3.c >make.log 2>&1) ||
  { tail -n 30 sqlite-amalgamation/*.log >&2; exit 1; }
mapfile -t sqlite_flags < <(grep -o -- '-DSQLITE_[A-Z0-9_]*\(=[0-9]*\)\?' "$sqlite_src/debian/rules" |
  sort -u)
nice x86_64-w64-mingw32-gcc-posix -O2 -fno-strict-aliasing "${sqlite_flags[@]}" \
  -DSQLITE_ENABLE_MATH_FUNCTIONS -c sqlite-amalgamation/sqlite3.c -o sqlite3.o
x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
cp sqlite-amalgamation/sqlite3.h sqlite-amalgamation/sqlite3ext.h "$prefix/include/"

cd "$root"
rm -rf "$work"
echo "$key" >"$deps/stamp"
echo "MinGW dependencies: built into $prefix"
ls "$prefix/lib"
