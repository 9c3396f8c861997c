#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks the result, so the
# install rules are tried in every build without root or a package.
#
#   layout.sh CMAKE BUILD_DIR BUILD_TREE_CLI [--gui]
set -euo pipefail

cmake=$1
build_dir=$2
shift 2
prefix_root=$(mktemp -d)
trap 'rm -rf "$prefix_root"' EXIT

if ! "$cmake" --install "$build_dir" --prefix "$prefix_root/usr" >"$prefix_root/install.log" 2>&1; then
  cat "$prefix_root/install.log" >&2
  echo "FAIL: cmake --install into a scratch prefix failed" >&2
  exit 1
fi
bash "$(dirname "$0")/check-installed.sh" "$prefix_root/usr" "$@"
