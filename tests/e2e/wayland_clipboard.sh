#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# tamberlo-clipboard on a Wayland compositor with data-control (sway,
# headless), read with wl-paste: every text type byte for byte (Latin-1 for
# STRING and TEXT), a list over 4 MiB, a reader that does not read holding
# up neither the helper nor another reader, and no reader ever given a cut
# list: SIGTERM and a newer copy stop the offer, but transfers under way go
# on to the end; a reader that leaves only loses its own. A compositor with
# no data-control (weston) is refused with status 4 and no display with 1.
# Skipped (status 77) where sway cannot run.
# Usage: wayland_clipboard.sh [HELPER]   (default: the dev build tree)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

helper=${1:-${TAMBERLO_CLIPBOARD_BIN:-$here/../../build/dev/app/tamberlo-clipboard}}
helper=$(realpath -m "$helper")
[ -x "$helper" ] || fail "no helper at $helper"
sealed_list=${TAMBERLO_SEALED_LIST:-$(dirname "$helper")/../tests/e2e/sealed_list}
[ -x "$sealed_list" ] || fail "no sealed_list at $sealed_list (set TAMBERLO_SEALED_LIST)"

skip() {
  printf 'SKIP: %s\n' "$*"
  exit 77
}
command -v wl-paste >/dev/null || skip "wl-paste is not installed (Debian package wl-clipboard)"
start_sway || skip "$E2E_SWAY_WHY"

# UTF-8 keyword lines, CR LF between them, the last without; over 4 MiB.
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "caf\303\251 h\303\264tel %d\r\n", i;
             printf "caf\303\251 last" }' >"$E2E_TMP/list"
iconv -f UTF-8 -t LATIN1 "$E2E_TMP/list" >"$E2E_TMP/list.latin1"
printf 'one\r\ntwo \342\202\254' >"$E2E_TMP/small"
printf 'one\r\ntwo ?' >"$E2E_TMP/small.latin1"

# serve FILE: the helper serving FILE from a sealed memfd, as Tamberlo starts
# it on Wayland; waits for its ready report and sets helper_pid.
serve() {
  rm -f "$E2E_TMP/ready"
  mkfifo "$E2E_TMP/ready"
  "$sealed_list" "$1" -- "$helper" --list-fd 3 --ready-fd 4 --backend wayland \
    4>"$E2E_TMP/ready" 2>"$E2E_TMP/helper.log" &
  helper_pid=$!
  E2E_PIDS+=("$helper_pid")
  local byte=""
  read -r -t 20 -n 1 byte <"$E2E_TMP/ready" || true
  [ "$byte" = 1 ] || fail "the helper did not report ready: $(cat "$E2E_TMP/helper.log")"
  pipes_at_ready=$(helper_pipes)
}

# check_paste FILE WHAT [TYPE]: wl-paste gives exactly the bytes of FILE.
check_paste() {
  local type=()
  [ -z "${3:-}" ] || type=(--type "$3")
  wl_clipboard_text "${type[@]}" >"$E2E_TMP/paste" || fail "$2: wl-paste failed"
  cmp -s "$1" "$E2E_TMP/paste" ||
    fail "$2: $(wc -c <"$E2E_TMP/paste") bytes of $(wc -c <"$1"); $(cmp "$1" "$E2E_TMP/paste" 2>&1)"
}

# A transfer is under way once the helper holds the reader's pipe: its
# descriptors from 3 on hold no other pipe (the ready one is a named FIFO),
# while its standard streams may be pipes. (A count of its descriptors taken
# at the ready report could count the ready one, closed just after.)
# The helper's pipes past the standard three, one "fd:pipe:[inode]" a line.
helper_pipes() {
  local fd link
  for fd in "/proc/$helper_pid/fd/"*; do
    ((${fd##*/} >= 3)) || continue
    link=$(readlink "$fd" 2>/dev/null) || continue
    [[ $link == pipe:* ]] && echo "${fd##*/}:$link"
  done
  return 0
}
# A reader's pipe is one the helper did not have when it reported ready: a
# pipe it was started with (one the test's own parents left open) is none.
transfer_started() {
  local pipe
  while read -r pipe; do
    [ -n "$pipe" ] && ! grep -qxF "$pipe" <<<"$pipes_at_ready" && return 0
  done <<<"$(helper_pipes)"
  return 1
}
nothing_offered() { [ -z "$(wl_clipboard_types)" ]; }
clipboard_is() { [ "$(wl_clipboard_text)" = "$1" ]; }
held_list_whole() {
  cmp -s "$E2E_TMP/list" "$E2E_TMP/held.out" ||
    fail "$1: the held reader got $(wc -c <"$E2E_TMP/held.out") bytes of $(wc -c <"$E2E_TMP/list")"
}

helper_ended_with() {
  local status=0
  wait_until 30 process_gone "$helper_pid" || fail "$2: the helper is still running"
  wait "$helper_pid" || status=$?
  [ "$status" = "$1" ] || fail "$2: the helper ended with $status: $(cat "$E2E_TMP/helper.log")"
}

echo "every type, byte for byte"
serve "$E2E_TMP/small"
[ "$(wl_clipboard_types | tr '\n' ' ')" = "text/plain;charset=utf-8 text/plain UTF8_STRING STRING TEXT " ] ||
  fail "offered: $(wl_clipboard_types | tr '\n' ' ')"
for type in "text/plain;charset=utf-8" text/plain UTF8_STRING; do
  check_paste "$E2E_TMP/small" "$type" "$type"
done
for type in STRING TEXT; do check_paste "$E2E_TMP/small.latin1" "$type" "$type"; done
kill "$helper_pid"
helper_ended_with 0 "SIGTERM with no reader"
# The compositor handles the helper's leaving and a new client's questions in
# whichever order it reads their sockets: the offer goes soon, not at once.
wait_until 10 nothing_offered || fail "the list is still offered after SIGTERM"
note "ok"

echo "a list over 4 MiB, with a reader that reads nothing"
serve "$E2E_TMP/list"
wl_hold_reader
wait_until 20 transfer_started || fail "the held reader's transfer did not start"
check_paste "$E2E_TMP/list" "another reader beside a held one"
check_paste "$E2E_TMP/list.latin1" "STRING beside a held one" STRING
note "ok"

echo "SIGTERM stops the offer but finishes the held transfer"
kill "$helper_pid"
wait_until 10 nothing_offered || fail "still offered after SIGTERM"
process_gone "$helper_pid" && fail "the helper ended with a transfer under way"
wl_release_reader
held_list_whole "after SIGTERM"
helper_ended_with 0 "SIGTERM after the transfer"
note "ok"

echo "a newer copy stays, the held transfer finishes"
serve "$E2E_TMP/list"
wl_hold_reader
wait_until 20 transfer_started || fail "the held reader's transfer did not start"
wl-copy --foreground newer 2>/dev/null &
E2E_PIDS+=($!)
wait_until 10 clipboard_is newer || fail "the newer copy is not on the clipboard"
process_gone "$helper_pid" && fail "the helper ended with a transfer under way"
wl_release_reader
held_list_whole "after a newer copy"
helper_ended_with 0 "a newer copy"
clipboard_is newer || fail "the newer copy went"
note "ok"

echo "a reader that leaves half-way loses only its own"
serve "$E2E_TMP/list"
[ "$(wl_clipboard_text | head -c 9)" = "café hô" ] || fail "the first bytes are wrong"
process_gone "$helper_pid" && fail "the helper ended when a reader left"
check_paste "$E2E_TMP/list" "a reader after one that left"
kill "$helper_pid"
helper_ended_with 0 "SIGTERM after a reader left"
note "ok"

echo "no data-control, no compositor"
status=0
env -u WAYLAND_DISPLAY timeout 30 "$sealed_list" "$E2E_TMP/small" -- "$helper" --list-fd 3 \
  --backend wayland 2>"$E2E_TMP/helper.log" || status=$?
[ "$status" = 1 ] || fail "with no compositor the helper ended with $status"
if command -v weston >/dev/null; then
  weston_runtime="$E2E_TMP/weston-runtime"
  mkdir -m 700 "$weston_runtime"
  XDG_RUNTIME_DIR=$weston_runtime weston --backend=headless-backend.so --socket=tamberlo-weston \
    --idle-time=0 --no-config >"$E2E_TMP/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  if wait_until 30 test -S "$weston_runtime/tamberlo-weston"; then
    status=0
    XDG_RUNTIME_DIR=$weston_runtime WAYLAND_DISPLAY=tamberlo-weston timeout 30 "$sealed_list" "$E2E_TMP/small" -- "$helper" --list-fd 3 \
      --backend wayland 2>"$E2E_TMP/helper.log" || status=$?
    [ "$status" = 4 ] || fail "on weston the helper ended with $status: $(cat "$E2E_TMP/helper.log")"
    grep -q "no data-control" "$E2E_TMP/helper.log" || fail "on weston: $(cat "$E2E_TMP/helper.log")"
    note "weston: refused, status 4"
  else
    note "weston did not start here: its case left out"
  fi
fi
note "ok"
echo "PASS"
