#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The dialog on a Wayland compositor with data-control (sway, headless, no X
# display), driven with wtype: Create List hands the list to
# tamberlo-clipboard, and wl-paste reads it byte for byte as tamberlo-cli
# makes it (over 4 MiB) while Tamberlo runs and after it exits. A reader that
# reads nothing holds up neither another reader nor the dialog, and a new
# list made while it holds the old one lets it finish the old one whole.
# Where the compositor offers no data-control (a helper that says so), or
# there is no helper, the dialog's own selection serves the list while
# Tamberlo runs, in every type, and a held reader holds up neither another
# paste, nor a new list, nor Tamberlo's exit, and still gets the list whole.
# Skipped (status 77) where sway cannot run.
# Paths: TAMBERLO_BIN, TAMBERLO_CLI_BIN (default: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries

skip() {
  printf 'SKIP: %s\n' "$*"
  exit 77
}
for tool in wl-paste wtype swaymsg; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages wl-clipboard, wtype, sway)"
done
start_sway || skip "$E2E_SWAY_WHY"
# Under AddressSanitizer: the allocations Mesa's EGL keeps for the life of
# the process are made in a library it unloads at exit, which only the full
# unwinder sees through to the lines of tests/sanitizers/lsan.supp.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"; fi
SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
export SWAYSOCK

# Ended, or ended and not yet reaped by the dialog that started it.
helper_exited() {
  process_gone "$1" || [ "$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null)" = Z ]
}

# One virtual keyboard for the whole test: sway gives a window the keyboard
# focus only through a keyboard the seat has when the window is focused, and
# each wtype below adds and removes one of its own.
wtype -s 3600000 x &
E2E_PIDS+=($!)
keyboard_ready() { swaymsg -t get_inputs 2>/dev/null | grep -q '"type": "keyboard"'; }
wait_until 20 keyboard_ready || fail "sway shows no virtual keyboard"

# The windows titled Tamberlo: the dialog, and a message box over it.
tamberlo_windows() { swaymsg -t get_tree 2>/dev/null | grep -c '"name": "Tamberlo"' || true; }
windows_are() { [ "$(tamberlo_windows)" = "$1" ]; }
# wl_key KEY...: presses each KEY in turn.
wl_key() {
  local args=() key
  for key in "$@"; do args+=(-k "$key"); done
  wtype "${args[@]}"
}

# start_wayland_tamberlo [DIR]: the dialog (from DIR, for a copy with
# another helper beside it) with the focus on Create List.
start_wayland_tamberlo() {
  local bin=$TAMBERLO_BIN
  [ -z "${1:-}" ] || bin="$1/tamberlo"
  "$bin" >"$E2E_TMP/tamberlo.log" 2>&1 &
  TAMBERLO_PID=$!
  E2E_PIDS+=("$TAMBERLO_PID")
  wait_until 60 windows_are 1 || fail "no Tamberlo window on sway: $(cat "$E2E_TMP/tamberlo.log")"
}

# The keywords into the editor, USA States, the quoted, bracketed and all
# typos boxes; the focus ends on Create List again. From Create List.
fill_dialog() {
  wl_key Tab
  local keyword
  for keyword in "cheap hotels" "boston inn" "hotel deals" motel "room rates" suite; do
    wtype "$keyword"
    wl_key Return
  done
  wl_key Tab
  wl_key space # USA States, into the empty Prefix/Append tab
  wl_key Tab Tab
  wl_key space # quoted
  wl_key Tab
  wl_key space # bracketed
  wl_key Tab Tab Tab
  wl_key space # all typos
  # From the all typos box (stop 8 of 15) round to Create List.
  wl_key Tab Tab Tab Tab Tab Tab Tab
}
printf '%s\n' "cheap hotels" "boston inn" "hotel deals" motel "room rates" suite >"$E2E_TMP/keywords"
expected_list "$E2E_TMP/expected" --keywords "$E2E_TMP/keywords" \
  --affix "$here/data/usa-states.txt" --quoted --bracketed --all-typos
size=$(wc -c <"$E2E_TMP/expected")
((size > 4194304)) || fail "the list is only $size bytes"

# create_list: Create List, and the success box over the dialog.
create_list() {
  wl_key space
  wait_until 120 windows_are 2 || fail "$1: no message box after Create List"
}
answer_box() {
  wl_key Return
  wait_until 20 windows_are 1 || fail "the message box did not close"
}
check_paste() {
  wl_clipboard_text "${@:3}" >"$E2E_TMP/paste" || fail "$2: wl-paste failed"
  cmp -s "$1" "$E2E_TMP/paste" ||
    fail "$2: $(wc -c <"$E2E_TMP/paste") bytes of $(wc -c <"$1"); $(cmp "$1" "$E2E_TMP/paste" 2>&1)"
}

echo "Create List on sway: the helper serves the list, $size bytes"
start_wayland_tamberlo
fill_dialog
create_list "the first list"
first_helper=$(wl_helper_pids)
[ -n "$first_helper" ] || fail "no tamberlo-clipboard serves the list"
check_paste "$E2E_TMP/expected" "while the box is open"
answer_box
note "ok"

echo "a reader that reads nothing holds up neither another reader nor the dialog"
# Counted against the pipes the helper has between pastes: it may have been
# started with one the test's own parents left open.
helper_pipe_count() { find "/proc/$first_helper/fd" -mindepth 1 -lname 'pipe:*' | wc -l; }
first_helper_idle_pipes=$(helper_pipe_count)
wl_hold_reader
holding() { [ "$(helper_pipe_count)" -gt "$first_helper_idle_pipes" ]; }
wait_until 20 holding || fail "the held reader's transfer did not start"
check_paste "$E2E_TMP/expected" "beside the held reader"
create_list "a new list while the old one is held"
answer_box
helper_exited "$first_helper" && fail "the old helper ended with a transfer under way"
[ "$(wl_helper_pids | grep -cvxF "$first_helper")" = 1 ] || fail "no new helper: $(wl_helper_pids)"
check_paste "$E2E_TMP/expected" "the new list"
wl_release_reader
cmp -s "$E2E_TMP/expected" "$E2E_TMP/held.out" ||
  fail "the held reader got $(wc -c <"$E2E_TMP/held.out") bytes of $size"
# Reaped by the dialog as it ends: not left a zombie until the next list.
wait_until 20 process_gone "$first_helper" ||
  fail "the old helper did not end, or was left unreaped, once its reader had all"
note "ok"

echo "after Tamberlo exits the list stays, byte for byte"
wl_key Escape
wait_until 20 process_gone "$TAMBERLO_PID" || fail "Tamberlo did not end on Esc"
status=0
wait "$TAMBERLO_PID" || status=$?
[ "$status" = 0 ] || fail "Tamberlo ended with status $status: $(cat "$E2E_TMP/tamberlo.log")"
check_paste "$E2E_TMP/expected" "after exit"
check_paste "$E2E_TMP/expected" "after exit, text/plain" --type text/plain
for pid in $(wl_helper_pids); do kill -9 "$pid"; done
note "ok"

echo "no data-control: the dialog's own selection serves the list while Tamberlo runs"
# A copy of the dialog whose helper answers as on a compositor without it.
copy="$E2E_TMP/no-data-control"
mkdir -p "$copy"
cp "$TAMBERLO_BIN" "$copy/tamberlo"
cp "$(dirname "$TAMBERLO_BIN")"/{Misspellings.text,cities.tsv} "$copy/"
printf '%s\n' '#!/bin/sh' 'exit 4' >"$copy/tamberlo-clipboard"
chmod +x "$copy/tamberlo-clipboard"
start_wayland_tamberlo "$copy"
fill_dialog
create_list "our own selection"
answer_box
types="text/plain;charset=utf-8 text/plain UTF8_STRING STRING TEXT"
[ "$(wl_clipboard_types | tr '\n' ' ')" = "$types " ] ||
  fail "the dialog offers $(wl_clipboard_types | tr '\n' ' ')"
# The list is ASCII, so its Latin-1 (STRING, TEXT) is the same bytes.
for type in $types; do check_paste "$E2E_TMP/expected" "own selection, $type" --type "$type"; done
grep -q "tamberlo:" "$E2E_TMP/tamberlo.log" &&
  fail "a compositor without data-control is no failure: $(cat "$E2E_TMP/tamberlo.log")"
note "ok"

echo "a reader that reads nothing holds up neither another paste nor the dialog"
pipes_of() { find "/proc/$1/fd" -mindepth 1 -lname 'pipe:*' 2>/dev/null | wc -l; }
idle_pipes=$(pipes_of "$TAMBERLO_PID")
pastes_under_way() { [ "$(pipes_of "$TAMBERLO_PID")" -gt "$idle_pipes" ]; }
wl_hold_reader
wait_until 20 pastes_under_way || fail "the held reader's paste did not start"
check_paste "$E2E_TMP/expected" "beside the held reader"
create_list "a new list while the old one is held"
answer_box
check_paste "$E2E_TMP/expected" "the new list"
wl_release_reader
cmp -s "$E2E_TMP/expected" "$E2E_TMP/held.out" ||
  fail "the held reader got $(wc -c <"$E2E_TMP/held.out") bytes of $size"
note "ok"

echo "Tamberlo exits at once beside a held reader, which still gets the list whole"
wl_hold_reader
wait_until 20 pastes_under_way || fail "the held reader's paste did not start"
wl_key Escape
wait_until 20 process_gone "$TAMBERLO_PID" || fail "Tamberlo did not end on Esc beside a held reader"
status=0
wait "$TAMBERLO_PID" || status=$?
[ "$status" = 0 ] || fail "Tamberlo ended with status $status: $(cat "$E2E_TMP/tamberlo.log")"
wl_release_reader
cmp -s "$E2E_TMP/expected" "$E2E_TMP/held.out" ||
  fail "the reader held over the exit got $(wc -c <"$E2E_TMP/held.out") bytes of $size"
# The child that finishes pastes at exit, among the processes of our compositor.
pastes_finished() {
  local pid
  for pid in $(pgrep -x tamberlo-paste || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null |
      grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && return 1
  done
  return 0
}
wait_until 20 pastes_finished || fail "the process finishing the paste did not end"
note "ok"

echo "no helper at all: said once, and the dialog's own selection serves the list"
rm "$copy/tamberlo-clipboard"
start_wayland_tamberlo "$copy"
fill_dialog
create_list "without a helper"
answer_box
[ "$(wl_clipboard_types | tr '\n' ' ')" = "$types " ] ||
  fail "without a helper the dialog offers $(wl_clipboard_types | tr '\n' ' ')"
check_paste "$E2E_TMP/expected" "without a helper"
[ "$(grep -c "tamberlo-clipboard is missing" "$E2E_TMP/tamberlo.log")" = 1 ] ||
  fail "the missing helper was not said once: $(cat "$E2E_TMP/tamberlo.log")"
wl_key Escape
wait_until 20 process_gone "$TAMBERLO_PID" || fail "Tamberlo did not end on Esc"
note "ok"
echo "PASS"
