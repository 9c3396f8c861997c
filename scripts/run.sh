#!/usr/bin/env bash
# Builds the programs (the "run" preset: release, without tests or
# benchmarks) and starts the dialog; arguments go to tamberlo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
echo "Building Tamberlo in build/run"
cmake --preset run >/dev/null
cmake --build --preset run -j "$(nproc)"
exec ./build/run/app/tamberlo "$@"
