# shellcheck shell=bash
# Shared by the end-to-end scripts: a private Xvfb, deadlines, clean-up.
# Source it; it sets -euo pipefail and an EXIT trap that ends what we started.
# With E2E_KEEP set, the test's folder (logs, lists) is kept and named.

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tamberlo-e2e.XXXXXX")

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${E2E_KEEP:-}" ]; then
    printf 'kept %s\n' "$E2E_TMP" >&2
  else
    rm -rf "$E2E_TMP"
  fi
}
trap e2e_cleanup EXIT

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

note() { printf '  %s\n' "$*"; }

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; fails at the deadline.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      return 1
    fi
    sleep 0.05
  done
}

# Starts Xvfb on a free display and exports DISPLAY. Xvfb picks the number
# itself (-displayfd), so parallel tests never collide.
start_xvfb() {
  local fifo="$E2E_TMP/displayfd"
  mkfifo "$fifo"
  # Key repeat starts only after 30 s: on a loaded machine xdotool's release
  # can come late, and a repeated Tab would move the focus on.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -br -nolisten tcp -noreset -ardelay 30000 \
    9>"$fifo" 2>"$E2E_TMP/xvfb.log" &
  E2E_XVFB_PID=$!
  E2E_PIDS+=("$E2E_XVFB_PID")
  local number
  if ! read -r -t 20 number <"$fifo"; then
    cat "$E2E_TMP/xvfb.log" >&2
    fail "Xvfb did not start"
  fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY XAUTHORITY
  export QT_QPA_PLATFORM=xcb
}

# Clipboard access from another process than the one under test.
# An owner that ends between a request and its answer leaves xclip waiting
# for ever: a reader gives up after two minutes, ample for a list of 300 MB.
clipboard_text() { timeout 120 xclip -selection clipboard -o 2>/dev/null; }
# An owner that exits between the request and its answer would leave xclip
# waiting for ever: the probe gives up after a few seconds.
clipboard_targets() { timeout 5 xclip -selection clipboard -o -t TARGETS 2>/dev/null; }
# shellcheck disable=SC2119 # xclip_take's arguments are xclip's options
clipboard_set() { printf "%s" "$1" | xclip_take; }

# The window that owns CLIPBOARD, 0 when nobody does (the server's answer,
# the owner is not asked).
e2e_clipboard_owner=${TAMBERLO_CLIPBOARD_OWNER:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/dev/tests/e2e/clipboard_owner}
clipboard_owner() { "$e2e_clipboard_owner"; }
clipboard_owner_is_not() {
  local owner
  owner=$(clipboard_owner) && [ "$owner" != 0 ] && [ "$owner" != "$1" ]
}

# xclip_take [XCLIP-OPTION...]: xclip takes the clipboard with the text on
# standard input; returns once it owns it. xclip forks into the background
# before its takeover has reached the server, so a paste or a copy right
# after it could otherwise still meet the owner before.
# shellcheck disable=SC2120 # dialog_lib.sh passes -loops 1
xclip_take() {
  [ -x "$e2e_clipboard_owner" ] ||
    fail "no clipboard_owner at $e2e_clipboard_owner (set TAMBERLO_CLIPBOARD_OWNER)"
  local before
  before=$(clipboard_owner) || fail "clipboard_owner failed"
  xclip -selection clipboard -i "$@" 2>/dev/null
  wait_until 30 clipboard_owner_is_not "$before" || fail "xclip did not take the clipboard"
}
clipboard_owned() { clipboard_targets >/dev/null; }

# clipboard_equals FILE: the clipboard holds exactly the bytes of FILE.
clipboard_equals() {
  clipboard_text >"$E2E_TMP/clipboard.out" && cmp -s "$1" "$E2E_TMP/clipboard.out"
}

# check_clipboard FILE WHAT: fails with a hint of the difference unless the
# clipboard holds exactly the bytes of FILE.
check_clipboard() {
  clipboard_equals "$1" && return 0
  printf 'expected %s bytes, clipboard %s bytes; %s\n' "$(wc -c <"$1")" \
    "$(wc -c <"$E2E_TMP/clipboard.out")" "$(cmp "$1" "$E2E_TMP/clipboard.out" 2>&1 | head -n 1)" >&2
  printf 'expected starts: %q\nclipboard starts: %q\n' "$(head -c 200 "$1")" \
    "$(head -c 200 "$E2E_TMP/clipboard.out")" >&2
  fail "$2"
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# start_reader FILE COMMAND...: runs COMMAND in the background with both its
# streams in FILE; sets reader_pid. FILE is emptied here, before the command
# starts: a line left in it by an earlier reader would otherwise be read as
# this one's until the background shell got round to its redirection.
start_reader() {
  local out=$1
  shift
  : >"$out"
  "$@" >"$out" 2>&1 &
  reader_pid=$!
  E2E_PIDS+=("$reader_pid")
}

# stop_reader PID FILE WHAT: ends a reader that must still be running, or
# fails saying what it printed before it ended.
stop_reader() {
  kill "$1" 2>/dev/null || fail "$3: the reader ended early: $(cat "$2")"
}

# Starts sway on its headless backend with no X display and exports
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR for the clients under test. sway
# refuses to run as root, so as root it runs as nobody, in a runtime folder
# of its own; root's clients reach its socket all the same. Returns 1, with
# the reason in E2E_SWAY_WHY, where it cannot run.
# shellcheck disable=SC2034 # E2E_SWAY_WHY is for the scripts that source this
start_sway() {
  E2E_SWAY_WHY=""
  if ! command -v sway >/dev/null; then
    E2E_SWAY_WHY="sway is not installed (Debian package sway)"
    return 1
  fi
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    if ! command -v setpriv >/dev/null; then
      E2E_SWAY_WHY="running as root without setpriv, and sway refuses root"
      return 1
    fi
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 711 "$E2E_TMP"
  fi
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  [ ${#as_user[@]} -eq 0 ] || chown nobody:nogroup "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM
  # No bar, no key bindings, and no Xwayland, which would take an X display
  # number that another test's Xvfb may want.
  printf 'xwayland disable\n' >"$XDG_RUNTIME_DIR/sway.conf"
  chmod 644 "$XDG_RUNTIME_DIR/sway.conf"
  "${as_user[@]}" env -u SWAYSOCK HOME="$XDG_RUNTIME_DIR" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway --config "$XDG_RUNTIME_DIR/sway.conf" \
    >"$E2E_TMP/sway.log" 2>&1 &
  E2E_SWAY_PID=$!
  E2E_PIDS+=("$E2E_SWAY_PID")
  trap wl_cleanup EXIT
  if ! wait_until 30 wayland_socket_made || process_gone "$E2E_SWAY_PID"; then
    E2E_SWAY_WHY="sway did not start: $(tail -n 5 "$E2E_TMP/sway.log")"
    return 1
  fi
  WAYLAND_DISPLAY=$(wayland_socket)
  export WAYLAND_DISPLAY
}
# The compositor's socket in XDG_RUNTIME_DIR, once it has made one.
wayland_socket() {
  find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n 1
}
wayland_socket_made() { [ -n "$(wayland_socket)" ]; }

# Wayland clipboard access from another process than the one under test.
wl_clipboard_text() { timeout 60 wl-paste --no-newline "$@" 2>/dev/null; }
wl_clipboard_types() { timeout 5 wl-paste --list-types 2>/dev/null; }

# A reader that takes nothing until released: wl-paste into a pipe whose far
# end waits on a gate. Sets held_pid; wl_release_reader lets it run and waits
# for what it got, in $E2E_TMP/held.out.
wl_hold_reader() {
  rm -f "$E2E_TMP/gate"
  mkfifo "$E2E_TMP/gate"
  { wl-paste --no-newline 2>/dev/null | {
    read -r _ <"$E2E_TMP/gate" || true
    cat
  } >"$E2E_TMP/held.out"; } &
  held_pid=$!
  E2E_PIDS+=("$held_pid")
}
wl_release_reader() {
  # shellcheck disable=SC2016 # $1 is the inner shell's
  timeout 10 bash -c ': >"$1"' _ "$E2E_TMP/gate" || fail "the held reader is gone"
  wait_until 60 process_gone "$held_pid" || fail "the held reader did not get to the end"
  wait "$held_pid" || fail "the held reader failed"
}

# The clipboard helpers serving our compositor, whoever started them.
wl_helper_pids() {
  local pid
  for pid in $(pgrep -x tamberlo-clipbo || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null |
      grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$pid"
  done
  return 0
}

# What a Wayland test leaves when it stops half-way: helpers, which would
# go on writing to a held reader (ended at once), and a reader held at its
# gate (opened without waiting, so that it runs out); then lib.sh's own.
wl_cleanup() {
  local pid
  for pid in $(wl_helper_pids); do kill -9 "$pid" 2>/dev/null || true; done
  if [ -p "$E2E_TMP/gate" ]; then : 3<>"$E2E_TMP/gate"; fi
  e2e_cleanup
}
