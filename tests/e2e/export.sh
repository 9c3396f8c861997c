#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Export... on a private Xvfb, driven like a user through the Export dialog
# and the desktop's save dialog: the Google Ads Editor file it writes must
# read back with a CSV parser as the right columns and rows, hold exactly
# what tamberlo-cli writes for the same input and options, and leave the
# clipboard as it was.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
check_binaries
start_xvfb
command -v python3 >/dev/null || fail "python3 is missing"
# What the Export dialog remembers goes here, not into the user's settings.
export XDG_CONFIG_HOME="$E2E_TMP/config"

echo "a Google Ads Editor file, checked and without duplicates"
keywords=$'Hotel\nhotel\ncheap, hotel\nbeach resort'
printf '%s' "$keywords" >"$E2E_TMP/keywords"
target="$E2E_TMP/out/keywords.csv"
remember_export_folder "$(dirname "$target")"

start_tamberlo
replace_editor_text "$keywords"
# The paste went through the clipboard; what Export must leave comes after.
clipboard_set "previous clipboard"
printf 'previous clipboard' >"$E2E_TMP/previous"
press "$FOCUS_QUOTED"
press "$FOCUS_EXPORT"
wait_window '^Export$' "the Export dialog"
# The focus starts on the format: Google Ads Editor is the next item.
key Down
key Tab
type_text "Hotels, US"
key Tab
type_text "Boston"
key Tab space Tab space
key Return
wait_window '^Save As$' "the save dialog"
# It opens in the remembered folder with the suggested name, which Return
# takes; typing a path instead would race the name completer's pop-up.
key Return
wait_box "the message after Export"
answer Return
wait_until 10 eval "[ -z \"\$(window_named '^Export$')\" ]" || fail "the Export dialog stayed"
[ -f "$target" ] || fail "no file at $target"
# The format, the names, the campaign fields and the folder are remembered;
# the ticks above them and the campaign negatives are not.
remembered=$(cat "$XDG_CONFIG_HOME/tamberlo/tamberlo.ini" 2>/dev/null)
[ "$remembered" = "[Export]
AdGroup=Boston
Campaign=\"Hotels, US\"
FinalUrl=
Folder=$(dirname "$target")
Format=google-ads-editor
Grouping=none
Labels=no
MaxCpc=
Paused=yes" ] || fail "the Export dialog remembered: $remembered"

python3 - "$target" <<'PY' || fail "the file does not read back as the expected rows"
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
expected = [
    ["Campaign", "Ad group", "Keyword", "Criterion Type", "Status"],
    ["Hotels, US", "Boston", "Hotel", "Broad", "Paused"],
    ["Hotels, US", "Boston", "beach resort", "Broad", "Paused"],
    ["Hotels, US", "Boston", "Hotel", "Phrase", "Paused"],
    ["Hotels, US", "Boston", "beach resort", "Phrase", "Paused"],
]
if rows != expected:
    print("read back:", rows, file=sys.stderr)
    sys.exit(1)
PY
expected_list "$E2E_TMP/expected" --keywords "$E2E_TMP/keywords" --quoted \
  --format google-ads-editor --campaign "Hotels, US" --ad-group Boston --check google --dedupe \
  2>/dev/null
cmp -s "$E2E_TMP/expected" "$target" || fail "the file is not what tamberlo-cli writes"
check_clipboard "$E2E_TMP/previous" "Export changed the clipboard"
end_tamberlo
check_clipboard "$E2E_TMP/previous" "the clipboard changed when Tamberlo ended"
note "ok ($(wc -c <"$target") bytes)"
