#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset) and runs each for a fixed
# time, all targets at once. Exits non-zero if any target finds a crash, a
# hang or a leak; the input that did it is kept under build/fuzz/artifacts/.
#
#   bash scripts/fuzz.sh [--seconds N] [--workers W] [--target NAME]...
#
# --seconds N   time per target (default 20, what CI uses)
# --workers W   processes per target, sharing one corpus (libFuzzer -fork)
# --target NAME run only this target (repeatable; default: all)
#
# New corpus entries collect in build/fuzz/corpus/<target>/; the seeds in
# fuzz/corpus/<target>/ are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=20
workers=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --seconds=*) seconds=${1#*=}; shift ;;
    --workers) workers=$2; shift 2 ;;
    --workers=*) workers=${1#*=}; shift ;;
    --target) targets+=("$2"); shift 2 ;;
    --target=*) targets+=("${1#*=}"); shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "fuzz.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_build_list fuzz_misspellings_diff fuzz_utf8 fuzz_cli fuzz_export)
fi

build=$root/build/fuzz
echo "Building the fuzz targets in build/fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

echo "Fuzzing for ${seconds} s, all at once: ${targets[*]}"

pids=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  work=$build/work/$target
  # The targets' scratch directories go here, so a worker that libFuzzer
  # kills cannot leave them in /tmp.
  rm -rf "$work"
  mkdir -p "$corpus" "$artifacts" "$work/tmp"
  flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096
         -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [ -f "$root/fuzz/dict/$target.dict" ]; then flags+=(-dict="$root/fuzz/dict/$target.dict"); fi
  if [ "$workers" -gt 1 ]; then flags+=(-fork="$workers"); fi
  # Absolute paths throughout: fuzz_cli changes directory while it runs.
  (cd "$work" && TMPDIR=$work/tmp exec "$build/fuzz/$target" "${flags[@]}" "$corpus" \
    "$root/fuzz/corpus/$target") \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$build/$target.log
  status=0
  wait "${pids[$i]}" || status=$?
  # The last status line carries the execution count and the coverage (in
  # -fork mode the parent's line counts every worker's executions).
  stats=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(sed -E -n 's/^#([0-9]+).*/\1/p' <<<"$stats")
  if [ "$status" -ne 0 ]; then
    failed=1
    printf '%-24s FAILED (exit %d), log %s\n' "$target" "$status" "$log"
    tail -n 60 "$log"
  else
    printf '%-24s ok  %s  [%s]\n' "$target" "${runs:+executions $runs}" "$stats"
  fi
done
exit "$failed"
