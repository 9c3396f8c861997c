# shellcheck shell=bash
# shellcheck disable=SC2034 # the focus stops are used by the scripts that source this
# Driving the real Tamberlo dialog on the Xvfb of lib.sh (source lib.sh first).
# Keyboard first: the tab order is Create List, editor, USA States, USA Cities,
# the quoted and bracketed boxes, the drop-down, the common and all typos
# boxes, Export..., Places..., the three more typo boxes and the keyboard.
# Only the tabs, which are no tab stop, are reached with the mouse.

e2e_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TAMBERLO_BIN=${TAMBERLO_BIN:-$e2e_repo/build/dev/app/tamberlo}
TAMBERLO_CLI_BIN=${TAMBERLO_CLI_BIN:-$e2e_repo/build/dev/cli/tamberlo-cli}

readonly FOCUS_CREATE_LIST=0 FOCUS_EDITOR=1 FOCUS_USA_STATES=2 FOCUS_USA_CITIES=3 \
  FOCUS_QUOTED=4 FOCUS_BRACKETED=5 FOCUS_MODE=6 FOCUS_COMMON_TYPOS=7 FOCUS_ALL_TYPOS=8 \
  FOCUS_EXPORT=9 FOCUS_PLACES=10 FOCUS_MISSING_SPACE=11 FOCUS_INSERTED_KEY=12 \
  FOCUS_WRONG_VOWEL=13 FOCUS_KEYBOARD=14
readonly FOCUS_STOPS=15

check_binaries() {
  [ -x "$TAMBERLO_BIN" ] || fail "no tamberlo at $TAMBERLO_BIN (set TAMBERLO_BIN)"
  [ -x "$TAMBERLO_CLI_BIN" ] || fail "no tamberlo-cli at $TAMBERLO_CLI_BIN (set TAMBERLO_CLI_BIN)"
}

tamberlo_windows() { xdotool search --onlyvisible --name '^Tamberlo$' 2>/dev/null || true; }

main_window_shown() {
  MAIN_WID=$(tamberlo_windows | head -n 1)
  [ -n "$MAIN_WID" ]
}

focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Starts the dialog and waits until its window is shown and has the focus;
# the focus is then on "Create List".
start_tamberlo() {
  "$TAMBERLO_BIN" >"$E2E_TMP/tamberlo.log" 2>&1 &
  TAMBERLO_PID=$!
  E2E_PIDS+=("$TAMBERLO_PID")
  wait_until 30 main_window_shown || fail "the Tamberlo window did not appear"
  wait_until 10 focused_is "$MAIN_WID" || fail "the Tamberlo window did not get the focus"
  FOCUS=$FOCUS_CREATE_LIST
}

# Ends the dialog with Esc and waits for the process to go.
end_tamberlo() {
  key Escape
  wait_until 20 process_gone "$TAMBERLO_PID" || fail "Tamberlo did not end on Esc"
  local status=0
  wait "$TAMBERLO_PID" || status=$?
  [ "$status" = 0 ] || fail "Tamberlo ended with status $status: $(cat "$E2E_TMP/tamberlo.log")"
}

key() { xdotool key --clearmodifiers "$@"; }

# type_text TEXT: types into the focused control, pressing Return for each
# "\n" (xdotool would send it as Linefeed, which no editor takes as a break).
type_text() {
  local text=$1 line
  while :; do
    line=${text%%$'\n'*}
    if [ -n "$line" ]; then xdotool type --clearmodifiers --delay 2 -- "$line"; fi
    if [ "$line" = "$text" ]; then break; fi
    key Return
    text=${text#*$'\n'}
  done
}

# focus_on STOP: moves the focus with Tab or Shift+Tab, the shorter way round.
focus_on() {
  local forward=$(((($1 - FOCUS) % FOCUS_STOPS + FOCUS_STOPS) % FOCUS_STOPS))
  if ((forward == 0)); then return; fi
  if ((forward <= FOCUS_STOPS / 2)); then
    key --repeat "$forward" --delay 20 Tab
  else
    key --repeat "$((FOCUS_STOPS - forward))" --delay 20 shift+Tab
  fi
  FOCUS=$1
}

# press STOP: focuses a button or check box and presses Space on it.
press() {
  focus_on "$1"
  key space
}

# replace_editor_text TEXT: the editor's text on the current tab becomes TEXT,
# pasted through the clipboard so that any bytes get in as they are. It
# returns once the dialog has taken the text: xclip serves it once and then
# leaves the clipboard without an owner. (A clipboard_set right after an
# unfinished paste would otherwise be what the dialog pastes.)
replace_editor_text() {
  focus_on "$FOCUS_EDITOR"
  key ctrl+a
  if [ -z "$1" ]; then
    key Delete
    return
  fi
  printf "%s" "$1" | xclip_take -loops 1
  key ctrl+v
  wait_until 20 eval '! clipboard_owned' || fail "the dialog did not take the pasted text"
}

# wait_window NAME WHAT: waits for a visible window titled NAME (a regular
# expression) and gives it the focus, as a window manager would; its id is
# then in WINDOW_WID.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
wait_window() {
  wait_until 30 eval "[ -n \"\$(window_named '$1')\" ]" || fail "no window: $2"
  WINDOW_WID=$(window_named "$1")
  focused_is "$WINDOW_WID" || xdotool windowfocus --sync "$WINDOW_WID"
  wait_until 10 focused_is "$WINDOW_WID" || fail "$2 did not get the focus"
}

# wait_settled WID WHAT: waits until the picture of window WID stops
# changing, so the last key has been drawn; that picture is then in
# $E2E_TMP/settled.ppm. Needs ImageMagick's import. (PPM: pixels only, no
# time stamps to tell two equal pictures apart.)
wait_settled() {
  SETTLED_WID=$1
  import -window "$SETTLED_WID" "ppm:$E2E_TMP/settled.ppm"
  wait_until 10 picture_unchanged || fail "$2 kept changing"
}
picture_unchanged() {
  import -window "$SETTLED_WID" "ppm:$E2E_TMP/settled-next.ppm"
  if cmp -s "$E2E_TMP/settled.ppm" "$E2E_TMP/settled-next.ppm"; then return 0; fi
  mv "$E2E_TMP/settled-next.ppm" "$E2E_TMP/settled.ppm"
  return 1
}

box_shown() {
  BOX_WID=$(tamberlo_windows | grep -vxF "$MAIN_WID" | tail -n 1)
  [ -n "$BOX_WID" ]
}
box_gone() { ! tamberlo_windows | grep -qxF "$BOX_WID"; }

# wait_box WHAT [SECONDS]: waits for a message box and for it to take the focus.
wait_box() {
  wait_until "${2:-30}" box_shown || fail "no message box: $1"
  wait_until 10 focused_is "$BOX_WID" || fail "the message box did not get the focus: $1"
}

# focus_main: once a window over the dialog has gone, gives the dialog the
# focus back and waits for it. With no window manager to hand the focus back,
# we do it as one would.
focus_main() {
  focused_is "$MAIN_WID" || xdotool windowfocus --sync "$MAIN_WID"
  wait_until 10 focused_is "$MAIN_WID" || fail "the dialog did not get the focus back"
}

# answer KEY: answers the message box with KEY and waits until it is gone and
# the dialog has the focus again.
answer() {
  key "$1"
  wait_until 10 box_gone || fail "the message box stayed after $1"
  focus_main
}

# fill_geo_campaign_export: with the focus on the format, as the Export
# dialog opens, sets the README's geo campaign: Google Ads Editor, campaign
# "Hotels USA", ad groups "Hotels {word}", both removals ticked and As
# negative left, One per word, the bids, the final URL and the negatives
# "jobs" and "free"; Paused stays ticked. The focus stays in the negatives.
fill_geo_campaign_export() {
  key Down Tab
  type_text "Hotels USA"
  key Tab
  type_text "Hotels {word}"
  key Tab space Tab space Tab Tab Down Down Tab
  type_text "exact=1.20,phrase=0.80"
  key Tab
  type_text "https://example.com/hotels/{word}"
  key Tab
  type_text $'jobs\nfree'
}

# remember_export_folder DIR: makes DIR and remembers it as the folder of the
# last export, so the save dialog opens there.
remember_export_folder() {
  mkdir -p "$1" "$XDG_CONFIG_HOME/tamberlo"
  printf '[Export]\nFolder=%s\n' "$1" >"$XDG_CONFIG_HOME/tamberlo/tamberlo.ini"
}

# expected_list FILE CLI-ARGS...: what tamberlo-cli makes of the same input.
expected_list() {
  local out=$1
  shift
  "$TAMBERLO_CLI_BIN" "$@" >"$out" || fail "tamberlo-cli $* failed"
}

# Dialog units to pixels, from the window's own size (246 x 278 units).
window_size() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$MAIN_WID" | awk '/Geometry:/ { print $2 }')
  WIN_W=${geometry%x*}
  WIN_H=${geometry#*x}
}
du_x() { echo $(($1 * WIN_W / 246)); }
du_y() { echo $(($1 * WIN_H / 278)); }

# select_tab N: clicks the first tab, at the left end of the tab control
# (7, 7 in dialog units) where it is whatever the label widths, moves to tab N
# with the arrow keys as the focused tab control allows, then clicks into the
# editor (10, 22, 223, 125) and puts the caret at the end of its text.
select_tab() {
  window_size
  xdotool mousemove --window "$MAIN_WID" $(($(du_x 7) + 8)) $(($(du_y 7) + 6)) click 1
  if (($1 > 0)); then
    key --repeat "$1" --delay 20 Right
  fi
  xdotool mousemove --window "$MAIN_WID" "$(du_x 121)" "$(du_y 84)" click 1
  key ctrl+End
  FOCUS=$FOCUS_EDITOR
}
