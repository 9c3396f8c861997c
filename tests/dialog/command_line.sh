#!/usr/bin/env bash
# tamberlo's arguments, run with no display at all: --help and --version
# answer without one, anything else is one line and status 2, and no
# arguments still needs a display (one line, status 1). A platform whose Qt
# plugin does not exist ends with a message and status 1, never Qt's abort.
# Usage: command_line.sh TAMBERLO_BINARY
set -euo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# check NAME STATUS STDOUT-PATTERN STDERR-PATTERN ARGS...: the patterns are
# extended regular expressions for the whole of each stream ('' for empty).
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4 status=0
  shift 4
  # No X display, and no Wayland compositor in an empty runtime directory.
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM="$platform" \
    "$bin" "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
  local out err
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
  if [ "$status" != "$want_status" ] || ! [[ $out =~ ^$want_out$ ]] || ! [[ $err =~ ^$want_err$ ]]; then
    printf 'FAIL %s: status %s (want %s)\nstdout: %s\nstderr: %s\n' "$name" "$status" \
      "$want_status" "$out" "$err" >&2
    failures=$((failures + 1))
  else
    printf 'ok   %s\n' "$name"
  fi
}

one_line='[^'$'\n'']+'
mkdir -m 700 "$tmp/runtime"
platform=
check "--version" 0 'tamberlo 1\.0\.0\.1' '' --version
check "--help" 0 'Usage: tamberlo \[--help \| --version\]'$'\n''.*--version  show the version and exit' '' --help
check "unknown option" 2 '' "tamberlo: unknown option '-x' \(see tamberlo --help\)" -x
check "Qt's own options are not ours" 2 '' "tamberlo: unknown option '-style' $one_line" -style fusion
check "a file name" 2 '' "tamberlo: unexpected argument 'keywords.txt' $one_line" keywords.txt
check "anything after --help" 2 '' "tamberlo: unexpected argument 'more' $one_line" --help more
check "no arguments need a display" 1 '' \
  "tamberlo: cannot open the display: DISPLAY is not set; WAYLAND_DISPLAY is not set"
platform=wayland
check "Wayland chosen, no compositor" 1 '' \
  "tamberlo: cannot open the display: WAYLAND_DISPLAY is not set"
# Qt finds no plugin of that name: its own lines, then ours.
platform=no-such-platform
check "a platform with no plugin" 1 '' \
  ".*"$'\n'"tamberlo: cannot open the display: no Qt platform plugin could start \(no-such-platform\)"

exit $((failures > 0))
