#!/usr/bin/env bash
# Installs the Debian packages Tamberlo needs, for what you are about to do:
#
#   bash scripts/install-deps.sh run    build the programs and start them
#   bash scripts/install-deps.sh test   also every test, the fuzzers and the package
#
# Installs only what is missing, so it is quick to run again. A normal user
# needs sudo: its password is asked for before anything else. Without a sudo
# that works, nothing is done; the apt-get line to run as root is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

run_packages=(
  # build
  cmake ninja-build g++ pkgconf
  # Unicode case folding and normalization for the ad platforms' rules
  libutf8proc-dev
  # the final URLs of the editor files: percent-encoding and URL checks
  liburiparser-dev
  # the dialog and its clipboard helper (plain xcb); libxkbcommon-dev lets
  # Qt's CMake files find the keyboard library they look for
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev libxcb1-dev
  # the dialog's own Wayland selection: Qt 6.4's platform native interface,
  # a private header, for Qt's Wayland connection, seat and input serial
  qt6-base-private-dev
  # the dialog on a Wayland desktop with no X display
  qt6-wayland
  # the clipboard helper on Wayland: libwayland-client, and wayland-scanner,
  # which makes the data-control protocol's code at build time
  libwayland-dev libwayland-bin
  # the dialog's font
  fonts-liberation2
  # the places of --places and Places...: JSON reading, and the countries and
  # regions themselves, read at run time
  nlohmann-json3-dev iso-codes
)
test_packages=(
  # engine tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # end-to-end tests on a real X server
  xvfb xauth xdotool xclip x11-utils imagemagick
  # measure-dialog.sh's key press, timed to the message box (XTest)
  libxcb-xtest0-dev
  # measure-export.sh's peak memory of each run (GNU time)
  time
  # the dialog under a GTK dark theme and under another Qt style
  qt6-gtk-platformtheme adwaita-qt6
  # the dialog under a headless Wayland compositor, and the clipboard helper
  # and the dialog under one with data-control, driven with wtype and read
  # with wl-paste
  weston sway wl-clipboard wtype
  # the dialog as a screen reader sees it: AT-SPI on a private session bus
  at-spi2-core python3-pyatspi dbus-daemon dbus-bin
  # data file checks
  wamerican
  # fuzzing (the fuzz preset builds with clang)
  clang libclang-rt-14-dev
  # packaging and desktop integration
  desktop-file-utils appstream dpkg-dev file
)

usage() {
  echo "usage: bash scripts/install-deps.sh run|test" >&2
  exit 2
}

[ $# -eq 1 ] || usage
case "$1" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac
# More names for either profile, to try a package before it goes in a list
# (the tests use one that does not exist).
read -r -a extra_packages <<<"${TAMBERLO_EXTRA_PACKAGES:-}"
packages+=("${extra_packages[@]}")

missing_packages() {
  local installed
  # dpkg-query fails for a package it has never heard of; that one is missing.
  installed=" $({ dpkg-query -W -f='${db:Status-Status}:${Package}\n' "${packages[@]}" 2>/dev/null ||
    true; } | sed -n 's/^installed://p' | tr '\n' ' ') "
  local p
  for p in "${packages[@]}"; do
    [[ $installed == *" $p "* ]] || printf '%s\n' "$p"
  done
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -gt 0 ] || exit 0
count="${#missing[@]} Debian packages"
[ ${#missing[@]} -gt 1 ] || count="1 Debian package"

root_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
cannot_install() {
  echo "Tamberlo needs $count and cannot install them $1." >&2
  echo "As root, run:  $root_line" >&2
  exit 1
}

as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || cannot_install "without sudo"
  # scripts/test.sh has already asked sudo, which would not.
  [ -z "${TAMBERLO_WITHOUT_SUDO:-}" ] || cannot_install "through sudo"
  if ! sudo -n true 2>/dev/null; then
    echo "Installing $count needs root: sudo may ask for your password."
    sudo -v || cannot_install "through sudo"
  fi
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
fi

log=build/apt.log
mkdir -p build
: >"$log"
apt_get() {
  if ! "${as_root[@]}" apt-get -q -y -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 "$@" \
    >>"$log" 2>&1; then
    echo "apt-get $1 failed; the end of its log ($log):" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

echo "Updating the package lists (log: $log)"
apt_get update
echo "Installing $count: ${missing[*]}"
apt_get install --no-install-recommends "${missing[@]}"
echo "Packages installed."
