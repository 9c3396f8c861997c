#!/usr/bin/env bash
# Builds Tamberlo (release) and starts the dialog.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/app/tamberlo "$@"
