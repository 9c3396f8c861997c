#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR/../tests/e2e
# Makes docs/export.png: the Export dialog on a private Xvfb, set for the
# README's geo campaign as a Google Ads Editor file (one ad group per city,
# bids, a final URL, campaign negatives), Save focused.
# Usage: scripts/screenshot-export.sh [OUTPUT]   (TAMBERLO_BIN: default the dev build tree)
repo=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:-$repo/docs/export.png}")
source "$repo/tests/e2e/lib.sh"
source "$repo/tests/e2e/dialog_lib.sh"
[ -x "$TAMBERLO_BIN" ] || fail "no tamberlo at $TAMBERLO_BIN (build it, or set TAMBERLO_BIN)"
command -v import >/dev/null || fail "import (ImageMagick) is missing"
start_xvfb
# Nothing remembered from the user's own exports.
export XDG_CONFIG_HOME="$E2E_TMP/config"

start_tamberlo
focus_on "$FOCUS_EDITOR"
type_text $'hotel\ncheap hotels'
press "$FOCUS_EXPORT"
wait_window '^Export$' "the Export dialog"
EXPORT_WID=$WINDOW_WID
fill_geo_campaign_export
# Past Labels to Save.
key Tab Tab Tab
xdotool mousemove 0 0
wait_settled "$EXPORT_WID" "the Export dialog"
mkdir -p "$(dirname "$output")"
import -window "$EXPORT_WID" -strip -define png:exclude-chunks=date,time "png:$output"
key Escape
focus_main
end_tamberlo
echo "wrote $output"
