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
cli=$2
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
# through a temporary file; anything else is written where it is, as cat
# would, and stays what it was; a directory is refused.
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
    "link|0||file hotel motel"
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
  expect_eq "linked file" "$(cat "$dir/linked.txt")" "linked list"

  echo "--output fifo, with a reader"
  # With a deadline: a FIFO replaced by a file would leave its reader waiting.
  timeout 20 cat "$dir/fifo" >"$work/from_fifo" &
  local reader=$!
  run_cli timeout 20 -- --keywords "$work/k.txt" --lf --output "$dir/fifo"
  wait "$reader"
  expect_eq "fifo: exit status" "$status" 0
  expect_eq "fifo: what the reader got" "$(cat "$work/from_fifo")" "$(printf 'hotel\nmotel')"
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

# make_memory_cgroup BYTES: a memory cgroup below our own with that limit, in
# $cgroup; a cgroup v2 child where the memory controller can be had, else a v1
# one. Fails where we may create neither.
make_memory_cgroup() {
  local bytes=$1 own mount
  own=$(sed -n 's/^0:://p' /proc/self/cgroup)
  mount=$(awk '$9 == "cgroup2" { print $5; exit }' /proc/self/mountinfo)
  if [ -n "$own" ] && [ -n "$mount" ] && grep -qw memory "$mount$own/cgroup.controllers" 2>/dev/null; then
    grep -qw memory "$mount$own/cgroup.subtree_control" ||
      echo +memory >"$mount$own/cgroup.subtree_control" 2>/dev/null
    cgroup=$mount$own/tamberlo-test-$$
    if mkdir "$cgroup" 2>/dev/null; then
      echo "$bytes" >"$cgroup/memory.max" 2>/dev/null && echo "$bytes" >"$cgroup/memory.swap.max" 2>/dev/null
      [ -f "$cgroup/memory.max" ] && [ "$(cat "$cgroup/memory.max")" = "$bytes" ] && return 0
      rmdir "$cgroup"
    fi
  fi
  own=$(sed -n 's/^[0-9]*:\([^:]*,\)\{0,1\}memory\(,[^:]*\)\{0,1\}://p' /proc/self/cgroup)
  mount=$(awk '$9 == "cgroup" && $NF ~ /(^|,)memory(,|$)/ { print $5; exit }' /proc/self/mountinfo)
  [ -n "$own" ] && [ -n "$mount" ] || return 1
  cgroup=$mount${own%/}/tamberlo-test-$$
  mkdir "$cgroup" 2>/dev/null || return 1
  if echo "$bytes" >"$cgroup/memory.limit_in_bytes" 2>/dev/null; then
    [ ! -f "$cgroup/memory.memsw.limit_in_bytes" ] || echo "$bytes" >"$cgroup/memory.memsw.limit_in_bytes" 2>/dev/null
    return 0
  fi
  rmdir "$cgroup"
  return 1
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
