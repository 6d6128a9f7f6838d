#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with the preset ci:
# Release, the build the Debian package is made from; warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --preset ci -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)"
