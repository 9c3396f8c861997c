#!/usr/bin/env bash
# scripts/test.sh run by a user who is not root, with its build, test, fuzz
# and package steps replaced by stubs that only say they ran:
# - without sudo, or with a sudo that refuses: a missing package stops it with
#   the apt-get line to run as root; with nothing missing every other step
#   runs and the package step is skipped with its reason, sudo asked once;
# - with a sudo that works: the prompt says why, the package step runs, and
#   nothing it started holds its output once it has ended.
#
#   test_script_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "running as root without setpriv"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# A copy of the two scripts, with stubs for everything they drive.
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/tests/install" "$repo/tests/readme" "$work/bin" "$work/out"
cp "$source_dir/scripts/test.sh" "$source_dir/scripts/install-deps.sh" "$repo/scripts/"
stub() {
  printf '#!/bin/sh\necho "%s $*" >>"%s/out/ran"\n' "$2" "$work" >"$1"
}
stub "$work/bin/cmake" cmake
stub "$work/bin/ctest" ctest
stub "$repo/scripts/fuzz.sh" fuzz
stub "$repo/tests/install/run.sh" package
stub "$repo/tests/readme/run.sh" readme
for tool in bash dirname dpkg-query id sed tr nproc; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# Every sleep says who it is, so one left running can be found.
printf '#!/bin/sh\necho $$ >>"%s/out/sleeps"\nexec %s "$@"\n' "$work" "$(command -v sleep)" \
  >"$work/bin/sleep"
# sudo KIND: "refusing" says no to everything; "working" has the password
# only once -v has been asked for, then runs what it is given.
printf '#!/bin/sh\necho "sudo $*" >>"%s/out/sudo"\necho "sudo: not for you" >&2\nexit 1\n' \
  "$work" >"$work/refusing-sudo"
cat >"$work/working-sudo" <<SUDO
#!/bin/sh
echo "sudo \$*" >>"$work/out/sudo"
case "\$1" in
  -v) : >"$work/out/password"; exit 0 ;;
  -n) [ -e "$work/out/password" ] || exit 1; shift; [ "\$1" = -v ] && exit 0; exec "\$@" ;;
  *) exec "\$@" ;;
esac
SUDO
chmod -R a+rX "$work"
chmod a+rwx "$work/out"
# The stubs only: the links lead to the system's programs.
chmod a+x "$work/bin/cmake" "$work/bin/ctest" "$work/bin/sleep" "$work/refusing-sudo" \
  "$work/working-sudo" "$repo/scripts/fuzz.sh" "$repo/tests/install/run.sh" \
  "$repo/tests/readme/run.sh"

failures=0
fail() {
  echo "FAIL ($1): $2"
  failures=$((failures + 1))
}

# run_test_script SUDO [ENV...]: runs the copy as the other user with SUDO
# ("none", "refusing" or "working") as its sudo; sets status and output.
run_test_script() {
  local kind=$1
  shift
  rm -f "$work/bin/sudo" "$work/out/"*
  [ "$kind" = none ] || ln -s "$work/$kind-sudo" "$work/bin/sudo"
  status=0
  (cd "$work" && timeout 60 "${as_user[@]}" env -i PATH="$work/bin" HOME="$work" "$@" \
    bash "$repo/scripts/test.sh" >"$work/output" 2>&1 </dev/null) || status=$?
  output=$(cat "$work/output")
}
# still_running: the sleeps the last run left behind (they are ended here).
still_running() {
  local pid stayed=()
  [ -e "$work/out/sleeps" ] || return 0
  while read -r pid; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$pid" 2>/dev/null || continue 2
      sleep 0.2
    done
    stayed+=("$pid")
    kill "$pid" 2>/dev/null || true
  done <"$work/out/sleeps"
  echo "${stayed[*]}"
}
ran() { cat "$work/out/ran" 2>/dev/null || true; }

missing=tamberlo-no-such-package
line="As root, run:  apt-get update && apt-get install -y --no-install-recommends"
for kind in none refusing; do
  run_test_script "$kind" TAMBERLO_EXTRA_PACKAGES=$missing
  [ "$status" -eq 1 ] || fail "$kind sudo, a package missing" "exit status $status, not 1"
  last=$(tail -n 1 <<<"$output")
  [[ $last == "$line "* && $last == *" $missing" ]] ||
    fail "$kind sudo, a package missing" "the last line is not the apt-get line: $last"
  [ -z "$(ran)" ] || fail "$kind sudo, a package missing" "it went on: $(ran)"
done

# Only where the test profile's packages are all installed, as they are
# under scripts/test.sh itself.
if ! TAMBERLO_WITHOUT_SUDO=1 bash "$repo/scripts/install-deps.sh" test >/dev/null 2>&1; then
  echo "the test profile's packages are not all installed: the runs past them are not tried"
else
  for kind in none refusing; do
    run_test_script "$kind"
    [ "$status" -eq 0 ] || fail "$kind sudo" "exit status $status: $output"
    grep -q '^ctest --preset sanitize' <<<"$(ran)" || fail "$kind sudo" "the tests did not run: $(ran)"
    grep -q '^fuzz' <<<"$(ran)" || fail "$kind sudo" "the fuzz step did not run: $(ran)"
    grep -q '^readme' <<<"$(ran)" || fail "$kind sudo" "the README step did not run: $(ran)"
    ! grep -q '^package' <<<"$(ran)" || fail "$kind sudo" "the package step ran"
    grep -q '==> .*Debian package: skipped, installing it needs root' <<<"$output" ||
      fail "$kind sudo" "no reason for the skipped package step: $output"
    prompts=0
    [ ! -e "$work/out/sudo" ] || prompts=$(grep -c '^sudo -v$' "$work/out/sudo" || true)
    [ "$prompts" -le 1 ] || fail "$kind sudo" "the password was asked for $prompts times"
  done
  run_test_script working
  [ "$status" -eq 0 ] || fail "working sudo" "exit status $status: $output"
  grep -q '^package' <<<"$(ran)" || fail "working sudo" "the package step did not run: $(ran)"
  [ -s "$work/out/sleeps" ] || fail "working sudo" "no keep-alive slept"
  left=$(still_running)
  [ -z "$left" ] || fail "working sudo" "left running after the end: $left"
  grep -q '^scripts/test.sh installs the Tamberlo package .* needs root: sudo may ask' \
    <<<"$output" || fail "working sudo" "the password is asked for without a reason: $output"
fi
[ "$failures" -eq 0 ] || exit 1
echo "test.sh without root: the apt-get line, or every test but the package step"
