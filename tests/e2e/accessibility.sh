#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The dialog as a screen reader sees it: on a private session bus and Xvfb,
# with accessibility switched on as a screen reader switches it on, every
# control of the main dialog and of the Export and Places dialogs is listed
# over AT-SPI with its role, name, accessible id and label, in tab order, and compared
# with the tables below. A hidden control is not listed; the editor is named
# by its tab and follows a tab switch; a message box is an alert whose icon
# says how grave it is. On a desktop scaled by 2, positions and sizes over
# AT-SPI are X11's device pixels: the window's own, twice the unscaled
# offsets, and a point query at a control finds that control.
# Paths: TAMBERLO_BIN (default: the dev build tree).
if [ -z "${TAMBERLO_E2E_OWN_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || {
    echo "FAIL: dbus-run-session is missing (Debian package dbus-daemon)" >&2
    exit 1
  }
  # A session bus of our own, ended with the script; the accessibility bus
  # starts on it when first asked for. Its socket goes under a runtime
  # folder of our own: in the shared default (~/.cache/at-spi) the bus of
  # another run would take it over or remove it under us.
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tamberlo-a11y.XXXXXX")
  export XDG_RUNTIME_DIR
  TAMBERLO_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
trap 'e2e_cleanup; rm -rf "$XDG_RUNTIME_DIR"' EXIT
check_binaries
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "no pyatspi (Debian package python3-pyatspi)"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "no AT-SPI bus (Debian package at-spi2-core)"
start_xvfb
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON

# What Orca does when it starts: ask the bus to tell applications that a
# screen reader is running.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled \
  variant:boolean:true >/dev/null || fail "the accessibility bus did not start"

controls() { "$python" "$here/atspi_controls.py" "$@"; }

# check_controls TITLE EXPECTED: the dialog's rows are exactly EXPECTED.
check_controls() {
  controls controls "$1" >"$E2E_TMP/controls.txt" || fail "$1: no AT-SPI listing"
  if ! diff -u <(printf '%s\n' "$2") "$E2E_TMP/controls.txt" >"$E2E_TMP/controls.diff"; then
    cat "$E2E_TMP/controls.diff" >&2
    fail "$1: the controls over AT-SPI differ from the table (- expected, + seen)"
  fi
  note "$1: $(($(wc -l <"$E2E_TMP/controls.txt") - 1)) controls as expected"
}

# role|name|accessible id|ids of the labels
main_dialog='dialog|Tamberlo||
push button|Create List|createListButton|
text|Original keywords|editText|
push button|USA States|usaStatesButton|
push button|USA Cities|usaCitiesButton|
filler|Original keywords|tabControl|
check box|Add quoted (phrase match) keywords|quotedCheck|
check box|Add bracketed (exact match) keywords|bracketedCheck|
combo box|Prefix/Append|affixModeCombo|affixModeLabel
label|Prefix/Append|affixModeLabel|
check box|Add common typos and misspellings|commonTyposCheck|
check box|Add all typos (generates a massive list)|allTyposCheck|
push button|Export...|exportButton|
push button|Places...|placesButton|
check box|Missing space|missingSpaceCheck|
check box|Inserted key|insertedKeyCheck|
check box|Wrong vowel|wrongVowelCheck|
combo box|Keyboard|keyboardCombo|keyboardLabel
label|Keyboard|keyboardLabel|
label||statusText|'

export_dialog='dialog|Export||
combo box|Format|formatCombo|formatLabel
label|Format|formatLabel|
text|Campaign|campaignEdit|campaignLabel
label|Campaign|campaignLabel|
text|Ad group|adGroupEdit|adGroupLabel
label|Ad group|adGroupLabel|
label|{keyword}, {word}, {match} fill in the name|adGroupHint|
check box|Remove keywords the platform rejects|removeRejectedCheck|
check box|Remove duplicates|removeDuplicatesCheck|
check box|As negative keywords|negativeCheck|
combo box|Ad groups|groupingCombo|groupingLabel
label|Ad groups|groupingLabel|
text|Max CPC|maxCpcEdit|maxCpcLabel
label|Max CPC|maxCpcLabel|
text|Final URL|finalUrlEdit|finalUrlLabel
label|Final URL|finalUrlLabel|
text|Negatives|negativesEdit|negativesLabel
label|Negatives|negativesLabel|
check box|Paused|pausedCheck|
check box|Labels|labelsCheck|
push button|Save|saveButton|
push button|Cancel|cancelButton|'

no_keywords_box='alert|Tamberlo||
image|Error||
label|There are no original keywords||
push button|OK||'

places_dialog='dialog|Places||
combo box|Country|countryCombo|countryLabel
label|Country|countryLabel|
combo box|Places|placeKindCombo|placeKindLabel
label|Places|placeKindLabel|
label|Regions: ISO 3166-2 from iso-codes. Cities: GeoNames (geonames.org), CC BY 4.0.|creditText|
push button|Add|addButton|
push button|Cancel|cancelButton|'

start_tamberlo
check_controls Tamberlo "$main_dialog"

# Create List with no keywords: the message box.
press "$FOCUS_CREATE_LIST"
wait_box "no keywords"
check_controls Tamberlo "$no_keywords_box"
answer Return

# The editor's name follows the tab, here switched from the keyboard.
key ctrl+Tab
editor_named() { [ "$(controls name Tamberlo editText)" = "$1" ]; }
wait_until 10 editor_named "Prefix/Append" ||
  fail "after Ctrl+Tab the editor is named '$(controls name Tamberlo editText)', not Prefix/Append"
note "after Ctrl+Tab the editor is named Prefix/Append"

press "$FOCUS_EXPORT"
wait_window '^Export$' "the Export dialog"
check_controls Export "$export_dialog"
key Escape
focus_main

press "$FOCUS_PLACES"
wait_window '^Places$' "the Places dialog"
check_controls Places "$places_dialog"
key Escape
focus_main
# extents_of ID: "x y width height found-id" of a control of the main dialog
# ("" for the dialog itself).
extents_of() { controls extents Tamberlo "$1"; }
# near A B: within a pixel.
near() { (($1 - $2 <= 1 && $2 - $1 <= 1)); }
read -r wx wy _ <<<"$(extents_of '')"
read -r bx by plain_w plain_h _ <<<"$(extents_of createListButton)"
plain_dx=$((bx - wx)) plain_dy=$((by - wy))
end_tamberlo

QT_SCALE_FACTOR=2 "$TAMBERLO_BIN" >"$E2E_TMP/scaled.log" 2>&1 &
TAMBERLO_PID=$!
E2E_PIDS+=("$TAMBERLO_PID")
wait_until 30 main_window_shown || fail "the scaled Tamberlo window did not appear"
eval "$(xdotool getwindowgeometry --shell "$MAIN_WID")"
read -r wx wy ww wh _ <<<"$(controls extents Tamberlo '')"
[ "$wx $wy $ww $wh" = "$X $Y $WIDTH $HEIGHT" ] ||
  fail "scaled by 2, the dialog is at $wx,$wy ${ww}x$wh over AT-SPI but at $X,$Y ${WIDTH}x$HEIGHT"
read -r bx by bw bh found <<<"$(extents_of createListButton)"
near $((bx - wx)) $((2 * plain_dx)) && near $((by - wy)) $((2 * plain_dy)) &&
  near "$bw" $((2 * plain_w)) && near "$bh" $((2 * plain_h)) ||
  fail "scaled by 2, Create List is at +$((bx - wx)),+$((by - wy)) ${bw}x$bh, unscaled at +$plain_dx,+$plain_dy ${plain_w}x$plain_h"
[ "$found" = createListButton ] || fail "scaled by 2, the point query at Create List found '$found'"
note "scaled by 2: the window's own place and size, Create List twice its offset and size, found at its centre"
end_tamberlo
echo "PASS"
