#!/usr/bin/env bash
# Faults the real tamberlo-cli must survive, each leaving a clear message, the
# documented exit status, no crash, an existing list file untouched and no
# temporary file behind.
#
#   cli_faults.sh CASE TAMBERLO_CLI BENCH_DIR
#
# CASE is one of the functions named case_* below. Exit 77 means skipped.
set -uo pipefail

case_name=$1
cli=$(realpath "$2")
bench=$3

work=$(mktemp -d)
chmod 0755 "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
skip() {
  echo "SKIP: $*"
  exit 77
}

expect_eq() {  # what, actual, expected
  if [ "$2" != "$3" ]; then
    fail "$1: got [$2], expected [$3]"
  fi
}

# Runs the CLI with stdout and stderr in files; sets status, out, err.
# Anything before "--" is a command that wraps it (ulimit shells, setpriv).
run_cli() {
  local wrapper=()
  while [ "$1" != "--" ]; do
    wrapper+=("$1")
    shift
  done
  shift
  "${wrapper[@]}" "$cli" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null
  status=$?
  out=$(cat "$work/stdout")
  err=$(cat "$work/stderr")
}

# The names in a directory, one line, sorted; dot files included.
names() { (cd "$1" && LC_ALL=C ls -A | tr '\n' ' '); }

elapsed_ms() { echo $((($(date +%s%N) - $1) / 1000000)); }

# shellcheck source=memory_cgroup.sh
source "$(dirname "${BASH_SOURCE[0]}")/memory_cgroup.sh"

# Running out of address space on the largest all-typos list: the engine's
# message, exit 1, nothing on standard output, the old list file kept.
# The limits hit the build at different stages.
case_out_of_memory() {
  [ -z "${TAMBERLO_SANITIZED:-}" ] || skip "AddressSanitizer cannot run under an address-space limit"
  [ -f "$bench/keywords.txt" ] || skip "benchmark inputs not found in $bench"
  local out_dir=$work/out
  mkdir "$out_dir"
  printf 'old list' >"$out_dir/list.txt"
  local limit
  for limit in 48000 96000 160000; do
    for target in - "$out_dir/list.txt"; do
      echo "ulimit -v $limit, --output $target"
      run_cli bash -c 'ulimit -v "$1" && shift && exec "$@"' limit "$limit" -- \
        --keywords "$bench/keywords.txt" --affix "$bench/affixes-cities.txt" \
        --all-typos --quoted --bracketed --output "$target"
      expect_eq "exit status" "$status" 1
      expect_eq "stderr" "$err" "There is not enough memory to create the list"
      expect_eq "stdout" "$out" ""
      expect_eq "old list" "$(cat "$out_dir/list.txt")" "old list"
      expect_eq "output folder" "$(names "$out_dir")" "list.txt "
    done
  done
}

# Standard output redirected to a file that hits the file-size limit, with
# SIGXFSZ ignored so that the write fails with EFBIG instead of killing the
# process: a write error, exit 2. (--output under the same limit is a
# CliBinary test.)
case_stdout_file_too_large() {
  local i
  for i in $(seq 1 100); do echo "keyword number $i"; done >"$work/k.txt"
  for i in $(seq 1 90); do echo "affix $i"; done >"$work/a.txt"
  bash -c 'trap "" XFSZ && ulimit -f 100 && exec "$@"' limited \
    "$cli" --keywords "$work/k.txt" --affix "$work/a.txt" \
    >"$work/redirected.txt" 2>"$work/stderr" </dev/null
  status=$?
  expect_eq "exit status" "$status" 2
  err=$(cat "$work/stderr")
  case $err in
    "tamberlo-cli: cannot write"*"standard output: File too large") ;;
    *) fail "stderr: got [$err], expected a write error on standard output: File too large" ;;
  esac
}

# --output into a folder the user may not write: as root the run drops to
# nobody, since root may write anywhere.
case_output_folder_not_writable() {
  local as_user=(env)
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || skip "running as root without setpriv"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  printf 'hotel\nmotel\n' >"$work/k.txt"
  mkdir "$work/locked"
  printf 'old list' >"$work/locked/list.txt"
  chmod 0644 "$work/k.txt" "$work/locked/list.txt"
  chmod 0555 "$work/locked"

  local target
  for target in list.txt new.txt; do
    echo "--output locked/$target"
    run_cli "${as_user[@]}" -- --keywords "$work/k.txt" --output "$work/locked/$target"
    expect_eq "exit status" "$status" 2
    expect_eq "stderr" "$err" "tamberlo-cli: cannot write $work/locked/$target: Permission denied"
    expect_eq "stdout" "$out" ""
    expect_eq "old list" "$(cat "$work/locked/list.txt")" "old list"
    expect_eq "locked folder" "$(names "$work/locked")" "list.txt "
  done
}

# 10 MB of lines in each input: the 121st line stops the build with its
# message; nothing is written. The times are reported, not judged.
case_huge_input_texts() {
  local small=$work/small.txt
  printf 'hotel\n' >"$small"
  yes 'cheap hotel deals downtown' | head -c 10485760 >"$work/lines.txt"
  yes 'hotel=inn' | head -c 10485760 >"$work/pairs.txt"
  local rows=(
    "--keywords|$work/lines.txt|There are too many original keywords (maximum is 120)"
    "--affix|$work/lines.txt|There are too many original prefix/append word (maximum is 120)"
    "--substitutions|$work/pairs.txt|There are too many substitutions (maximum is 120)"
  )
  local row option file message start
  for row in "${rows[@]}"; do
    IFS='|' read -r option file message <<<"$row"
    start=$(date +%s%N)
    if [ "$option" = --keywords ]; then
      run_cli -- --keywords "$file" --all-typos --quoted
    else
      run_cli -- --keywords "$small" "$option" "$file" --all-typos --quoted
    fi
    echo "10 MB to $option: stopped in $(elapsed_ms "$start") ms"
    expect_eq "$option exit status" "$status" 1
    expect_eq "$option stderr" "$err" "$message"
    expect_eq "$option stdout" "$out" ""
  done
}

# Text that is not UTF-8: the file (or standard input) and the offset of the
# first bad byte named, exit 2, nothing written.
case_invalid_utf8() {
  printf 'ok\nhot\xff\n' >"$work/k.txt"
  printf 'hotel\n' >"$work/good.txt"
  mkdir "$work/out"
  printf 'old list' >"$work/out/list.txt"

  run_cli -- --keywords "$work/k.txt" --output "$work/out/list.txt"
  expect_eq "file: exit status" "$status" 2
  expect_eq "file: stderr" "$err" \
    "tamberlo-cli: cannot read $work/k.txt: not valid UTF-8 at byte 6"
  expect_eq "old list" "$(cat "$work/out/list.txt")" "old list"
  expect_eq "output folder" "$(names "$work/out")" "list.txt "

  printf 'cheap\n\xed\xa0\x80\n' | "$cli" --keywords "$work/good.txt" --affix - \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  expect_eq "stdin: exit status" "$status" 2
  expect_eq "stdin: stderr" "$(cat "$work/stderr")" \
    "tamberlo-cli: cannot read standard input: not valid UTF-8 at byte 6"
  expect_eq "stdin: stdout" "$(cat "$work/stdout")" ""
}

# --output on whatever is at the path. A regular file (or none) is replaced
# through a temporary file; the user's own link is followed; a device or FIFO
# is written where it is, as cat would, and stays what it was; a directory is
# refused.
case_output_targets() {
  printf 'hotel\nmotel\n' >"$work/k.txt"
  local dir=$work/targets
  mkdir "$dir" "$dir/folder"
  printf 'linked list' >"$dir/linked.txt"
  ln -s linked.txt "$dir/link"
  mkfifo "$dir/fifo"
  local devices=yes
  mknod "$dir/null" c 1 3 2>/dev/null && mknod "$dir/full" c 1 7 2>/dev/null || devices=""
  [ -n "$devices" ] || echo "no character devices: mknod is not allowed here"

  # target | status | stderr | what the target is afterwards (type and bytes)
  local rows=(
    "new.txt|0||file hotel motel"
    "link|0||symlink"
    "folder|2|tamberlo-cli: cannot write $dir/folder: Is a directory|directory"
    "folder/|2|tamberlo-cli: cannot write $dir/folder/: Is a directory|directory"
  )
  [ -z "$devices" ] || rows+=(
    "null|0||character"
    "full|2|tamberlo-cli: cannot write $dir/full: No space left on device|character"
  )
  local row target want_status want_err want_after after
  for row in "${rows[@]}"; do
    IFS='|' read -r target want_status want_err want_after <<<"$row"
    echo "--output $target"
    run_cli -- --keywords "$work/k.txt" --lf --output "$dir/$target"
    expect_eq "$target: exit status" "$status" "$want_status"
    expect_eq "$target: stderr" "$err" "$want_err"
    if [ -d "$dir/$target" ]; then after=directory
    elif [ -c "$dir/$target" ]; then after=character
    elif [ -L "$dir/$target" ]; then after=symlink
    else after="file $(tr '\n' ' ' <"$dir/$target" | sed 's/ $//')"; fi
    expect_eq "$target: afterwards" "$after" "$want_after"
  done
  expect_eq "linked file" "$(cat "$dir/linked.txt")" "$(printf 'hotel\nmotel')"

  echo "--output fifo, without and with a reader"
  run_cli timeout 20 -- --keywords "$work/k.txt" --lf --output "$dir/fifo"
  expect_eq "fifo without a reader: exit status" "$status" 2
  expect_eq "fifo without a reader: stderr" "$err" \
    "tamberlo-cli: cannot write $dir/fifo: No process is reading the FIFO"
  # The reader is this shell, open before the run; the list fits the pipe.
  exec 3<>"$dir/fifo"
  run_cli timeout 20 -- --keywords "$work/k.txt" --lf --output "$dir/fifo"
  expect_eq "fifo: exit status" "$status" 0
  expect_eq "fifo: what the reader got" "$(timeout 20 dd bs=12 count=1 <&3 2>/dev/null)" \
    "$(printf 'hotel\nmotel')"
  exec 3<&-
  [ -p "$dir/fifo" ] || fail "fifo: no longer a FIFO"

  # Our own descriptors, at their own offset: what the shell wrote first stays.
  echo "--output /dev/stdout and /dev/fd/3"
  { echo header; "$cli" --keywords "$work/k.txt" --lf --output /dev/stdout; } >"$work/stdout.txt"
  expect_eq "/dev/stdout" "$(cat "$work/stdout.txt")" "$(printf 'header\nhotel\nmotel')"
  { echo header >&3; "$cli" --keywords "$work/k.txt" --lf --output /dev/fd/3; } 3>"$work/fd3.txt"
  expect_eq "/dev/fd/3" "$(cat "$work/fd3.txt")" "$(printf 'header\nhotel\nmotel')"
  "$cli" --keywords "$work/k.txt" --output /dev/fd/9 2>"$work/stderr" 9>&-
  expect_eq "closed descriptor" "$?:$(cat "$work/stderr")" \
    "2:tamberlo-cli: cannot write /dev/fd/9: Bad file descriptor"

  local expected="fifo folder link linked.txt new.txt "
  [ -z "$devices" ] || expected="fifo folder full link linked.txt new.txt null "
  expect_eq "nothing else made" "$(names "$dir")" "$expected"
}

# A shared folder (sticky, world-writable) where another user planted links
# at the output's name. Each is replaced by the new file and what it pointed
# to (a root-owned file, a block device) stays as it was; the user's own link
# to a block device, and the device itself, are refused. (As root, so that a
# link can belong to someone else.)
case_planted_links() {
  [ "$(id -u)" -eq 0 ] || skip "only root can plant a link as another user"
  printf 'hotel\nmotel\n' >"$work/k.txt"
  local shared=$work/shared
  mkdir "$shared"
  chmod 1777 "$shared"
  printf 'root only' >"$work/victim"
  printf 'disk' >"$work/disk"
  truncate -s 1M "$work/disk"
  local device
  if device=$(losetup --find --show "$work/disk" 2>/dev/null); then
    loop_device=$device
    trap 'losetup -d "$loop_device"; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
  else
    # No loop device to be had: a node of one still has a block device's type.
    device=$work/block
    mknod "$device" b 7 255 2>/dev/null || skip "neither a loop device nor mknod is allowed here"
    echo "no loop device: a block device node stands in"
  fi
  plant() {  # target name
    rm -f "$shared/$2"
    ln -s "$1" "$shared/$2"
    chown -h 65534:65534 "$shared/$2"
  }

  # what | how the link is made | status | stderr
  local rows=(
    "planted link to a root-owned file|plant $work/victim keywords.txt|0|"
    "planted link to a block device|plant $device keywords.txt|0|"
    "own link to a block device|ln -sfn $device $shared/keywords.txt|2|tamberlo-cli: cannot write $shared/keywords.txt: Is a block device"
    "the block device itself||2|tamberlo-cli: cannot write $device: Is a block device"
  )
  local row what make want_status want_err target
  for row in "${rows[@]}"; do
    IFS='|' read -r what make want_status want_err <<<"$row"
    echo "$what"
    target=$shared/keywords.txt
    if [ -n "$make" ]; then $make; else target=$device; fi
    run_cli -- --keywords "$work/k.txt" --lf --output "$target"
    expect_eq "$what: exit status" "$status" "$want_status"
    expect_eq "$what: stderr" "$err" "$want_err"
    if [ "$want_status" = 0 ]; then
      [ ! -L "$target" ] || fail "$what: the link is still there"
      expect_eq "$what: the new file" "$(cat "$target")" "$(printf 'hotel\nmotel')"
    fi
    expect_eq "$what: root-owned file" "$(cat "$work/victim")" "root only"
    [ ! -b "$device" ] || expect_eq "$what: device" "$(head -c 4 "$device")" "disk"
  done
  expect_eq "nothing else made" "$(names "$shared")" "keywords.txt "
}

# Another user flips the output's name in a shared folder between a FIFO and
# a link to a root-owned file while the CLI runs: whatever the CLI finds, the
# root-owned file is never written.
case_flipped_name() {
  [ "$(id -u)" -eq 0 ] || skip "only root can flip a name as another user"
  command -v setpriv >/dev/null || skip "no setpriv"
  printf 'hotel\nmotel\n' >"$work/k.txt"
  local shared=$work/shared
  mkdir "$shared"
  chmod 1777 "$shared"
  printf 'root only' >"$work/victim"
  chmod 0666 "$work/victim"
  setpriv --reuid=65534 --regid=65534 --clear-groups bash -c '
    cd "$1" || exit
    while :; do
      rm -f name; mkfifo name; rm -f name; ln -s "$2" name
    done' flipper "$shared" "$work/victim" 2>/dev/null &
  local flipper=$! round
  for round in $(seq 1 60); do
    run_cli timeout 20 -- --keywords "$work/k.txt" --output "$shared/name"
    case $status in
      0 | 2) ;;
      *) fail "round $round: exit status $status: $err" ;;
    esac
  done
  kill "$flipper"
  wait "$flipper" 2>/dev/null
  expect_eq "root-owned file" "$(cat "$work/victim")" "root only"
}

# --rejected and --output naming one file that does not exist yet, by two
# names (a bind mount of the folder too, where one can be made), or
# --rejected naming standard output: a usage error, nothing made.
case_same_file_names() {
  printf 'hotel\nhotel\n' >"$work/k.txt"
  local dir=$work/names
  mkdir -p "$dir/sub" "$dir/bound"
  local bound=""
  if mount --bind "$dir" "$dir/bound" 2>/dev/null; then
    bound_mount=$dir/bound
    trap 'umount "$bound_mount"; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
    bound=yes
  else
    echo "no bind mount may be made here: that row is left out"
  fi
  local same="tamberlo-cli: --rejected and --output must name different files"
  local stdout="tamberlo-cli: --rejected needs a file, not standard output"
  # rejected | output | message
  local rows=(
    "r.tsv|./r.tsv|$same"
    "r.tsv|sub/../r.tsv|$same"
    "r.tsv|$dir/r.tsv|$same"
    "$dir/sub/../r.tsv|r.tsv|$same"
    "/dev/stdout||$stdout"
    "/dev/fd/1|-|$stdout"
    "/dev/stdout|list.txt|$stdout"
  )
  [ -z "$bound" ] || rows+=("r.tsv|bound/r.tsv|$same")
  local row rejected output message
  for row in "${rows[@]}"; do
    IFS='|' read -r rejected output message <<<"$row"
    echo "--rejected $rejected --output ${output:-(none)}"
    local args=(--keywords "$work/k.txt" --dedupe --rejected "$rejected")
    [ -z "$output" ] || args+=(--output "$output")
    (cd "$dir" && "$cli" "${args[@]}" >"$work/stdout" 2>"$work/stderr" </dev/null)
    status=$?
    expect_eq "$rejected $output: exit status" "$status" 2
    expect_eq "$rejected $output: stderr" "$(head -n 1 "$work/stderr")" "$message"
    expect_eq "$rejected $output: stdout" "$(cat "$work/stdout")" ""
    expect_eq "$rejected $output: nothing made" "$(names "$dir")" "bound sub "
  done
  # Standard output already sent to the file that --rejected names.
  (cd "$dir" && "$cli" --keywords "$work/k.txt" --dedupe --rejected r.tsv >r.tsv 2>"$work/stderr")
  expect_eq "stdout into the rejected file: exit status" "$?" 2
  expect_eq "stdout into the rejected file: stderr" "$(head -n 1 "$work/stderr")" "$stdout"
}

# A file system that fills up part way: the old files stay whole, no new
# file is left behind, the system's words name the cause; with --rejected
# whichever of the two does not fit, both old files stay.
case_full_disk() {
  [ "$(id -u)" -eq 0 ] || skip "mounting a small tmpfs needs root"
  local small=$work/small
  mkdir "$small"
  mount -t tmpfs -o size=256k tmpfs "$small" 2>/dev/null || skip "no tmpfs may be mounted here"
  small_mount=$small
  trap 'umount "$small_mount"; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
  local i
  for i in $(seq 1 120); do echo "cheap hotel rooms $i"; done >"$work/typos.txt"
  # Eleven words: every typo of them is too many words for Google Ads.
  for i in $(seq 1 20); do echo "one two three four five six seven eight nine ten eleven $i"; done \
    >"$work/long.txt"
  # what | keywords | --rejected? | which file does not fit
  local rows=(
    "list alone|typos.txt|no|list.txt"
    "list with --rejected|typos.txt|yes|list.txt"
    "rejected lines|long.txt|yes|rejected.tsv"
  )
  local row what keywords with_rejected full args
  for row in "${rows[@]}"; do
    IFS='|' read -r what keywords with_rejected full <<<"$row"
    echo "$what: $full does not fit"
    printf 'old list' >"$small/list.txt"
    printf 'old rejected' >"$small/rejected.tsv"
    args=(--keywords "$work/$keywords" --all-typos --output "$small/list.txt")
    [ "$with_rejected" = no ] || args+=(--check google --rejected "$small/rejected.tsv")
    run_cli -- "${args[@]}"
    expect_eq "$what: exit status" "$status" 2
    expect_eq "$what: stderr" "$(tail -n 1 "$work/stderr")" \
      "tamberlo-cli: cannot write $small/$full: No space left on device"
    expect_eq "$what: old list" "$(head -c 100 "$small/list.txt")" "old list"
    expect_eq "$what: old rejected" "$(head -c 100 "$small/rejected.tsv")" "old rejected"
    expect_eq "$what: nothing left behind" "$(names "$small")" "list.txt rejected.tsv "
  done
}

# Each cleanup signal with --rejected, landing while the list's new file is
# being written (the rejected file's new one is complete by then): both old
# files stay, no new file is left, the status is the signal's.
case_signals_with_rejected() {
  local i
  for i in $(seq 0 9); do echo "cheap hotel rooms number $i"; done >"$work/k.txt"
  for i in $(seq 0 49); do echo "city $i"; done >"$work/a.txt"
  local dir=$work/out
  mkdir "$dir"
  local signal pid hit
  for signal in INT TERM HUP PIPE; do
    hit=""
    for _ in 1 2 3 4 5; do
      printf 'old list' >"$dir/list.txt"
      printf 'old rejected' >"$dir/rejected.tsv"
      # With job control, so that the background run does not start with
      # SIGINT ignored.
      set -m
      "$cli" --keywords "$work/k.txt" --affix "$work/a.txt" --all-typos --quoted --bracketed \
        --dedupe --rejected "$dir/rejected.tsv" --output "$dir/list.txt" \
        >/dev/null 2>"$work/stderr" </dev/null &
      pid=$!
      set +m
      while kill -0 "$pid" 2>/dev/null; do
        if compgen -G "$dir/.list.txt.*" >/dev/null; then
          kill -s "$signal" "$pid"
          hit=yes
          break
        fi
      done
      wait "$pid"
      status=$?
      if [ "$(head -c 100 "$dir/list.txt")" != "old list" ]; then
        hit=""  # renamed before the signal landed: proves nothing, again
        continue
      fi
      [ -n "$hit" ] || fail "SIG$signal: the run ended without a new list: $(cat "$work/stderr")"
      expect_eq "SIG$signal: exit status" "$status" $((128 + $(kill -l "$signal")))
      expect_eq "SIG$signal: old rejected" "$(head -c 100 "$dir/rejected.tsv")" "old rejected"
      expect_eq "SIG$signal: nothing left behind" "$(names "$dir")" "list.txt rejected.tsv "
      break
    done
    [ -n "$hit" ] || fail "SIG$signal: every run finished before its signal"
  done
}

# Standard input that cannot be read is an input error naming it, not an
# empty text.
case_unreadable_stdin() {
  local rows=(
    "a directory|tamberlo-cli: cannot read standard input: Is a directory"
    "closed|tamberlo-cli: cannot read standard input: Bad file descriptor"
  )
  local row what want
  for row in "${rows[@]}"; do
    IFS='|' read -r what want <<<"$row"
    echo "standard input: $what"
    if [ "$what" = closed ]; then
      "$cli" --keywords - <&- >"$work/stdout" 2>"$work/stderr"
    else
      "$cli" --keywords - </ >"$work/stdout" 2>"$work/stderr"
    fi
    status=$?
    expect_eq "$what: exit status" "$status" 2
    expect_eq "$what: stderr" "$(cat "$work/stderr")" "$want"
    expect_eq "$what: stdout" "$(cat "$work/stdout")" ""
  done
}

# An input costs its size once: a keyword file of 121+ lines that fits in the
# address space once but not twice still gets the 121st-line message. Random
# bytes stop at the first one that is not UTF-8 (the time is reported).
case_inputs_read_once() {
  [ -z "${TAMBERLO_SANITIZED:-}" ] || skip "AddressSanitizer cannot run under an address-space limit"
  local mib=32 limit_kib
  yes 'cheap hotel deals downtown' | head -c $((mib * 1024 * 1024)) >"$work/big.txt"
  # What the program maps before reading anything, plus the file once and a
  # half: a second copy does not fit.
  limit_kib=$(((mib * 3 / 2 + 16) * 1024))
  local target
  for target in "$work/big.txt" -; do
    echo "$mib MiB of keywords from $target under ulimit -v $limit_kib"
    if [ "$target" = - ]; then
      bash -c 'ulimit -v "$1" && exec "$2" --keywords - <"$3"' limit "$limit_kib" "$cli" \
        "$work/big.txt" >"$work/stdout" 2>"$work/stderr"
    else
      bash -c 'ulimit -v "$1" && exec "$2" --keywords "$3"' limit "$limit_kib" "$cli" \
        "$work/big.txt" >"$work/stdout" 2>"$work/stderr" </dev/null
    fi
    status=$?
    expect_eq "exit status" "$status" 1
    expect_eq "stderr" "$(cat "$work/stderr")" \
      "There are too many original keywords (maximum is 120)"
  done

  local start
  start=$(date +%s%N)
  run_cli -- --keywords /dev/urandom
  echo "/dev/urandom refused in $(elapsed_ms "$start") ms"
  expect_eq "urandom: exit status" "$status" 2
  case $err in
    "tamberlo-cli: cannot read /dev/urandom: not valid UTF-8 at byte "[0-9]*) ;;
    *) fail "urandom: stderr: got [$err]" ;;
  esac
}

# In a 256 MiB memory cgroup, the largest all-typos list does not fit. The
# system would let its reserve succeed and kill the process once the pages
# are touched; the CLI asks first and gives the engine's message, exit 1,
# nothing written. A small list in the same cgroup is still made.
case_memory_cgroup() {
  [ -f "$bench/keywords.txt" ] || skip "benchmark inputs not found in $bench"
  cgroup=""
  make_memory_cgroup $((256 * 1024 * 1024)) || skip "no memory cgroup may be created here"
  trap 'rmdir "$cgroup" 2>/dev/null; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
  local in_cgroup=(bash -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' in_cgroup "$cgroup")
  mkdir "$work/out"
  printf 'old list' >"$work/out/list.txt"
  local target
  for target in - "$work/out/list.txt"; do
    echo "cgroup of 256 MiB, --output $target"
    run_cli "${in_cgroup[@]}" -- --keywords "$bench/keywords.txt" \
      --affix "$bench/affixes-cities.txt" --all-typos --quoted --bracketed --output "$target"
    expect_eq "exit status" "$status" 1
    expect_eq "stderr" "$err" "There is not enough memory to create the list"
    expect_eq "stdout" "$out" ""
    expect_eq "old list" "$(cat "$work/out/list.txt")" "old list"
    expect_eq "output folder" "$(names "$work/out")" "list.txt "
  done
  printf 'hotel\nmotel\n' >"$work/k.txt"
  run_cli "${in_cgroup[@]}" -- --keywords "$work/k.txt" --all-typos
  expect_eq "small list: exit status" "$status" 0
  expect_eq "small list: stderr" "$err" ""
}

# Endless input under an address-space limit is stopped at the budget with
# the memory message naming it, not cut short by a failed allocation.
case_endless_input_address_space() {
  [ -z "${TAMBERLO_SANITIZED:-}" ] || skip "AddressSanitizer cannot run under an address-space limit"
  local memory="There is not enough memory to create the list" limit
  for limit in 100000 400000; do
    echo "ulimit -v $limit: /dev/zero and yes through a pipe"
    run_cli bash -c 'ulimit -v "$1" && shift && exec "$@"' limit "$limit" -- --keywords /dev/zero
    expect_eq "/dev/zero: exit status" "$status" 1
    expect_eq "/dev/zero: stderr" "$err" "$memory: /dev/zero is too big to read"
    run_cli bash -c 'ulimit -v "$1" && yes | "$2" --keywords -' limit "$limit" "$cli" --
    expect_eq "yes: exit status" "$status" 1
    expect_eq "yes: stderr" "$err" "$memory: standard input is too big to read"
  done
}

# In a 512 MiB memory cgroup, inputs too big for it are refused with the
# memory message naming them, exit 1, where the kernel used to kill the
# program (137): endless ones (/dev/zero, yes through a pipe), a 700 MB
# one-line keywords file, a 600 MB data file (sparse files: their size alone
# must refuse them). Then, with 450 MB of page cache charged to the group by
# files it wrote, a 90 MB list is still made: cache the kernel reclaims is
# not memory in use. The group's peaks are reported.
case_memory_cgroup_inputs() {
  [ -z "${TAMBERLO_SANITIZED:-}" ] || skip "AddressSanitizer's shadow memory is charged to the group"
  [ -f "$bench/keywords.txt" ] || skip "benchmark inputs not found in $bench"
  cgroup=""
  make_memory_cgroup $((512 * 1024 * 1024)) || skip "no memory cgroup may be created here"
  trap 'rmdir "$cgroup" 2>/dev/null; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
  local in_cgroup=(bash -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' in_cgroup "$cgroup")
  truncate -s 700M "$work/one-line.txt"
  mkdir "$work/data"
  truncate -s 600M "$work/data/Misspellings.text"
  local memory="There is not enough memory to create the list"
  # what | command after the cgroup's wrapper | stderr
  local rows=(
    "/dev/zero|$cli --keywords /dev/zero|$memory: /dev/zero is too big to read"
    "700 MB one-line file|$cli --keywords $work/one-line.txt|$memory: $work/one-line.txt is too big to read"
    "600 MB data file|$cli --keywords $bench/keywords.txt --common-typos --data-dir $work/data|$memory"
  )
  local row what command want
  group_peak >/dev/null
  run_cli "${in_cgroup[@]}" bash -c 'yes | "$0" --keywords -' "$cli" --
  expect_eq "yes through a pipe: exit status" "$status" 1
  expect_eq "yes through a pipe: stderr" "$err" "$memory: standard input is too big to read"
  echo "yes through a pipe: exit $status, group peak $(group_peak) MiB"
  for row in "${rows[@]}"; do
    IFS='|' read -r what command want <<<"$row"
    # shellcheck disable=SC2086  # the command is words without spaces in them
    run_cli "${in_cgroup[@]}" -- ${command#"$cli" }
    expect_eq "$what: exit status" "$status" 1
    expect_eq "$what: stderr" "$err" "$want"
    echo "$what: exit $status, group peak $(group_peak) MiB"
  done

  "${in_cgroup[@]}" dd if=/dev/zero of="$work/cache" bs=1M count=450 status=none
  echo "450 MB written: group peak $(group_peak) MiB"
  run_cli "${in_cgroup[@]}" -- --keywords "$bench/keywords.txt" --affix "$bench/affixes-states.txt" \
    --all-typos --quoted --output "$work/list.txt"
  expect_eq "90 MB list after page cache: exit status" "$status" 0
  expect_eq "90 MB list after page cache: stderr" "$err" ""
  echo "90 MB list ($(stat -c %s "$work/list.txt" 2>/dev/null) bytes): exit $status, group peak $(group_peak) MiB"
}

if ! declare -F "case_$case_name" >/dev/null; then
  echo "unknown case '$case_name'" >&2
  exit 2
fi
"case_$case_name"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
