# shellcheck shell=bash
# A compiler cache for cmake where ccache is installed: sets `launcher` (the
# cmake arguments). CCACHE_BASEDIR makes paths relative to the checkout and
# CCACHE_NOHASHDIR leaves the build folder out of the hash (a build with debug
# information hashes it), so that a clone in another folder hits too.
# SSTKEZ_CCACHE=0 builds without it. Source it from the repository's root.
launcher=()
if [ "${SSTKEZ_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
fi
