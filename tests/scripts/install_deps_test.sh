#!/usr/bin/env bash
# install-deps.sh run by a user who cannot become root, with sudo missing or
# refusing: it does nothing and prints the one apt-get line to run as root.
#
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "running as root without setpriv"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# A copy, so another user may read it wherever the tree is.
mkdir -p "$work/repo/scripts" "$work/no-sudo" "$work/refusing-sudo"
cp "$source_dir/scripts/install-deps.sh" "$work/repo/scripts/"
for tool in bash dirname dpkg-query id sed tr; do
  ln -s "$(command -v "$tool")" "$work/no-sudo/$tool"
  ln -s "$(command -v "$tool")" "$work/refusing-sudo/$tool"
done
printf '#!/bin/sh\necho "sudo: not for you" >&2\nexit 1\n' >"$work/refusing-sudo/sudo"
chmod -R a+rX "$work"
chmod a+x "$work/refusing-sudo/sudo"

missing=tamberlo-no-such-package
line="As root, run:  apt-get update && apt-get install -y --no-install-recommends"
failures=0
fail() {
  echo "FAIL ($1): $2"
  failures=$((failures + 1))
}

for sudo_kind in no-sudo refusing-sudo; do
  status=0
  err=$(cd "$work" && "${as_user[@]}" env -i PATH="$work/$sudo_kind" HOME="$work" \
    TAMBERLO_EXTRA_PACKAGES=$missing bash "$work/repo/scripts/install-deps.sh" run 2>&1 \
    </dev/null) || status=$?
  [ "$status" -eq 1 ] || fail "$sudo_kind" "exit status $status, not 1"
  last=$(tail -n 1 <<<"$err")
  [[ $last == "$line "* && $last == *" $missing" ]] ||
    fail "$sudo_kind" "the last line is not the apt-get line: $last"
  grep -q "^Tamberlo needs .* and cannot install them" <<<"$err" ||
    fail "$sudo_kind" "no reason given: $err"
  [ ! -e "$work/repo/build" ] || fail "$sudo_kind" "it went on to make build/"
done
[ "$failures" -eq 0 ] || exit 1
echo "both refused installs print the apt-get line"
