#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The list on the clipboard is the whole list or nothing, with lists of
# hundreds of megabytes through the real dialog: Tamberlo killed during the
# hand-off leaves no fragment; a copy made by another program during the
# hand-off stays; a helper that stops answering is ended and Tamberlo exits;
# Create List twice and a STRING paste keep the dialog's peak memory near one
# list; under an address-space limit the dialog shows the list or the
# out-of-memory message, never an abort.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries
start_xvfb

# long_keywords COUNT FILE: keywords of 1,800 characters; with all typos each
# adds 9 MB to the list.
long_keywords() {
  awk -v count="$1" 'BEGIN {
    split("hotel cheap boston deal room suite downtown airport parking breakfast", w, " ")
    srand(1)
    for (i = 0; i < count; i++) {
      line = ""
      while (length(line) < 1800) line = line w[int(rand() * 10) + 1] " "
      print substr(line, 1, 1800)
    }
  }' >"$2"
}
# A list of about 180 MB: far more than a pipe holds, so a helper stopped
# as it starts keeps the hand-off in the middle for as long as we like.
long_keywords 20 "$E2E_TMP/keywords.txt"
expected="$E2E_TMP/expected"
expected_list "$expected" --keywords "$E2E_TMP/keywords.txt" --all-typos
size=$(wc -c <"$expected")

kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
# Helpers serving our display (they run in a session of their own).
helper_pids() {
  local pid
  for pid in $(pgrep -x tamberlo-clipbo || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY" && echo "$pid"
  done
  return 0
}
# The hand-off cases run a copy of tamberlo whose helper, beside it, stops
# itself before it runs: each case then acts in the middle of the hand-off for
# certain, however loaded the machine, instead of racing the helper's reads.
handoff_bin=$E2E_TMP/handoff/tamberlo
mkdir -p "$(dirname "$handoff_bin")"
cp "$TAMBERLO_BIN" "$handoff_bin"
printf '#!/bin/sh\nkill -STOP $$\nexec "%s" "$@"\n' \
  "$(dirname "$(realpath "$TAMBERLO_BIN")")/tamberlo-clipboard" \
  >"$(dirname "$handoff_bin")/tamberlo-clipboard"
chmod +x "$(dirname "$handoff_bin")/tamberlo-clipboard"
helper_stopped() {
  stopped=$(helper_pids | head -n 1)
  [ -n "$stopped" ] && [ "$(ps -o state= -p "$stopped")" = T ]
}
# stop_helper_in_handoff: waits for the helper of the copy to have stopped
# itself, and checks that it had not read the list; sets stopped.
stop_helper_in_handoff() {
  local read_bytes
  wait_until 30 helper_stopped || fail "no helper took the list"
  read_bytes=$(awk '$1 == "rchar:" { print $2 }' "/proc/$stopped/io")
  ((read_bytes < size)) || fail "the helper had read the whole list before it could be stopped"
  note "helper stopped after $read_bytes of $size bytes"
}
no_helper() { [ -z "$(helper_pids)" ]; }
end_helpers() {
  local pid
  for pid in $(helper_pids); do kill -9 "$pid" 2>/dev/null || true; done
}
trap 'end_helpers; e2e_cleanup' EXIT

# create_list: the long keywords, all typos, Create List, the success box.
create_list() {
  wait_box "success after Create List" 120
  answer Return
}
# start_with_long_keywords FILE
start_with_long_keywords() {
  start_tamberlo
  replace_editor_text "$(cat "$1")"
  press "$FOCUS_ALL_TYPOS"
  focus_on "$FOCUS_CREATE_LIST"
}

multiple_request=${TAMBERLO_MULTIPLE_REQUEST:-$(dirname "$TAMBERLO_BIN")/../tests/e2e/multiple_request}

echo "Create List twice and a STRING paste: peak memory near one list of $((size / 1000000)) MB"
start_with_long_keywords "$E2E_TMP/keywords.txt"
base_kb=$(kb "$TAMBERLO_PID" VmRSS)
key space
create_list
first_kb=$(kb "$TAMBERLO_PID" VmHWM)
# A reader gone before its transfer starts, and MULTIPLE pairs without a
# property (refused; the reader holds on), must not keep the first list alive.
if [ -x "$multiple_request" ]; then
  "$multiple_request" 1 vanish
  start_reader "$E2E_TMP/unnamed.out" "$multiple_request" 3 unnamed
  unnamed_reader=$reader_pid
  holding() { grep -qx holding "$E2E_TMP/unnamed.out"; }
  wait_until 10 holding || fail "the dialog served pairs without a property: $(cat "$E2E_TMP/unnamed.out")"
fi
key space
create_list
if [ -x "$multiple_request" ]; then
  stop_reader "$unnamed_reader" "$E2E_TMP/unnamed.out" "the reader of pairs without a property"
fi
second_kb=$(kb "$TAMBERLO_PID" VmHWM)
xclip -selection clipboard -o -t STRING >"$E2E_TMP/string.out"
cmp -s "$expected" "$E2E_TMP/string.out" || fail "STRING of the ASCII list is not the list"
if [ -x "$multiple_request" ]; then
  answer=$("$multiple_request" 2000) || fail "the dialog did not answer MULTIPLE pair by pair"
  note "$answer"
fi
string_kb=$(kb "$TAMBERLO_PID" VmHWM)
list_kb=$((size / 1024))
note "at start $base_kb kB; peak after one Create List $first_kb kB, after two $second_kb kB, after STRING $string_kb kB; the list is $list_kb kB"
if [ -n "${TAMBERLO_SANITIZED:-}" ]; then
  note "peaks not judged: AddressSanitizer keeps freed memory in quarantine"
else
  ((second_kb - base_kb <= list_kb * 13 / 10)) || fail "two Create Lists peaked at $second_kb kB"
  ((string_kb - base_kb <= list_kb * 13 / 10)) || fail "a STRING paste peaked at $string_kb kB"
fi

end_tamberlo
helper=$(helper_pids | head -n 1)
[ -n "$helper" ] || fail "no helper kept the list after Esc"
[ "$(readlink "/proc/$helper/cwd")" = / ] || fail "the helper keeps $(readlink "/proc/$helper/cwd") busy"
end_helpers

echo "Tamberlo killed during the hand-off: no fragment on the clipboard"
real_bin=$TAMBERLO_BIN
TAMBERLO_BIN=$handoff_bin
start_with_long_keywords "$E2E_TMP/keywords.txt"
key space
create_list
key Escape
stop_helper_in_handoff
kill -9 "$TAMBERLO_PID"
wait_until 10 process_gone "$TAMBERLO_PID" || fail "Tamberlo outlived kill -9"
kill -CONT "$stopped"
wait_until 30 no_helper || fail "the helper stayed after Tamberlo was killed"
if clipboard_text >"$E2E_TMP/after.out"; then
  [ ! -s "$E2E_TMP/after.out" ] || fail "the clipboard holds $(wc -c <"$E2E_TMP/after.out") bytes"
fi
note "ok"

echo "another program's copy during the hand-off stays"
start_with_long_keywords "$E2E_TMP/keywords.txt"
key space
create_list
key Escape
stop_helper_in_handoff
clipboard_set "NEW TEXT"
kill -CONT "$stopped"
wait_until 60 process_gone "$TAMBERLO_PID" || fail "Tamberlo did not end"
wait_until 30 no_helper || fail "the helper stayed although another program had copied"
[ "$(clipboard_text)" = "NEW TEXT" ] || fail "the clipboard holds '$(clipboard_text | head -c 40)'"
note "ok"

echo "a helper that stops answering during the hand-off is ended, and so is Tamberlo"
start_with_long_keywords "$E2E_TMP/keywords.txt"
key space
create_list
key Escape
stop_helper_in_handoff
wait_until 60 process_gone "$TAMBERLO_PID" || fail "Tamberlo waits for a stopped helper"
wait_until 10 process_gone "$stopped" || fail "the stopped helper was left behind"
note "ok"
TAMBERLO_BIN=$real_bin

echo "under an address-space limit: the list or the message, never an abort"
if [ -n "${TAMBERLO_SANITIZED:-}" ]; then
  note "skipped: AddressSanitizer cannot run under an address-space limit"
  echo "PASS"
  exit 0
fi
start_tamberlo
idle_kb=$(kb "$TAMBERLO_PID" VmSize)
end_tamberlo
# Room for the list once and a half, not twice.
limit_kb=$((idle_kb + list_kb * 3 / 2))
TAMBERLO_REAL_BIN=$TAMBERLO_BIN
TAMBERLO_BIN="$E2E_TMP/limited-tamberlo"
printf '#!/bin/sh\nulimit -v %s && exec "%s"\n' "$limit_kb" "$TAMBERLO_REAL_BIN" >"$TAMBERLO_BIN"
chmod +x "$TAMBERLO_BIN"
start_with_long_keywords "$E2E_TMP/keywords.txt"
key space
wait_box "a box after Create List under ulimit -v $limit_kb: $(cat "$E2E_TMP/tamberlo.log")" 120
box=$(xdotool getwindowname "$BOX_WID" 2>/dev/null || true)
answer Return
kill -0 "$TAMBERLO_PID" 2>/dev/null || fail "Tamberlo died under the limit: $(cat "$E2E_TMP/tamberlo.log")"
xclip -selection clipboard -o -t STRING >/dev/null 2>&1 || true
kill -0 "$TAMBERLO_PID" 2>/dev/null || fail "Tamberlo died serving STRING: $(cat "$E2E_TMP/tamberlo.log")"
note "a box ($box), and Tamberlo still running, at ulimit -v $limit_kb"
end_tamberlo
end_helpers

echo "PASS"
