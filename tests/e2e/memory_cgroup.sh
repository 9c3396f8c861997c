#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The real dialog in a 512 MiB memory cgroup with a 600 MB Misspellings.text
# beside it and Common typos ticked: Create List stops with a message box
# instead of the kernel killing the dialog, the clipboard keeps what it had,
# and the user's text is still there (the next Create List, without common
# typos, copies its list). The group's peak is reported.
# Paths: TAMBERLO_BIN and TAMBERLO_CLI_BIN (defaults: the dev build tree).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/dialog_lib.sh"
# shellcheck source=../faults/memory_cgroup.sh
source "$here/../faults/memory_cgroup.sh"
check_binaries
if [ -n "${TAMBERLO_SANITIZED:-}" ]; then
  echo "SKIP: AddressSanitizer's shadow memory is charged to the group"
  exit 77
fi
cgroup=""
if ! make_memory_cgroup $((512 * 1024 * 1024)); then
  echo "SKIP: no memory cgroup may be created here"
  exit 77
fi
trap 'e2e_cleanup; rmdir "$cgroup" 2>/dev/null || true' EXIT
start_xvfb

# The dialog reads its data file from beside its own executable: a copy of
# the programs, with a sparse 600 MB file there.
program=$E2E_TMP/program
mkdir "$program"
cp "$TAMBERLO_BIN" "$(dirname "$TAMBERLO_BIN")/tamberlo-clipboard" "$program/"
truncate -s 600M "$program/Misspellings.text"
TAMBERLO_BIN=$program/tamberlo

start_in_cgroup() {
  bash -c 'echo $$ >"$1/cgroup.procs" && exec "$2"' in_cgroup "$cgroup" "$TAMBERLO_BIN" \
    >"$E2E_TMP/tamberlo.log" 2>&1 &
  TAMBERLO_PID=$!
  E2E_PIDS+=("$TAMBERLO_PID")
  wait_until 30 main_window_shown || fail "the Tamberlo window did not appear"
  wait_until 10 focused_is "$MAIN_WID" || fail "the Tamberlo window did not get the focus"
  # shellcheck disable=SC2034 # read by dialog_lib.sh
  FOCUS=$FOCUS_CREATE_LIST
}

group_peak >/dev/null
start_in_cgroup
replace_editor_text $'hotel\nmotel'
clipboard_set "previous clipboard"
printf 'previous clipboard' >"$E2E_TMP/previous"
press "$FOCUS_COMMON_TYPOS"
press "$FOCUS_CREATE_LIST"
wait_box "the memory message after Create List" 60
kill -0 "$TAMBERLO_PID" 2>/dev/null || fail "Tamberlo was killed: $(cat "$E2E_TMP/tamberlo.log")"
answer Return
check_clipboard "$E2E_TMP/previous" "the stopped build changed the clipboard"
note "stopped with a message box, group peak $(group_peak) MiB"

press "$FOCUS_COMMON_TYPOS"
press "$FOCUS_CREATE_LIST"
wait_box "success after Create List without common typos"
answer Return
printf 'hotel\nmotel' >"$E2E_TMP/keywords"
expected_list "$E2E_TMP/expected" --keywords "$E2E_TMP/keywords"
check_clipboard "$E2E_TMP/expected" "the user's text did not make the list"
note "the text was kept: the next list is on the clipboard"
end_tamberlo
echo "PASS"
