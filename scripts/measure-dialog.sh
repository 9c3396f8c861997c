#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR/../tests/e2e
# Figures for the real dialog on a private Xvfb, max-all-typos scenario of the
# benchmark inputs (99 keywords, USA Cities, all typos, quoted,
# bracketed): start-up to the first paint, Create List from the key press to
# the success box against tamberlo-cli writing the same list to /dev/null, peak
# memory after one and after two Create Lists and after a STRING paste against
# the list's size, xclip reading the whole list (from Tamberlo, then from
# tamberlo-clipboard after Tamberlo ended), the hand-off, and the helper's
# memory while it serves STRING.
# Usage: scripts/measure-dialog.sh
#   TAMBERLO_BIN, TAMBERLO_CLI_BIN: default the release build tree
#   TAMBERLO_BENCH_DIR: default bench/data
repo=$(cd "$(dirname "$0")/.." && pwd)
TAMBERLO_BIN=${TAMBERLO_BIN:-$repo/build/release/app/tamberlo}
TAMBERLO_CLI_BIN=${TAMBERLO_CLI_BIN:-$repo/build/release/cli/tamberlo-cli}
bench=${TAMBERLO_BENCH_DIR:-$repo/bench/data}
source "$repo/tests/e2e/lib.sh"
source "$repo/tests/e2e/dialog_lib.sh"
check_binaries
[ -r "$bench/keywords.txt" ] || fail "no benchmark inputs in $bench (set TAMBERLO_BENCH_DIR)"
start_xvfb

now() { date +%s%N; }
ms_since() { echo $((($(now) - $1) / 1000000)); }
command -v /usr/bin/time >/dev/null || fail "/usr/bin/time is missing (Debian package time)"
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# The root is black (-br); once painted, most of the window is its white background.
painted() {
  main_window_shown || return 1
  import -window "$MAIN_WID" "ppm:$E2E_TMP/first.ppm" 2>/dev/null || return 1
  local total white
  total=$(wc -c <"$E2E_TMP/first.ppm")
  white=$(tr -cd '\377' <"$E2E_TMP/first.ppm" | wc -c)
  ((white * 2 > total))
}

expected="$E2E_TMP/expected"
expected_list "$expected" --keywords "$bench/keywords.txt" --affix "$bench/affixes-cities.txt" \
  --all-typos --quoted --bracketed
size=$(wc -c <"$expected")

echo "Tamberlo dialog figures ($TAMBERLO_BIN), list of $size bytes"
list_kb=$((size / 1024))
# ratio KB: KB against the list's size, to two places.
ratio() { awk -v a="$1" -v b="$list_kb" 'BEGIN { printf "%.2f", a / b }'; }

t0=$(now)
"$TAMBERLO_CLI_BIN" --keywords "$bench/keywords.txt" --affix "$bench/affixes-cities.txt" \
  --all-typos --quoted --bracketed >/dev/null
cli_ms=$(ms_since "$t0")
echo "tamberlo-cli, the same list to /dev/null: $cli_ms ms"

# /usr/bin/time gives the peak over the whole life, the hand-off at exit included.
t0=$(now)
/usr/bin/time -f %M -o "$E2E_TMP/tamberlo.peak" "$TAMBERLO_BIN" >"$E2E_TMP/tamberlo.log" 2>&1 &
TAMBERLO_PID=$!
E2E_PIDS+=("$TAMBERLO_PID")
wait_until 30 main_window_shown || fail "no window"
mapped_ms=$(ms_since "$t0")
wait_until 30 painted || fail "the window was never painted"
painted_ms=$(ms_since "$t0")
wait_until 10 focused_is "$MAIN_WID" || fail "no focus"
FOCUS=$FOCUS_CREATE_LIST
tamberlo_pid=$(pgrep -P "$TAMBERLO_PID" | head -n 1 || true)
[ -n "$tamberlo_pid" ] || fail "no tamberlo process under /usr/bin/time"
echo "start-up: window mapped after $mapped_ms ms, first paint seen after $painted_ms ms"
echo "peak memory at start: $(peak_kb "$tamberlo_pid") kB"

replace_editor_text "$(cat "$bench/keywords.txt")"
press "$FOCUS_USA_CITIES"
press "$FOCUS_QUOTED"
press "$FOCUS_BRACKETED"
press "$FOCUS_ALL_TYPOS"
focus_on "$FOCUS_CREATE_LIST"
t0=$(now)
key space
wait_box "success after Create List" 300
create_ms=$(ms_since "$t0")
echo "Create List: $create_ms ms from the key press to the success box" \
  "($(awk -v a="$create_ms" -v b="$cli_ms" 'BEGIN { printf "%.2f", a / b }') x tamberlo-cli)"
answer Return
peak=$(peak_kb "$tamberlo_pid")
echo "peak memory of tamberlo after one Create List: $peak kB ($(ratio "$peak") x the list)"
key space
wait_box "success after the second Create List" 300
answer Return
peak=$(peak_kb "$tamberlo_pid")
echo "peak memory of tamberlo after two Create Lists: $peak kB ($(ratio "$peak") x the list)"
xclip -selection clipboard -o -t STRING >/dev/null
peak=$(peak_kb "$tamberlo_pid")
echo "peak memory of tamberlo after a STRING paste: $peak kB ($(ratio "$peak") x the list)"

t0=$(now)
clipboard_text >"$E2E_TMP/clipboard.out"
echo "xclip reads the list from tamberlo: $(ms_since "$t0") ms"
cmp -s "$expected" "$E2E_TMP/clipboard.out" || fail "the clipboard is not tamberlo-cli's list"

t0=$(now)
key Escape
wait_until 60 process_gone "$TAMBERLO_PID" || fail "Tamberlo did not end"
echo "Esc to the end of tamberlo, hand-off included: $(ms_since "$t0") ms"
echo "peak memory of tamberlo over its life: $(cat "$E2E_TMP/tamberlo.peak") kB"
helper_pid=$(xdotool search --name '^tamberlo-clipboard$' getwindowpid 2>/dev/null | head -n 1 || true)
[ -n "$helper_pid" ] || fail "no tamberlo-clipboard"
t0=$(now)
clipboard_text >"$E2E_TMP/clipboard.out"
echo "xclip reads the list from tamberlo-clipboard: $(ms_since "$t0") ms"
cmp -s "$expected" "$E2E_TMP/clipboard.out" || fail "the helper's list differs"
peak=$(peak_kb "$helper_pid")
echo "peak memory of tamberlo-clipboard: $peak kB ($(ratio "$peak") x the list)"
xclip -selection clipboard -o -t STRING >/dev/null
peak=$(peak_kb "$helper_pid")
echo "peak memory of tamberlo-clipboard after a STRING paste: $peak kB ($(ratio "$peak") x the list)"
clipboard_set "done"
