#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The real dialog under the desktops people run, measured on screenshots:
# GTK's Adwaita:dark through Qt's gtk3 platform theme, and adwaita-qt's
# light and dark styles. In each, every text-bearing control's rectangle
# holds dark text on a light ground, and the window is pixel for pixel the
# one drawn without any theme, whose control rectangles the offscreen tests
# check exactly (so nothing moves, is cut or overlaps).
# Then desktop scaling: Xft.dpi 144 (as GNOME and KDE set it), QT_SCALE_FACTOR
# 1.5 and 2, QT_FONT_DPI 144: the window grows by the factor, and the same
# measurement holds at every control's scaled rectangle.
# Paths: TAMBERLO_BIN (default: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
[ -x "$TAMBERLO_BIN" ] || fail "no tamberlo at $TAMBERLO_BIN (set TAMBERLO_BIN)"
command -v import >/dev/null && command -v compare >/dev/null || fail "ImageMagick is missing"
plugins=$(/usr/lib/qt6/bin/qtpaths -query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$plugins/platformthemes/libqgtk3.so" ] || fail "no gtk3 platform theme (Debian package qt6-gtk-platformtheme)"
[ -e "$plugins/styles/adwaita.so" ] || fail "no adwaita style (Debian package adwaita-qt6)"
start_xvfb

# Text-bearing controls: name and rectangle in dialog units.
controls=(
  "tabs 7 7 231 14" "editor 10 22 223 125" "label 7 157 46 8" "drop-down 58 155 85 12"
  "USA-States 189 156 50 14" "USA-Cities 189 173 50 14" "quoted 7 171 133 10"
  "bracketed 7 182 139 10" "common-typos 7 193 129 10" "all-typos 7 204 137 10"
  "Create-List 98 217 50 14" "Export 152 217 50 14" "Places 189 190 50 14"
  "missing-space 7 235 66 10" "inserted-key 76 235 60 10" "wrong-vowel 139 235 60 10"
  "keyboard-label 7 250 46 8" "keyboard 58 248 85 12" "status 7 265 232 8"
)

# pixels SHOT GEOMETRY FILTER: how many pixels of the crop pass the filter.
pixels() {
  convert "$1" -crop "$2" +repage -colorspace Gray $3 -format '%[fx:round(mean*w*h)]' info:
}

# shoot NAME ENV...: the dialog with keywords typed, one list made and the
# focus back on Create List, as NAME.png.
shoot() {
  local name=$1
  shift
  env "$@" "$TAMBERLO_BIN" >"$E2E_TMP/tamberlo.log" 2>&1 &
  TAMBERLO_PID=$!
  E2E_PIDS+=("$TAMBERLO_PID")
  wait_until 30 main_window_shown || fail "$name: no window: $(cat "$E2E_TMP/tamberlo.log")"
  wait_until 10 focused_is "$MAIN_WID" || fail "$name: the window did not get the focus"
  FOCUS=$FOCUS_CREATE_LIST
  focus_on "$FOCUS_EDITOR"
  type_text $'hotel\ncheap hotels'
  press "$FOCUS_CREATE_LIST"
  wait_box "$name: success after Create List"
  answer Return
  xdotool mousemove 0 0
  wait_settled "$MAIN_WID" "$name: the dialog"
  convert "$E2E_TMP/settled.ppm" "$E2E_TMP/$name.png"
  window_size
  end_tamberlo
}

measure() {
  local name=$1 shot="$E2E_TMP/$1.png" entry label x y w h geometry dark light
  for entry in "${controls[@]}"; do
    read -r label x y w h <<<"$entry"
    geometry="$(($(du_x "$w") - 2))x$(($(du_y "$h") - 2))+$(($(du_x "$x") + 1))+$(($(du_y "$y") + 1))"
    dark=$(pixels "$shot" "$geometry" "-threshold 35% -negate")
    light=$(pixels "$shot" "$geometry" "-threshold 80%")
    local area=$((($(du_x "$w") - 2) * ($(du_y "$h") - 2)))
    ((dark >= 15 && light * 2 > area)) ||
      fail "$name: $label ($geometry) has $dark dark and $light light pixels of $area"
  done
}

shoot plain
measure plain
note "plain: ${WIN_W}x${WIN_H}, every control dark on light"
for setup in "gtk3-Adwaita-dark QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark" \
  "adwaita-style QT_STYLE_OVERRIDE=adwaita" "adwaita-dark-style QT_STYLE_OVERRIDE=adwaita-dark"; do
  read -r name settings <<<"$setup"
  # shellcheck disable=SC2086 # the settings are words on purpose
  shoot "$name" $settings
  measure "$name"
  differing=$(compare -metric AE "$E2E_TMP/plain.png" "$E2E_TMP/$name.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$name: $differing pixels differ from the dialog without a theme"
  note "$name: every control dark on light, 0 pixels differ from plain"
done

plain_w=$WIN_W plain_h=$WIN_H
# near ACTUAL EXPECTED: within two pixels.
near() { (($1 - $2 <= 2 && $2 - $1 <= 2)); }
for setup in "Xft.dpi-144 150 Xft.dpi=144" "QT_SCALE_FACTOR-1.5 150 QT_SCALE_FACTOR=1.5" \
  "QT_SCALE_FACTOR-2 200 QT_SCALE_FACTOR=2" "QT_FONT_DPI-144 150 QT_FONT_DPI=144"; do
  read -r name percent settings <<<"$setup"
  if [[ $settings == Xft.dpi=* ]]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	${settings#Xft.dpi=}"
    settings=
  fi
  # shellcheck disable=SC2086 # the settings are words on purpose
  shoot "$name" $settings
  xprop -root -remove RESOURCE_MANAGER
  near "$WIN_W" $((plain_w * percent / 100)) && near "$WIN_H" $((plain_h * percent / 100)) ||
    fail "$name: ${WIN_W}x${WIN_H}, not $percent% of ${plain_w}x${plain_h}"
  measure "$name"
  note "$name: ${WIN_W}x${WIN_H} ($percent% of plain), every control dark on light"
done
echo "PASS"
