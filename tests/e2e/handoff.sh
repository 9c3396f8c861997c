#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The list passes from the dialog to tamberlo-clipboard, which serves it from
# Create List on; with lists of hundreds of megabytes through the real
# dialog: Create List twice and a STRING paste hold about one list in all,
# the dialog none once the helper has it, and a new list ends the old helper;
# Tamberlo killed at any moment of Create List leaves the whole list or
# nothing; a copy made by another program during the build stays; a helper
# that is missing or never answers leaves the list with Qt's clipboard, said
# on standard error; under an address-space limit the dialog shows the list or
# the out-of-memory message, never an abort.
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

# The helper's standard streams are /dev/null: under the sanitizers every
# report goes to a file here instead, shown when the test ends.
if [ -n "${TAMBERLO_SANITIZED:-}" ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$E2E_TMP/sanitizer"
fi
sanitizer_reports() {
  local report
  for report in "$E2E_TMP"/sanitizer.*; do
    [ -f "$report" ] && printf '%s:\n%s\n' "${report##*/}" "$(cat "$report")" >&2
  done
  return 0
}

# kb NAME PID FIELD: sets NAME to a memory figure of a process that must
# still be running. In this shell, not a subshell, so that Tamberlo's exit
# status can be had when it has ended.
kb() {
  local status
  status=$(cat "/proc/$2/status" 2>/dev/null) || ended_unasked "$2"
  printf -v "$1" '%s' "$(awk -v key="$3:" '$1 == key { print $2 }' <<<"$status")"
}
# ended_unasked PID: fails with what tells the ways a process can end here
# apart: Tamberlo's exit status (128 + a signal's number when killed), the
# X server gone, the clipboard taken by another window, Tamberlo's log.
ended_unasked() {
  local who="the helper" how="" code=0 owner
  if [ "$1" = "$TAMBERLO_PID" ]; then
    who="Tamberlo"
    wait "$1" 2>/dev/null || code=$?
    how=" with status $code"
  fi
  owner=$(clipboard_owner 2>/dev/null) || owner="none known"
  fail "$who (pid $1) ended unasked$how; Xvfb $(process_gone "$E2E_XVFB_PID" && echo gone || echo running);" \
    "clipboard owner $owner '$(xdotool getwindowname "$owner" 2>/dev/null || true)';" \
    "helpers now: $(helper_pids | tr '\n' ' '); Tamberlo's log: $(cat "$E2E_TMP/tamberlo.log")"
}
# Helpers serving our display (they run in a session of their own).
helper_pids() {
  local pid
  for pid in $(pgrep -x tamberlo-clipbo || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY" && echo "$pid"
  done
  return 0
}
no_helper() { [ -z "$(helper_pids)" ]; }
# Tamberlo holds the pages of a list it is making (its memfd).
building() {
  local fd
  for fd in "/proc/$TAMBERLO_PID/fd/"*; do
    [[ $(readlink "$fd" 2>/dev/null) == /memfd:tamberlo-list* ]] && return 0
  done
  return 1
}
# A helper started before Tamberlo was killed goes on to take the clipboard,
# or ends: until then the clipboard may still change under a reader.
helper_settled() {
  no_helper && return 0
  local owner
  owner=$(clipboard_owner) && [ "$owner" != 0 ] &&
    [ "$(xdotool getwindowname "$owner" 2>/dev/null)" = tamberlo-clipboard ]
}
end_helpers() {
  local pid
  for pid in $(helper_pids); do kill -9 "$pid" 2>/dev/null || true; done
}
trap 'end_helpers; sanitizer_reports; e2e_cleanup' EXIT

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
# whole_or_nothing WHAT: the clipboard holds "before" or exactly the list.
whole_or_nothing() {
  clipboard_text >"$E2E_TMP/after.out" || true
  [ "$(cat "$E2E_TMP/after.out")" = before ] && return 0
  cmp -s "$expected" "$E2E_TMP/after.out" ||
    fail "$1: the clipboard holds $(wc -c <"$E2E_TMP/after.out") bytes of a $size-byte list"
}

multiple_request=${TAMBERLO_MULTIPLE_REQUEST:-$(dirname "$TAMBERLO_BIN")/../tests/e2e/multiple_request}

echo "Create List twice and a STRING paste: about one list of $((size / 1000000)) MB in all"
start_with_long_keywords "$E2E_TMP/keywords.txt"
kb base_kb "$TAMBERLO_PID" VmRSS
t0=$(date +%s%N)
key space
create_list
create_ms=$((($(date +%s%N) - t0) / 1000000))
first_helper=$(helper_pids)
[ -n "$first_helper" ] || fail "no helper serves the list after Create List"
# A reader gone before its transfer starts, and MULTIPLE pairs without a
# property (refused; the reader holds on), must not keep the first helper.
if [ -x "$multiple_request" ]; then
  "$multiple_request" 1 vanish
  start_reader "$E2E_TMP/unnamed.out" "$multiple_request" 3 unnamed
  unnamed_reader=$reader_pid
  holding() { grep -qx holding "$E2E_TMP/unnamed.out"; }
  wait_until 10 holding || fail "the helper served pairs without a property: $(cat "$E2E_TMP/unnamed.out")"
fi
key space
create_list
process_gone "$first_helper" || fail "the first list's helper is still running"
if [ -x "$multiple_request" ]; then
  stop_reader "$unnamed_reader" "$E2E_TMP/unnamed.out" "the reader of pairs without a property"
fi
helper=$(helper_pids)
[ "$(wc -w <<<"$helper")" = 1 ] || fail "helpers after the second Create List: $helper"
kb second_kb "$TAMBERLO_PID" VmHWM
xclip -selection clipboard -o -t STRING >"$E2E_TMP/string.out"
cmp -s "$expected" "$E2E_TMP/string.out" || fail "STRING of the ASCII list is not the list"
if [ -x "$multiple_request" ]; then
  answer=$("$multiple_request" 2000) || fail "the helper did not answer MULTIPLE pair by pair"
  note "$answer"
fi
list_kb=$((size / 1024))
kb dialog_kb "$TAMBERLO_PID" VmRSS
kb helper_private_kb "$helper" RssAnon
kb helper_peak_kb "$helper" VmHWM
# shellcheck disable=SC2154 # kb sets the figures
note "dialog: at start $base_kb kB, peak after two Create Lists $second_kb kB, now $dialog_kb kB;" \
  "helper: peak $helper_peak_kb kB (the list's pages), private $helper_private_kb kB; the list is $list_kb kB;" \
  "Create List took $create_ms ms"
if [ -n "${TAMBERLO_SANITIZED:-}" ]; then
  note "peaks not judged: AddressSanitizer keeps freed memory in quarantine"
else
  ((second_kb - base_kb <= list_kb * 13 / 10)) || fail "two Create Lists peaked at $second_kb kB"
  ((dialog_kb - base_kb <= list_kb / 10)) || fail "the dialog still holds $dialog_kb kB"
  ((helper_private_kb <= list_kb / 10 + 20000)) || fail "the helper holds a copy: $helper_private_kb kB"
fi

end_tamberlo
[ "$(helper_pids)" = "$helper" ] || fail "the helper did not keep the list after Esc"
[ "$(readlink "/proc/$helper/cwd")" = / ] || fail "the helper keeps $(readlink "/proc/$helper/cwd") busy"
end_helpers

echo "Tamberlo killed at any moment of Create List: the whole list or nothing"
for percent in 10 40 70 90 100 110 130; do
  start_with_long_keywords "$E2E_TMP/keywords.txt"
  clipboard_set before  # the keywords came in through the clipboard
  key space
  sleep "$(awk -v ms="$create_ms" -v p="$percent" 'BEGIN { printf "%.3f", ms * p / 100000 }')"
  kill -9 "$TAMBERLO_PID"
  wait_until 10 process_gone "$TAMBERLO_PID" || fail "Tamberlo outlived kill -9"
  wait_until 60 helper_settled || fail "a helper started before the kill neither served nor ended"
  whole_or_nothing "killed at $percent% of Create List"
  note "killed at $percent%: $( [ "$(cat "$E2E_TMP/after.out")" = before ] && echo nothing || echo 'the whole list')"
  end_helpers
  wait_until 10 no_helper || fail "a helper stayed"
done

echo "another program's copy during the build stays"
start_with_long_keywords "$E2E_TMP/keywords.txt"
key space
# The copy must come after Create List took its moment, which a loaded
# dialog reaches late: the pages of the list under way show it has.
wait_until 60 building || fail "Create List did not start a list"
clipboard_set "NEW TEXT"
wait_box "a box after Create List" 120
box_text=$(xdotool getwindowname "$BOX_WID" 2>/dev/null || true)
answer Return
[ "$(clipboard_text)" = "NEW TEXT" ] || fail "the clipboard holds '$(clipboard_text | head -c 40)' ($box_text)"
# A helper that took the clipboard before the copy loses it and ends.
wait_until 10 no_helper || fail "a helper serves although another program had copied"
end_tamberlo
note "ok"

# run_beside HELPER-SCRIPT: a copy of Tamberlo in a folder of its own, with
# HELPER-SCRIPT (or nothing) as its tamberlo-clipboard; sets TAMBERLO_BIN.
run_beside() {
  local dir
  dir=$(mktemp -d "$E2E_TMP/beside.XXXXXX")
  cp "$real_bin" "$dir/tamberlo"
  if [ -n "$1" ]; then
    printf '%s\n' '#!/bin/sh' "$1" >"$dir/tamberlo-clipboard"
    chmod +x "$dir/tamberlo-clipboard"
  fi
  TAMBERLO_BIN=$dir/tamberlo
}
real_bin=$TAMBERLO_BIN
printf 'hotel\nmotel' >"$E2E_TMP/short.txt"
expected_list "$E2E_TMP/short.list" --keywords "$E2E_TMP/short.txt"
for row in "missing::is missing" \
  "never answering:echo \$\$ >\"\$(dirname \"\$0\")/helper.pid\"; exec sleep 600:did not take the clipboard"; do
  what=${row%%:*}
  rest=${row#*:}
  echo "a helper $what: Qt's clipboard keeps the list while Tamberlo runs, said once"
  run_beside "${rest%%:*}"
  start_tamberlo
  replace_editor_text "$(cat "$E2E_TMP/short.txt")"
  focus_on "$FOCUS_CREATE_LIST"
  key space
  wait_box "success with the helper $what" 30
  answer Return
  check_clipboard "$E2E_TMP/short.list" "the list with the helper $what"
  grep -qF "tamberlo-clipboard ${rest#*:}" "$E2E_TMP/tamberlo.log" ||
    fail "nothing said of the helper $what: $(cat "$E2E_TMP/tamberlo.log")"
  if [ -s "${TAMBERLO_BIN%/*}/helper.pid" ]; then
    process_gone "$(cat "${TAMBERLO_BIN%/*}/helper.pid")" ||
      fail "the helper that never answered was left running"
  fi
  end_tamberlo
  note "ok"
done
TAMBERLO_BIN=$real_bin

echo "under an address-space limit: the list or the message, never an abort"
if [ -n "${TAMBERLO_SANITIZED:-}" ]; then
  note "skipped: AddressSanitizer cannot run under an address-space limit"
  echo "PASS"
  exit 0
fi
start_tamberlo
kb idle_kb "$TAMBERLO_PID" VmSize
end_tamberlo
# Room for the list once and a half, not twice.
# shellcheck disable=SC2154 # kb sets idle_kb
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
