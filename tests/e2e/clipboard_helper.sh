#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# tamberlo-clipboard on its own, on a private Xvfb: serves texts of every size
# exactly (INCR included), offers the text targets, exits when another program
# takes the clipboard or when the X server goes away, and writes nothing to disk.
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

# serve FILE [ARGS...]: starts the helper on FILE and waits for its ready report.
serve() {
  local file=$1
  shift
  local ready="$E2E_TMP/ready"
  rm -f "$ready"
  mkfifo "$ready"
  (cd "$E2E_TMP/cwd" && HOME="$E2E_TMP/cwd" exec "$helper" --ready-fd 3 "$@" <"$file" 3>"$ready") &
  helper_pid=$!
  E2E_PIDS+=("$helper_pid")
  local byte=""
  read -r -t 20 -n 1 byte <"$ready" || true
  [ "$byte" = 1 ] || fail "helper did not report ready for $file"
}

mkdir -p "$E2E_TMP/cwd"

echo "texts of every size come back exactly, whatever the size hint"
one_mib=1048576
# size in bytes, then the --size hint ("" for none)
for row in "0 " "1 1" "4000 " "$one_mib $one_mib" "$((one_mib + 1)) " "$((2 * one_mib)) 7" \
  "$((2 * one_mib)) $((9 * one_mib))" "$((50 * one_mib)) $((50 * one_mib))"; do
  read -r size hint <<<"$row"
  make_text "$E2E_TMP/text" "$size"
  serve "$E2E_TMP/text" ${hint:+--size "$hint"}
  clipboard_equals "$E2E_TMP/text" || fail "$size bytes (hint ${hint:-none}): clipboard differs"
  xclip -selection clipboard -o -t 'text/plain;charset=utf-8' >"$E2E_TMP/typed.out"
  cmp -s "$E2E_TMP/text" "$E2E_TMP/typed.out" || fail "$size bytes: text/plain;charset=utf-8 differs"
  note "$size bytes (hint ${hint:-none}) ok"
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
for args in "--bogus" "--ready-fd" "--ready-fd x" "--ready-fd -1" "--size -5" \
  "--size 99999999999999999999" "--ready-fd 3 --size"; do
  status=0
  # shellcheck disable=SC2086 # the row is a list of words
  "$helper" $args </dev/null 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "arguments '$args' gave status $status"
done
status=0
env -u DISPLAY "$helper" </dev/null 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "no display gave status $status"
note "ok"

echo "the X server goes away: the helper ends"
kill "$E2E_XVFB_PID"
wait_until 10 process_gone "$helper_pid" || fail "helper outlived the X server"
note "ok"

echo "PASS"
