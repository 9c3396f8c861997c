#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# A 60 MB list through the real dialog: 32 keywords, USA Cities, all typos and
# quoted. It must reach the clipboard exactly, and stay there after Esc ends
# Tamberlo, with no clipboard manager running, until another program takes
# the clipboard.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries
start_xvfb

expected="$E2E_TMP/expected"
expected_list "$expected" --keywords "$here/data/keywords-32.txt" \
  --affix "$here/data/usa-cities.txt" --all-typos --quoted
size=$(wc -c <"$expected")
((size > 50 * 1024 * 1024)) || fail "the expected list has only $size bytes"

helper_window() { xdotool search --name '^tamberlo-clipboard$' >/dev/null 2>&1; }

start_tamberlo
replace_editor_text "$(cat "$here/data/keywords-32.txt")"
press "$FOCUS_USA_CITIES"
press "$FOCUS_QUOTED"
press "$FOCUS_ALL_TYPOS"
press "$FOCUS_CREATE_LIST"
wait_box "success after Create List" 180
answer Return
check_clipboard "$expected" "the clipboard is not tamberlo-cli's $size-byte list"
note "on the clipboard while Tamberlo runs: $size bytes"

end_tamberlo
helper_window || fail "no tamberlo-clipboard took over the clipboard"
check_clipboard "$expected" "the list left the clipboard with Tamberlo"
note "still there after Tamberlo ended"

clipboard_set "something else"
wait_until 10 bash -c '! xdotool search --name "^tamberlo-clipboard\$" >/dev/null 2>&1' ||
  fail "tamberlo-clipboard stayed after another program took the clipboard"
[ "$(clipboard_text)" = "something else" ] || fail "the other program's text is not on the clipboard"
note "the helper left when another program took the clipboard"

echo "PASS"
