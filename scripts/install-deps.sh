#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tamberlo
# need. Safe to run again; uses sudo when not root.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkgconf
  # engine tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # dialog
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation2
  # clipboard helper (plain xcb)
  libxcb1-dev
  # end-to-end tests on a real X server
  xvfb xauth xdotool xclip x11-utils imagemagick
  # data file checks
  wamerican
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # packaging and desktop integration
  desktop-file-utils appstream help2man dpkg-dev file librsvg2-bin
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
