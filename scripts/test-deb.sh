#!/usr/bin/env bash
# Checks what cmake --install puts under a prefix, makes the Debian package
# (cpack -G DEB) from the Linux build, installs it with apt into a clean Debian
# root (debootstrap, minimal variant, from the mirror the machine uses), so
# that only its declared dependencies come along, and runs sstkez there: the
# usage text, a few file types of the demo installation, whose files must
# equal the build tree's, and a PostgreSQL connection attempt, which must load
# the PostgreSQL module; sstkez-view there reads the written files back.
# Prints how long each stage took.
#
#   BUILD_DIR  the Linux build (default build), built as Release
#              (scripts/build.sh) when missing or of another build type
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/stages.sh
source scripts/lib/packages.sh
build=${BUILD_DIR:-build}
types=(MND 20P SLD)

stage "Debian package (cpack -G DEB)"
ensure_packages dpkg-dev file debootstrap
# The package is made from a Release build.
if [ ! -x "$build/src/sstkez" ] ||
  ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
  scripts/install-deps.sh
  BUILD_DIR=$build scripts/build.sh >/dev/null
fi
# cmake --install: the three programs and the PostgreSQL module under the
# prefix, nothing else.
rm -rf "$build/install-check"
cmake --install "$build" --prefix "$root/$build/install-check" >/dev/null
installed=$(cd "$build/install-check" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/sstkez ./bin/sstkez-ini ./bin/sstkez-view ./lib/sstkez/sstkez-postgresql.so " ] ||
  { echo "cmake --install put: $installed" >&2; exit 1; }
rc=0
"$build/install-check/bin/sstkez" only-one >/dev/null || rc=$?
[ $rc -eq 90 ] || { echo "installed sstkez: exit $rc for the usage" >&2; exit 1; }
rm -rf "$build/install-check"
echo "cmake --install: bin/sstkez bin/sstkez-ini bin/sstkez-view lib/sstkez/sstkez-postgresql.so"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$root/$build/package" >/dev/null)
deb=$(ls "$build"/package/sstkez_*.deb)
echo "$deb"
dpkg-deb -f "$deb" Depends

stage "Clean root (debootstrap --variant=minbase)"
# The machine's own mirror and release.
mirror=$(sed -n 's/^URIs: *\([^ ]*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  head -1)
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
work=$(mktemp -d /tmp/sstkez-deb.XXXXXX)
chmod 755 "$work"
cleanup() {
  umount "$work/root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
target="$work/root"
# The fresh root is kept as a tarball in .deps-cleanroot/ (a week at most, so
# that it follows the release's updates); each run unpacks a new copy.
cache="$root/.deps-cleanroot"
tarball="$cache/$codename-minbase-$(echo "$mirror" | sha256sum | cut -c1-12).tar"
find "$cache" -name '*.tar' -mtime +7 -delete 2>/dev/null || true
if [ -f "$tarball" ]; then
  mkdir "$target"
  tar -xf "$tarball" -C "$target"
  echo "$codename from $mirror (cached in ${tarball#"$root"/})"
else
  debootstrap --variant=minbase "$codename" "$target" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log" >&2; exit 1; }
  mkdir -p "$cache"
  tar -cf "$tarball.new" -C "$target" . && mv "$tarball.new" "$tarball"
  echo "$codename from $mirror"
fi

stage "Install the package with apt in the clean root"
cp "$deb" "$target/tmp/"
chroot "$target" /bin/sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -20 "$work/install.log" >&2; exit 1; }
grep '^Setting up' "$work/install.log" | sed 's/^Setting up /  /; s/ \.\.\.$//'
for f in sstkez sstkez-ini sstkez-view; do
  [ -x "$target/usr/bin/$f" ] || { echo "/usr/bin/$f missing in the clean root" >&2; exit 1; }
done

stage "Run sstkez in the clean root"
# As on any running system: the program finds its module relative to its own
# path, which it reads from /proc.
mount -t proc proc "$target/proc"
status=0
rc=0
usage=$(chroot "$target" /bin/sh -c 'cd /tmp && sstkez only-one') || rc=$?
if [ $rc -eq 90 ] && grep -q 'Dateiname' <<<"$usage"; then
  echo "usage text, exit 90"
else
  echo "usage: exit $rc, output: $usage" >&2; status=1
fi
export SSTKEZ_INI_CIPHER_KEY=DEBTEST
unset SSTKEZ_INI_CIPHER_KEY_FILE
SSTKEZ_DEMO_PASS=deb-pass-1 scripts/demo-install.sh "$target/srv/demo" "$root/$build/src/sstkez-ini"
mkdir -p "$work/expected"
for type in "${types[@]}"; do
  name=${type,,}.imp
  rc=0
  chroot "$target" /bin/sh -c "cd /srv/demo/bin/sstkez && sstkez /srv/demo/transfer/out/$name $type" ||
    rc=$?
  (cd "$target/srv/demo/bin/sstkez" && "$root/$build/src/sstkez" "$work/expected/$name" "$type")
  records=$(wc -l <"$target/srv/demo/transfer/out/$name" 2>/dev/null || echo 0)
  if [ $rc -eq 0 ] && [ "$records" -gt 0 ] &&
    cmp -s "$target/srv/demo/transfer/out/$name" "$work/expected/$name"; then
    echo "$type: exit 0, $records records, equal to the build tree's file"
    chroot "$target" /bin/sh -c "sstkez-view --check /srv/demo/transfer/out/$name $type" ||
      { echo "$type: sstkez-view --check in the clean root failed" >&2; status=1; }
  else
    echo "$type: exit $rc, $records records, differs from the build tree's file or failed" >&2
    status=1
  fi
done
# The PostgreSQL module: the installed program finds and loads it. Nothing
# listens on port 1, so libpq's refusal in the log shows that it ran; the
# program keeps trying to reconnect and is stopped.
SSTKEZ_DEMO_PASS=deb-pass-1 scripts/demo-install.sh "$target/srv/pgcheck" "$root/$build/src/sstkez-ini"
"$root/$build/src/sstkez-ini" set "$target/srv/pgcheck/Files/Quorvanta.Ini" NET8 \
  "postgresql:host=127.0.0.1 port=1" >/dev/null
timeout 3 chroot "$target" /bin/sh -c "cd /srv/pgcheck/bin/sstkez && sstkez /srv/pgcheck/transfer/out/mnd.imp MND" \
  >/dev/null 2>&1 || true
pglog=$(cat "$target"/srv/pgcheck/Quorvanta_php/log/*.log 2>/dev/null || true)
if grep -q 'Connection refused' <<<"$pglog" && ! grep -q 'cannot load' <<<"$pglog"; then
  echo "PostgreSQL module loaded: libpq reports the refused connection"
else
  echo "PostgreSQL module: no refused connection in the log: $(tail -3 <<<"$pglog")" >&2; status=1
fi
stages_done
exit $status
