#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR/../tests/e2e
# Makes docs/screenshot.png: the Tamberlo dialog on a private Xvfb with a few
# keywords typed, two options ticked and one list made, so the status line
# shows.
# Usage: scripts/screenshot.sh [OUTPUT]   (TAMBERLO_BIN: default the dev build tree)
repo=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:-$repo/docs/screenshot.png}")
source "$repo/tests/e2e/lib.sh"
source "$repo/tests/e2e/dialog_lib.sh"
[ -x "$TAMBERLO_BIN" ] || fail "no tamberlo at $TAMBERLO_BIN (build it, or set TAMBERLO_BIN)"
command -v import >/dev/null || fail "import (ImageMagick) is missing"
start_xvfb

start_tamberlo
focus_on "$FOCUS_EDITOR"
type_text $'hotel\ncheap hotels\nhotel deals\nboutique hotel\nluxury hotel\nhotel with pool'
press "$FOCUS_QUOTED"
press "$FOCUS_BRACKETED"
press "$FOCUS_CREATE_LIST"
wait_box "success after Create List"
answer Return
xdotool mousemove 0 0
wait_settled "$MAIN_WID" "the dialog"
mkdir -p "$(dirname "$output")"
import -window "$MAIN_WID" -strip -define png:exclude-chunks=date,time "png:$output"
end_tamberlo
echo "wrote $output"
