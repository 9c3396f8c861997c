#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Smoke test of an installed or built Tamberlo on a private Xvfb: type
# keywords, tick "Add common typos and misspellings", Create List, and check
# that the clipboard holds exactly tamberlo-cli's --common-typos list (with
# the data file beside that binary), also after Tamberlo ends.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree),
# e.g. TAMBERLO_BIN=/usr/bin/tamberlo TAMBERLO_CLI_BIN=/usr/bin/tamberlo-cli.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries
start_xvfb

keywords=$'cheap acommodation\nhotel accesories\nbeach resort'
printf '%s' "$keywords" >"$E2E_TMP/keywords"
expected_list "$E2E_TMP/expected" --keywords "$E2E_TMP/keywords" --common-typos
cmp -s "$E2E_TMP/keywords" "$E2E_TMP/expected" &&
  fail "tamberlo-cli found no misspellings: is Misspellings.text beside it?"

start_tamberlo
focus_on "$FOCUS_EDITOR"
type_text "$keywords"
press "$FOCUS_COMMON_TYPOS"
press "$FOCUS_CREATE_LIST"
wait_box "success after Create List"
answer Return
check_clipboard "$E2E_TMP/expected" "the clipboard is not tamberlo-cli's list"
end_tamberlo
check_clipboard "$E2E_TMP/expected" "the list left the clipboard with Tamberlo"
echo "PASS: $TAMBERLO_BIN put $(wc -c <"$E2E_TMP/expected") bytes on the clipboard"
