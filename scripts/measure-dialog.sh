#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR/../tests/e2e
# Figures for the real dialog on a private Xvfb, max-all-typos scenario of the
# benchmark inputs (99 keywords, USA Cities, all typos, quoted, bracketed),
# over a number of rounds, each printed, then the median and range of each:
# Create List from the key press to the success box against tamberlo-cli
# writing the same list to /dev/null; the dialog's peak memory above its idle
# size and the helper's peak, as multiples of the list; xclip reading the whole
# list from tamberlo-clipboard while Tamberlo runs and after it ended.
# Usage: scripts/measure-dialog.sh [ROUNDS]   (default 3)
#   TAMBERLO_BIN, TAMBERLO_CLI_BIN: default the release build tree
#   TAMBERLO_BENCH_DIR: default bench/data
repo=$(cd "$(dirname "$0")/.." && pwd)
TAMBERLO_BIN=${TAMBERLO_BIN:-$repo/build/release/app/tamberlo}
TAMBERLO_CLI_BIN=${TAMBERLO_CLI_BIN:-$repo/build/release/cli/tamberlo-cli}
bench=${TAMBERLO_BENCH_DIR:-$repo/bench/data}
rounds=${1:-3}
source "$repo/tests/e2e/lib.sh"
source "$repo/tests/e2e/dialog_lib.sh"
check_binaries
[ -r "$bench/keywords.txt" ] || fail "no benchmark inputs in $bench (set TAMBERLO_BENCH_DIR)"
[[ $rounds =~ ^[1-9][0-9]*$ ]] || fail "usage: measure-dialog.sh [ROUNDS]"
start_xvfb

now() { date +%s%N; }
ms_since() { echo $((($(now) - $1) / 1000000)); }
kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
helper_pid() { xdotool search --name '^tamberlo-clipboard$' getwindowpid 2>/dev/null | head -n 1; }
helper_gone() { [ -z "$(helper_pid)" ]; }
cli_args=(--keywords "$bench/keywords.txt" --affix "$bench/affixes-cities.txt" --all-typos
  --quoted --bracketed)

expected="$E2E_TMP/expected"
expected_list "$expected" "${cli_args[@]}"
size=$(wc -c <"$expected")
list_kb=$((size / 1024))
# times KB: KB as a multiple of the list, to two places.
times() { awk -v a="$1" -v b="$list_kb" 'BEGIN { printf "%.2f", a / b }'; }
echo "Tamberlo dialog figures ($TAMBERLO_BIN), list of $size bytes, $rounds rounds"

declare -A figures
record() { figures[$1]+="$2 "; }

for ((round = 1; round <= rounds; round++)); do
  t0=$(now)
  "$TAMBERLO_CLI_BIN" "${cli_args[@]}" >/dev/null
  cli_ms=$(ms_since "$t0")

  start_tamberlo
  idle_kb=$(kb "$TAMBERLO_PID" VmRSS)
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
  answer Return
  dialog_peak_kb=$(($(kb "$TAMBERLO_PID" VmHWM) - idle_kb))
  dialog_after_kb=$(($(kb "$TAMBERLO_PID" VmRSS) - idle_kb))
  helper=$(helper_pid)
  [ -n "$helper" ] || fail "no tamberlo-clipboard serves the list"
  t0=$(now)
  clipboard_text >"$E2E_TMP/clipboard.out"
  read_running_ms=$(ms_since "$t0")
  cmp -s "$expected" "$E2E_TMP/clipboard.out" || fail "the clipboard is not tamberlo-cli's list"
  xclip -selection clipboard -o -t STRING >/dev/null
  end_tamberlo
  t0=$(now)
  clipboard_text >"$E2E_TMP/clipboard.out"
  read_after_ms=$(ms_since "$t0")
  cmp -s "$expected" "$E2E_TMP/clipboard.out" || fail "the list after Tamberlo ended differs"
  helper_peak_kb=$(kb "$helper" VmHWM)
  helper_private_kb=$(kb "$helper" RssAnon)
  clipboard_set "done"
  wait_until 10 helper_gone || fail "tamberlo-clipboard stayed after another program copied"

  ratio=$(awk -v a="$create_ms" -v b="$cli_ms" 'BEGIN { printf "%.2f", a / b }')
  echo "round $round: tamberlo-cli $cli_ms ms, Create List $create_ms ms ($ratio x);" \
    "dialog peak +$dialog_peak_kb kB ($(times "$dialog_peak_kb") x the list), +$dialog_after_kb kB after;" \
    "helper peak $helper_peak_kb kB ($(times "$helper_peak_kb") x), private $helper_private_kb kB;" \
    "xclip reads it in $read_running_ms ms, $read_after_ms ms after Tamberlo ended"
  record cli "$cli_ms"
  record create "$create_ms"
  record ratio "$ratio"
  record dialog "$(times "$dialog_peak_kb")"
  record helper "$(times "$helper_peak_kb")"
  record read "$read_after_ms"
done

# summary NAME WHAT UNIT: the median and the range of a recorded figure.
summary() {
  # shellcheck disable=SC2086 # the figures are a list of words
  printf '%s\n' ${figures[$1]} | sort -g | awk -v what="$2" -v unit="$3" '
    { v[NR] = $1 }
    END {
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s: median %s%s, range %s-%s%s\n", what, median, unit, v[1], v[NR], unit
    }'
}
echo "over $rounds rounds:"
summary cli "tamberlo-cli, the list to /dev/null" " ms"
summary create "Create List, key press to success box" " ms"
summary ratio "Create List against tamberlo-cli" " x"
summary dialog "the dialog's peak above its idle size, against the list" " x"
summary helper "tamberlo-clipboard's peak (the list's pages), against the list" " x"
summary read "xclip reading the list after Tamberlo ended" " ms"
