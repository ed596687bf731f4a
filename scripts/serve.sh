#!/usr/bin/env bash
# Installs, builds and starts TROKA on this machine: `troka serve` with its embedded defaults
# (http://127.0.0.1:8080, data under ~/.local/share/troka, demonstration club ready).
# Extra arguments go to `troka serve` (--host, --port, --data).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/app/troka serve "$@"
