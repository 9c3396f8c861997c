#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Tamberlo on a Wayland desktop with no X display: under weston's headless
# backend, with no DISPLAY and no platform chosen, the dialog starts on
# Wayland and opens its window there (its own protocol log names the
# window's title). Skipped (status 77) where weston is missing or cannot run.
# Paths: TAMBERLO_BIN (default: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
[ -x "$TAMBERLO_BIN" ] || fail "no tamberlo at $TAMBERLO_BIN (set TAMBERLO_BIN)"

skip() {
  printf 'SKIP: %s\n' "$*"
  exit 77
}
command -v weston >/dev/null || skip "weston is not installed (Debian package weston)"

export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM
socket=tamberlo-e2e
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
  >"$E2E_TMP/weston.log" 2>&1 &
E2E_PIDS+=($!)
compositor_up() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }
wait_until 30 compositor_up || skip "weston did not start: $(tail -n 5 "$E2E_TMP/weston.log")"

WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=client "$TAMBERLO_BIN" >"$E2E_TMP/tamberlo.log" 2>&1 &
TAMBERLO_PID=$!
E2E_PIDS+=("$TAMBERLO_PID")
window_titled() { grep -qE 'xdg_toplevel@[0-9]+\.set_title\("Tamberlo"\)' "$E2E_TMP/tamberlo.log"; }
if ! wait_until 60 window_titled; then
  process_gone "$TAMBERLO_PID" && fail "Tamberlo ended: $(grep -v '^\[' "$E2E_TMP/tamberlo.log")"
  fail "no Tamberlo window on Wayland: $(grep -v '^\[' "$E2E_TMP/tamberlo.log" | tail -n 5)"
fi
process_gone "$TAMBERLO_PID" && fail "Tamberlo ended after opening its window"
note "started on Wayland with no X display; the window is titled Tamberlo"
kill "$TAMBERLO_PID"
wait_until 20 process_gone "$TAMBERLO_PID" || fail "Tamberlo did not end on SIGTERM"
echo "PASS"
