#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The real Tamberlo dialog on a private Xvfb, driven like a user: typing,
# switching tabs, the place-list buttons and their question, the options,
# Create List and its message boxes. The clipboard, read by xclip from
# another process, must hold exactly what tamberlo-cli makes of the same
# input, and still hold it after Tamberlo ends.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries
start_xvfb

data="$here/data"
expected="$E2E_TMP/expected"

echo "tabs keep their texts; USA States from the Substitute tab, answered No"
start_tamberlo
focus_on "$FOCUS_EDITOR"
type_text $'hotel\ncheap  hotels\n\nspa'
select_tab 1
type_text $'best\n\n'
select_tab 2
type_text $'hotel=motel\ncheap=budget'
press "$FOCUS_USA_STATES"
wait_box "the question of USA States over a filled Prefix/Append tab"
answer n
press "$FOCUS_QUOTED"
press "$FOCUS_CREATE_LIST"
wait_box "success after Create List"
answer Return
printf 'hotel\ncheap  hotels\n\nspa' >"$E2E_TMP/keywords"
{ printf 'best\n'; cat "$data/usa-states.txt"; } >"$E2E_TMP/affix"
printf 'hotel=motel\ncheap=budget' >"$E2E_TMP/substitutions"
expected_list "$expected" --keywords "$E2E_TMP/keywords" --affix "$E2E_TMP/affix" \
  --substitutions "$E2E_TMP/substitutions" --quoted
check_clipboard "$expected" "the clipboard is not tamberlo-cli's list"
end_tamberlo
check_clipboard "$expected" "the list left the clipboard with Tamberlo"
note "ok ($(wc -c <"$expected") bytes)"

echo "a stopped build leaves the clipboard; Cancel and Yes at the question; mode and brackets"
start_tamberlo
replace_editor_text "$(seq 121)"
clipboard_set "previous clipboard"
printf 'previous clipboard' >"$E2E_TMP/previous"
press "$FOCUS_CREATE_LIST"
wait_box "the error for 121 keywords"
answer Return
check_clipboard "$E2E_TMP/previous" "a stopped build changed the clipboard"
keywords=$'caf\u00e9\u00a0bar\r\n  h\u00f4tel \u00a0\r\n\r\n'
replace_editor_text "$keywords"
press "$FOCUS_USA_CITIES"
press "$FOCUS_USA_CITIES"
wait_box "the question of USA Cities over the cities"
answer Escape
press "$FOCUS_USA_STATES"
wait_box "the question of USA States over the cities"
answer Return
focus_on "$FOCUS_MODE"
key Up
press "$FOCUS_BRACKETED"
press "$FOCUS_CREATE_LIST"
wait_box "success after Create List"
answer Return
printf '%s' "$keywords" >"$E2E_TMP/keywords"
expected_list "$expected" --keywords "$E2E_TMP/keywords" --affix "$data/usa-states.txt" \
  --mode append --bracketed
check_clipboard "$expected" "the clipboard is not tamberlo-cli's list"
end_tamberlo
check_clipboard "$expected" "the list left the clipboard with Tamberlo"
note "ok ($(wc -c <"$expected") bytes)"

echo "keys: Alt+letters type nothing; Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+Page Down/Up switch tabs"
start_tamberlo
focus_on "$FOCUS_EDITOR"
type_text "hotel"
key alt+c alt+u alt+a alt+p
# A tab's text is loaded with the caret at its start; type at the end.
key ctrl+Tab
type_text "cheap"
key ctrl+shift+Tab ctrl+End
type_text "s"
key ctrl+Next ctrl+Next
type_text "hotel=inn"
key ctrl+Prior ctrl+End
type_text " deals"
press "$FOCUS_CREATE_LIST"
wait_box "success after Create List"
answer Return
printf 'hotels' >"$E2E_TMP/keywords"
printf 'cheap deals' >"$E2E_TMP/affix"
printf 'hotel=inn' >"$E2E_TMP/substitutions"
expected_list "$expected" --keywords "$E2E_TMP/keywords" --affix "$E2E_TMP/affix" \
  --substitutions "$E2E_TMP/substitutions"
check_clipboard "$expected" "the clipboard is not tamberlo-cli's list of what the keys typed"
end_tamberlo
note "ok"

echo "a stopped build, then Esc: the earlier clipboard stays"
clipboard_set "previous clipboard"
start_tamberlo
press "$FOCUS_CREATE_LIST"
wait_box "the error for no keywords"
answer Return
end_tamberlo
check_clipboard "$E2E_TMP/previous" "the clipboard changed"
note "ok"

echo "PASS"
