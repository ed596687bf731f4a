#!/usr/bin/env bash
# Installs, builds and runs every test: the unit and integration tests (CTest), then the browser
# tests (headless Chromium driven by playwright-core against a real `troka serve`).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
scripts/build.sh || exit 1

status=0
(cd build && ctest --output-on-failure -j2) || status=1
node tests/e2e/run.mjs --troka build/app/troka || status=1
exit $status
