#!/usr/bin/env bash
# Builds Tamberlo and runs every test: the dev build (engine, CLI, data file,
# dialog offscreen, end-to-end on Xvfb), the engine, CLI and dialog tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, a short run of
# every fuzz target, and the Debian package installed and checked.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
step() { printf '\n==> %s\n' "$*"; }

step "dev build and tests"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

step "sanitize build and tests"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs" -E '^e2e_'

if [ -x scripts/fuzz.sh ]; then
  step "fuzz targets, short runs"
  bash scripts/fuzz.sh --seconds "${TAMBERLO_FUZZ_SECONDS:-20}"
fi

if [ -x tests/install/run.sh ]; then
  step "Debian package: build, install, check, remove"
  bash tests/install/run.sh
fi

step "all tests passed"
