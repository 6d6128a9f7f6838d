#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with the preset ci:
# Release, the build the Debian package is made from; warnings are errors.
# Through ccache where installed (scripts/lib/ccache.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
source scripts/lib/ccache.sh
cmake --preset ci -B "$build" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
