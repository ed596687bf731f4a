#!/usr/bin/env bash
# Configures (once) and builds every target into build/ with Ninja and ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache reuse objects across checkouts in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
ninja -C build
