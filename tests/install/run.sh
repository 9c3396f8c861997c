#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get, checks
# the installed programs (tamberlo-cli from the PATH against the build tree's,
# the data file beside the real executable, the dialog's end-to-end smoke
# test), and removes the package again whatever happened, so the next run
# starts clean. Uses sudo when not root.
#
#   tests/install/run.sh            (build directory: build/pkg)
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$(pwd)
build_dir=${TAMBERLO_PKG_BUILD_DIR:-build/pkg}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  # Asked now rather than when the package is ready to install.
  sudo -v || { echo "installing the package needs root: run this as root or with sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
# apt's own output goes to a log, shown when it fails; sudo would drop a
# DEBIAN_FRONTEND set in front of it, so env sets it on the far side.
mkdir -p "$build_dir"
apt_log=$build_dir/apt.log
: >"$apt_log"
apt_get() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 \
    -o Dpkg::Use-Pty=0 "$@" >>"$apt_log" 2>&1 && return
  echo "apt-get $1 failed; the end of its log ($apt_log):" >&2
  tail -n 40 "$apt_log" >&2
  return 1
}

step() { printf '\n--> %s\n' "$*"; }
die() {
  echo "install test FAILED: $*" >&2
  exit 1
}
installed() { dpkg-query -W -f='${Status}' tamberlo 2>/dev/null | grep -q "install ok installed"; }

remove_package() {
  local status=$?
  if installed; then
    step "removing the package"
    if ! apt_get remove --purge -y tamberlo; then
      echo "install test FAILED: apt-get could not remove tamberlo" >&2
      status=1
    fi
  fi
  local leftover
  for leftover in /usr/lib/tamberlo /usr/bin/tamberlo /usr/bin/tamberlo-cli; do
    if [ -e "$leftover" ] || [ -L "$leftover" ]; then
      echo "install test FAILED: $leftover is still there after removal" >&2
      status=1
    fi
  done
  exit "$status"
}

# apt-get would keep an installed package of the same version rather than
# take the freshly built one.
if installed; then
  step "removing a tamberlo package left installed"
  apt_get remove --purge -y tamberlo || die "could not remove the installed tamberlo"
fi

step "building the package in $build_dir (release preset)"
cmake --preset release -B "$build_dir" -DTAMBERLO_BUILD_TESTS=OFF -DTAMBERLO_BUILD_BENCH=OFF \
  >/dev/null || die "configure failed"
cmake --build "$build_dir" -j "$(nproc)" || die "build failed"
rm -f "$build_dir"/tamberlo_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null) || die "cpack failed"
debs=("$build_dir"/tamberlo_*.deb)
[ -f "${debs[0]}" ] || die "cpack made no tamberlo_*.deb in $build_dir"
[ ${#debs[@]} -eq 1 ] || die "more than one package in $build_dir: ${debs[*]}"
deb=$(readlink -f "${debs[0]}")
echo "package: $deb"

build_cli=$build_dir/cli/tamberlo-cli
if [ ! -x "$build_cli" ]; then
  build_cli=$(find "$build_dir" -path "$build_dir/_CPack_Packages" -prune -o \
    -type f -name tamberlo-cli -perm -u+x -print | head -n 1)
fi
if [ -z "$build_cli" ] || [ ! -x "$build_cli" ]; then die "no tamberlo-cli in the build tree"; fi
build_cli=$(readlink -f "$build_cli")

trap remove_package EXIT

step "installing $(basename "$deb") with apt-get"
apt_get install -y "$deb" || die "apt-get install failed"
installed || die "dpkg does not list tamberlo as installed"

step "checking the installed programs"
[ "$(command -v tamberlo-cli)" = /usr/bin/tamberlo-cli ] ||
  die "tamberlo-cli on the PATH is '$(command -v tamberlo-cli || true)', not /usr/bin/tamberlo-cli"
[ "$(command -v tamberlo)" = /usr/bin/tamberlo ] ||
  die "tamberlo on the PATH is '$(command -v tamberlo || true)', not /usr/bin/tamberlo"
bash "$source_dir/tests/install/check-installed.sh" /usr "$build_cli" --gui ||
  die "the installed tree failed its checks"

step "end-to-end smoke test of the installed dialog"
smoke=$source_dir/tests/e2e/smoke.sh
[ -f "$smoke" ] || die "$smoke is missing"
TAMBERLO_BIN=/usr/bin/tamberlo TAMBERLO_CLI_BIN=/usr/bin/tamberlo-cli bash "$smoke" ||
  die "the smoke test failed against the installed programs"

step "package installed, checked and (on exit) removed"
