#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# tamberlo-clipboard on its own, on a private Xvfb: serves only a list handed
# over as a sealed memfd, never over a copy newer than the moment it was asked
# for, serves lists of every size exactly (INCR included), offers the text
# targets, answers MULTIPLE one chunk at a time per reader and drops stalled
# readers, exits when another program takes the clipboard or when the X
# server goes away, and writes nothing to disk.
# Usage: clipboard_helper.sh [HELPER]   (default: $TAMBERLO_CLIPBOARD_BIN or the build tree)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

helper=${1:-${TAMBERLO_CLIPBOARD_BIN:-$here/../../build/dev/app/tamberlo-clipboard}}
helper=$(realpath -m "$helper")
[ -x "$helper" ] || fail "no helper at $helper"

start_xvfb

# make_text FILE BYTES: UTF-8 keyword lines with CR LF between them, cut to BYTES.
awk 'BEGIN { for (i = 0; i < 3000000; i++) printf "caf\303\251 h\303\264tel %d\r\n", i }' \
  >"$E2E_TMP/master"
make_text() { head -c "$2" "$E2E_TMP/master" >"$1"; }

sealed_list=${TAMBERLO_SEALED_LIST:-$(dirname "$helper")/../tests/e2e/sealed_list}
[ -x "$sealed_list" ] || fail "no sealed_list at $sealed_list (set TAMBERLO_SEALED_LIST)"

# start_helper FILE [unsealed] [ARGS...]: the helper serving FILE from a memfd
# (sealed unless asked), reporting on $E2E_TMP/ready; sets helper_pid.
start_helper() {
  local file=$1 seal=()
  shift
  if [ "${1:-}" = unsealed ]; then
    seal=(unsealed)
    shift
  fi
  rm -f "$E2E_TMP/ready"
  mkfifo "$E2E_TMP/ready"
  (cd "$E2E_TMP/cwd" && HOME="$E2E_TMP/cwd" exec "$sealed_list" "$file" "${seal[@]}" -- \
    "$helper" --list-fd 3 --ready-fd 4 "$@" 4>"$E2E_TMP/ready") &
  helper_pid=$!
  E2E_PIDS+=("$helper_pid")
}
# ready_report: what the helper said on its ready pipe ("" for nothing).
ready_report() {
  local byte=""
  read -r -t 20 -n 1 byte <"$E2E_TMP/ready" || true
  printf '%s' "$byte"
}

# serve FILE [ARGS...]: starts the helper on FILE and waits for its ready report.
serve() {
  start_helper "$@"
  [ "$(ready_report)" = 1 ] || fail "helper did not report ready for $1"
}

# The clipboard holds "before" from xclip; a helper that must not serve exits
# with STATUS without reporting ready, and "before" stays.
expect_refused() {
  local what=$1 expected_status=$2 status=0
  [ -z "$(ready_report)" ] || fail "$what: the helper reported ready"
  wait "$helper_pid" || status=$?
  [ "$status" = "$expected_status" ] || fail "$what: the helper ended with status $status"
  [ "$(clipboard_text)" = before ] || fail "$what: the clipboard holds '$(clipboard_text)'"
}

mkdir -p "$E2E_TMP/cwd"

echo "only a sealed list is served"
printf 'line one\r\nline two\r\nline three' >"$E2E_TMP/text"
clipboard_set before
start_helper "$E2E_TMP/text" unsealed
expect_refused "a memfd still open for writing" 1
rm -f "$E2E_TMP/ready"
mkfifo "$E2E_TMP/ready"
"$helper" --list-fd 3 --ready-fd 4 3<"$E2E_TMP/text" 4>"$E2E_TMP/ready" &
helper_pid=$!
expect_refused "a plain file" 1
serve "$E2E_TMP/text"
clipboard_equals "$E2E_TMP/text" || fail "the whole text is not served"
note "ok"

echo "a copy newer than the moment the list was asked for stays"
clipboard_set before
start_helper "$E2E_TMP/text" --timestamp 1
expect_refused "a newer copy" 3
note "ok"

echo "texts of every size come back exactly"
one_mib=1048576
for size in 0 1 4000 "$one_mib" $((one_mib + 1)) $((2 * one_mib)) $((50 * one_mib)); do
  make_text "$E2E_TMP/text" "$size"
  serve "$E2E_TMP/text"
  clipboard_equals "$E2E_TMP/text" || fail "$size bytes: clipboard differs"
  xclip -selection clipboard -o -t 'text/plain;charset=utf-8' >"$E2E_TMP/typed.out"
  cmp -s "$E2E_TMP/text" "$E2E_TMP/typed.out" || fail "$size bytes: text/plain;charset=utf-8 differs"
  note "$size bytes ok"
  clipboard_set "next"
  wait_until 10 process_gone "$helper_pid" || fail "$size bytes: helper still running after losing the clipboard"
done

echo "two readers at once of a 50 MB text"
make_text "$E2E_TMP/text" $((50 * one_mib))
serve "$E2E_TMP/text"
start=$(date +%s.%N)
clipboard_text >"$E2E_TMP/a.out" &
reader_a=$!
clipboard_text >"$E2E_TMP/b.out"
wait "$reader_a"
end=$(date +%s.%N)
cmp -s "$E2E_TMP/text" "$E2E_TMP/a.out" || fail "first concurrent reader got other bytes"
cmp -s "$E2E_TMP/text" "$E2E_TMP/b.out" || fail "second concurrent reader got other bytes"
note "both exact, $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') s"
clipboard_set "next"
wait_until 10 process_gone "$helper_pid" || fail "helper still running after losing the clipboard"

echo "STRING of a text larger than one request: Latin-1, chunk by chunk, exactly"
make_text "$E2E_TMP/text" $((3 * one_mib + 5))
serve "$E2E_TMP/text"
iconv -f UTF-8 -t LATIN1 "$E2E_TMP/text" >"$E2E_TMP/latin1" 2>/dev/null ||
  fail "iconv could not make the Latin-1 text"
xclip -selection clipboard -o -t STRING >"$E2E_TMP/string.out"
cmp -s "$E2E_TMP/latin1" "$E2E_TMP/string.out" || fail "STRING over INCR is not the Latin-1 text"
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$helper_pid/status")
note "ok, helper peak $peak kB for a $(($(wc -c <"$E2E_TMP/text") / 1024)) kB text"
clipboard_set "next"
wait_until 10 process_gone "$helper_pid" || fail "helper still running after losing the clipboard"

echo "MULTIPLE with 20,000 pairs of a text larger than one request"
multiple_request=${TAMBERLO_MULTIPLE_REQUEST:-$(dirname "$helper")/../tests/e2e/multiple_request}
if [ -x "$multiple_request" ]; then
  serve "$E2E_TMP/text"
  answer=$("$multiple_request" 20000) || fail "MULTIPLE was not answered pair by pair"
  note "$answer"
  clipboard_equals "$E2E_TMP/text" || fail "after MULTIPLE another reader got other bytes"
  clipboard_set "next"
  wait_until 60 process_gone "$helper_pid" || fail "helper still running after losing the clipboard"
else
  note "skipped: no multiple_request at $multiple_request"
fi

echo "MULTIPLE of 1,000 pairs read at once: the X server holds one chunk of them at a time"
if [ -x "$multiple_request" ]; then
  make_text "$E2E_TMP/pairs-text" $((one_mib + one_mib / 2))
  serve "$E2E_TMP/pairs-text"
  xvfb_kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$E2E_XVFB_PID/status"; }
  before_kb=$(xvfb_kb VmHWM)
  answer=$("$multiple_request" 1000 read "$(wc -c <"$E2E_TMP/pairs-text")") ||
    fail "the 1,000 pairs did not come back whole"
  after_kb=$(xvfb_kb VmHWM)
  note "$(tail -n 1 <<<"$answer"); Xvfb peak $before_kb kB before, $after_kb kB after"
  # Each pair at once would be 1,000 chunks of 1 MiB in the server.
  ((after_kb - before_kb <= 10 * 1024)) || fail "Xvfb grew by $((after_kb - before_kb)) kB"
  clipboard_set "next"
  wait_until 10 process_gone "$helper_pid" || fail "helper still running after losing the clipboard"
else
  note "skipped: no multiple_request at $multiple_request"
fi

echo "a reader that stalls an INCR transfer is dropped after the deadline"
if [ -x "$multiple_request" ]; then
  serve "$E2E_TMP/text" --stall-timeout-ms 500
  # It takes the INCR start of one pair and then no chunk, staying connected.
  start_reader "$E2E_TMP/stalled.out" "$multiple_request" 1 hold
  holding() { grep -qx holding "$1"; }
  wait_until 10 holding "$E2E_TMP/stalled.out" || fail "the stalling reader did not get its INCR start"
  clipboard_set "next"
  wait_until 10 process_gone "$helper_pid" || fail "a stalled reader kept the helper alive"
  stop_reader "$reader_pid" "$E2E_TMP/stalled.out" "the stalling reader"
  note "ok"
  echo "MULTIPLE pairs without a property are refused and leave no transfer behind"
  serve "$E2E_TMP/text"
  start_reader "$E2E_TMP/unnamed.out" "$multiple_request" 3 unnamed
  wait_until 10 holding "$E2E_TMP/unnamed.out" ||
    fail "the pairs without a property were not refused: $(cat "$E2E_TMP/unnamed.out")"
  clipboard_set "next"
  wait_until 10 process_gone "$helper_pid" || fail "a pair without a property kept the helper alive"
  stop_reader "$reader_pid" "$E2E_TMP/unnamed.out" "the reader of pairs without a property"
  note "ok"
  echo "a reader gone before its INCR transfer starts does not keep the helper alive"
  serve "$E2E_TMP/text"
  "$multiple_request" 1 vanish
  clipboard_equals "$E2E_TMP/text" || fail "after a vanished reader another reader got other bytes"
  clipboard_set "next"
  wait_until 10 process_gone "$helper_pid" || fail "a vanished reader kept the helper alive"
  note "ok"
else
  note "skipped: no multiple_request at $multiple_request"
fi

echo "targets: the text ones, and STRING as Latin-1"
printf 'caf\303\251\r\n\342\202\254 price' >"$E2E_TMP/text"
serve "$E2E_TMP/text"
targets=$(clipboard_targets)
for target in TARGETS TIMESTAMP UTF8_STRING 'text/plain;charset=utf-8' text/plain STRING TEXT; do
  grep -qxF "$target" <<<"$targets" || fail "target $target not offered"
done
printf 'caf\351\r\n? price' >"$E2E_TMP/latin1"
xclip -selection clipboard -o -t STRING >"$E2E_TMP/string.out"
cmp -s "$E2E_TMP/latin1" "$E2E_TMP/string.out" || fail "STRING is not the Latin-1 text"
if xclip -selection clipboard -o -t image/png >/dev/null 2>&1; then
  fail "a target that is not offered was served"
fi
clipboard_equals "$E2E_TMP/text" || fail "refusing a target disturbed the text"
note "ok"

echo "nothing written to disk"
[ -z "$(ls -A "$E2E_TMP/cwd")" ] || fail "helper left files: $(ls -A "$E2E_TMP/cwd")"
note "ok"

echo "a broken command line or no display: non-zero at once"
for args in "--bogus" "--list-fd" "--list-fd x" "--list-fd -1" "--list-fd 99999999999999999999" \
  "--ready-fd 4" "--list-fd 3 --ready-fd" "--list-fd 3 --timestamp" "--timestamp 5"; do
  status=0
  # shellcheck disable=SC2086 # the row is a list of words
  "$helper" $args </dev/null 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "arguments '$args' gave status $status"
done
status=0
env -u DISPLAY "$sealed_list" /dev/null -- "$helper" --list-fd 3 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "no display gave status $status"
note "ok"

echo "the X server goes away: the helper ends"
kill "$E2E_XVFB_PID"
wait_until 10 process_gone "$helper_pid" || fail "helper outlived the X server"
note "ok"

echo "PASS"
