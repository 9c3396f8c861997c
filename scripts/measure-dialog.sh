#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR/../tests/e2e
# Figures for the real dialog on a private Xvfb, max-all-typos scenario of the
# benchmark inputs (99 keywords, USA Cities, all typos, quoted, bracketed),
# over a number of rounds, each printed, then the median and range of each:
# Create List from the key press to the success box against tamberlo-cli
# writing the same list to /dev/null (and the CLI run again at once, on the
# memory its first run just gave back); a second Create List, which first ends
# the helper of the first and frees its list; the dialog's peak memory above
# its idle size and the helper's peak, as multiples of the list; xclip
# reading the whole list from tamberlo-clipboard while Tamberlo runs and
# after it ended.
# Both sides are timed whole and alike: tamberlo-cli from its start to its
# exit, Create List by timed_key from the key press to the mapping of the
# message box (no program start or polling in either figure); they run
# back to back, the CLI first in odd rounds and second in even ones, so that
# each finds memory as the other does.
# Usage: scripts/measure-dialog.sh [ROUNDS]   (default 3)
#   TAMBERLO_BIN, TAMBERLO_CLI_BIN, TAMBERLO_TIMED_KEY, TAMBERLO_CLIPBOARD_OWNER:
#     default the release
#     build tree
#   TAMBERLO_BENCH_DIR: default bench/data
repo=$(cd "$(dirname "$0")/.." && pwd)
TAMBERLO_BIN=${TAMBERLO_BIN:-$repo/build/release/app/tamberlo}
TAMBERLO_CLI_BIN=${TAMBERLO_CLI_BIN:-$repo/build/release/cli/tamberlo-cli}
timed_key=${TAMBERLO_TIMED_KEY:-$repo/build/release/tests/e2e/timed_key}
export TAMBERLO_CLIPBOARD_OWNER=${TAMBERLO_CLIPBOARD_OWNER:-$repo/build/release/tests/e2e/clipboard_owner}
bench=${TAMBERLO_BENCH_DIR:-$repo/bench/data}
rounds=${1:-3}
source "$repo/tests/e2e/lib.sh"
source "$repo/tests/e2e/dialog_lib.sh"
check_binaries
[ -x "$timed_key" ] || fail "no timed_key at $timed_key (libxcb-xtest0-dev; set TAMBERLO_TIMED_KEY)"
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

# The CLI's time from its start to its exit, in ms (bash's own clock: no
# program is started to read it).
cli_run_ms() {
  local start=$EPOCHREALTIME
  "$TAMBERLO_CLI_BIN" "${cli_args[@]}" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (b - a) * 1000 }'
}
time_cli() {
  cli_ms=$(cli_run_ms)
  cli_again_ms=$(cli_run_ms)
}
# Presses Create List (which has the focus) and waits for the success box;
# created_ms is the time in between.
time_create_list() {
  created_ms=$("$timed_key" 300) || fail "no message box after Create List"
  wait_box "success after Create List" 30
}

for ((round = 1; round <= rounds; round++)); do
  start_tamberlo
  idle_kb=$(kb "$TAMBERLO_PID" VmRSS)
  replace_editor_text "$(cat "$bench/keywords.txt")"
  press "$FOCUS_USA_CITIES"
  press "$FOCUS_QUOTED"
  press "$FOCUS_BRACKETED"
  press "$FOCUS_ALL_TYPOS"
  focus_on "$FOCUS_CREATE_LIST"
  if ((round % 2 == 1)); then time_cli; fi
  time_create_list
  create_ms=$created_ms
  answer Return
  if ((round % 2 == 0)); then time_cli; fi
  dialog_peak_kb=$(($(kb "$TAMBERLO_PID" VmHWM) - idle_kb))
  dialog_after_kb=$(($(kb "$TAMBERLO_PID" VmRSS) - idle_kb))
  time_create_list
  again_ms=$created_ms
  answer Return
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
  ratio_again=$(awk -v a="$create_ms" -v b="$cli_again_ms" 'BEGIN { printf "%.2f", a / b }')
  echo "round $round: tamberlo-cli $cli_ms ms ($cli_again_ms ms at once again)," \
    "Create List $create_ms ms ($ratio x, $ratio_again x)," \
    "again $again_ms ms;" \
    "dialog peak +$dialog_peak_kb kB ($(times "$dialog_peak_kb") x the list), +$dialog_after_kb kB after;" \
    "helper peak $helper_peak_kb kB ($(times "$helper_peak_kb") x), private $helper_private_kb kB;" \
    "xclip reads it in $read_running_ms ms, $read_after_ms ms after Tamberlo ended"
  record cli "$cli_ms"
  record create "$create_ms"
  record ratio "$ratio"
  record cli_again "$cli_again_ms"
  record ratio_again "$ratio_again"
  record again "$again_ms"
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
summary cli_again "tamberlo-cli run again at once" " ms"
summary ratio_again "Create List against tamberlo-cli run again at once" " x"
summary again "Create List again (the first list freed first)" " ms"
summary dialog "the dialog's peak above its idle size, against the list" " x"
summary helper "tamberlo-clipboard's peak (the list's pages), against the list" " x"
summary read "xclip reading the list after Tamberlo ended" " ms"
