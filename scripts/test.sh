#!/usr/bin/env bash
# Builds Tamberlo and runs every test: the dev build (engine, CLI, data file,
# dialog offscreen, end-to-end on Xvfb), all of it again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the engine's builds on
# several threads under ThreadSanitizer, a short run of every fuzz target,
# the Debian package installed and checked, and the README's commands as
# written. What CI runs.
#
# Root is needed for missing Debian packages and for the package step, which
# installs the Tamberlo package. A normal user with sudo is asked for the
# password at the start, not halfway through. Without root every other test
# still runs once the packages are there (install-deps.sh prints the apt-get
# line to run as root when they are not), and the package step is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
started=$SECONDS
step() { printf '\n==> [%dm%02ds] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

# Keeps the sudo password good until the package step, quietly: its output
# goes nowhere, so nothing of it holds the terminal, and it ends its nap
# when told to stop.
keep_sudo_alive() {
  exec </dev/null >/dev/null 2>&1
  # On TERM the nap is ended and reaped before we go, so none outlives the
  # script. It is found through jobs, not a variable: a TERM just after the
  # nap starts runs this trap before a next line could name it.
  trap 'kill $(jobs -p) 2>/dev/null; wait; exit 0' TERM
  while sudo -n -v; do
    sleep 60 &
    wait $! || true
  done
}

without_root=
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    without_root="there is no sudo"
  elif ! sudo -n true 2>/dev/null; then
    echo "scripts/test.sh installs the Tamberlo package to check it, and any Debian package that is missing, which needs root: sudo may ask for your password."
    sudo -v || without_root="sudo refused"
  fi
  if [ -n "$without_root" ]; then
    # install-deps.sh then prints the apt-get line at once instead of asking again.
    export TAMBERLO_WITHOUT_SUDO=1
  else
    keep_sudo_alive &
    keep_sudo=$!
    trap 'kill "$keep_sudo" 2>/dev/null || true; wait "$keep_sudo" 2>/dev/null || true' EXIT
  fi
fi

step "Debian packages for building and testing"
bash scripts/install-deps.sh test

# The README's own command for it: the README step below need not run it again.
readme_dev_workflow="cmake --workflow --preset dev"
step "dev build and tests ($readme_dev_workflow)"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs $readme_dev_workflow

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

if [ -z "$without_root" ]; then
  step "Debian package: build, install, check, remove"
  bash tests/install/run.sh
else
  step "Debian package: skipped, installing it needs root and $without_root"
fi

step "README commands, as written and in order"
TAMBERLO_README_ALREADY_RUN=$readme_dev_workflow bash tests/readme/run.sh

if [ -z "$without_root" ]; then
  step "all tests passed"
else
  step "all other tests passed"
fi
