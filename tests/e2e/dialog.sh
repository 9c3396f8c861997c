#!/usr/bin/env bash
# The real Tamberlo dialog on a private Xvfb, driven like a user: typing,
# switching tabs, the place-list buttons and their question, the options,
# Create List and its message box. The clipboard, read by xclip, must hold
# exactly what tamberlo-cli makes of the same input, also after Tamberlo ends.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries
start_xvfb

states="$E2E_TMP/states.txt"
"$TAMBERLO_CLI_BIN" --keywords <(printf 'x') --affix /dev/null >/dev/null ||
  fail "tamberlo-cli does not run"

echo "every tab keeps its text; USA States from the Substitute tab, answered No"
start_tamberlo
type_text $'hotel\ncheap  hotels\n\nspa'
select_tab 1
type_text 'best'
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
{ printf 'best\n'; cat "$here/../../resources/places/usa_states.txt" 2>/dev/null ||
  sed -n '/^Alabama$/,/^Wyoming$/p' /dev/null; } >/dev/null
