#!/usr/bin/env bash
# Builds Tamberlo and runs every test: the dev build (engine, CLI, data file,
# dialog offscreen, end-to-end on Xvfb), all of it again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the engine's builds on
# several threads under ThreadSanitizer, a short run of every fuzz target,
# and the Debian package installed and checked. What CI runs.
#
# Installing packages and the Debian package needs root; a normal user needs
# sudo, whose password is asked for at the start, not halfway through.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
started=$SECONDS
step() { printf '\n==> [%dm%02ds] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null || ! sudo -v; then
    echo "scripts/test.sh installs packages and the Tamberlo package, which needs root: run it as root or as a user who may use sudo" >&2
    exit 1
  fi
  # Keep the password good for the package step at the end.
  (while sleep 60; do sudo -n -v 2>/dev/null || exit; done) &
  keep_sudo=$!
  trap 'kill "$keep_sudo" 2>/dev/null || true' EXIT
fi

step "Debian packages for building and testing"
bash scripts/install-deps.sh test

step "dev build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
step "dev tests"
ctest --preset dev -j "$jobs"

step "sanitize build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
step "sanitize tests"
ctest --preset sanitize -j "$jobs"

step "ThreadSanitizer: builds on several threads at once"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

step "fuzz targets, short runs"
bash scripts/fuzz.sh --seconds "${TAMBERLO_FUZZ_SECONDS:-20}"

step "Debian package: build, install, check, remove"
bash tests/install/run.sh

step "all tests passed"
