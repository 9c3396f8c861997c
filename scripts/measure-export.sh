#!/bin/bash
# Whole tamberlo-cli runs of the export on the largest list (the max-all-typos
# scenario of bench/data: 286 MB, 10.4 million lines), each beside the floor
# for its output (writing as many bytes into fresh memory) and the list's
# size, and a user's alternatives for --dedupe on the same list (sort -u,
# awk). Prints figures; nothing passes or fails.
#
#   scripts/measure-export.sh [--runs N] [--rounds R] [--cli PATH] [--dir DIR]
#
# Each figure is the shortest of N runs (3). The files go into DIR (a new
# folder under ${TMPDIR:-/tmp}); on tmpfs (--dir /dev/shm/x) the disk's
# writeback stays out of the figures. Last, text --dedupe and LC_ALL=C
# sort -u take turns for R rounds (5), back to back, so that both meet the
# same load: each round, and the median and range of each and of the ratio.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
runs=3
rounds=5
cli="$here/build/release/cli/tamberlo-cli"
dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--rounds R] [--cli PATH] [--dir DIR]" >&2; exit 2 ;;
  esac
done
[ -x "$cli" ] || { echo "$0: no $cli (cmake --build --preset release)" >&2; exit 1; }
if [ -z "$dir" ]; then dir=$(mktemp -d "${TMPDIR:-/tmp}/measure-export.XXXXXX"); fi
mkdir -p "$dir"
trap 'rm -rf "$dir"/out "$dir"/list.txt' EXIT

data="$here/bench/data"
list_args=(--keywords "$data/keywords.txt" --affix "$data/affixes-cities.txt"
           --quoted --bracketed --all-typos)

# The shortest wall time of `runs` runs of "$@" and the peak of the last,
# as "seconds kilobytes".
best_of() {
  local best="" peak=0 line
  for _ in $(seq "$runs"); do
    rm -rf "$dir/out" && mkdir -p "$dir/out"
    line=$(/usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1)
    local wall=${line% *}
    peak=${line#* }
    if [ -z "$best" ] || awk "BEGIN { exit !($wall < $best) }"; then best=$wall; fi
  done
  echo "$best $peak"
}

# Writing `bytes` into fresh memory, the shortest of `runs`.
floor_of() {
  python3 - "$1" "$runs" <<'EOF'
import ctypes, mmap, sys, time
size, runs = int(sys.argv[1]), int(sys.argv[2])
best = float("inf")
for _ in range(runs):
    memory = mmap.mmap(-1, size)
    view = (ctypes.c_char * size).from_buffer(memory)
    start = time.perf_counter()
    ctypes.memset(view, 1, size)
    best = min(best, time.perf_counter() - start)
    del view
    memory.close()
print(f"{best:.3f}")
EOF
}

"$cli" "${list_args[@]}" --output "$dir/list.txt"
list_bytes=$(stat -c %s "$dir/list.txt")
printf '%-34s %8s %8s %9s %8s %8s %7s\n' scenario seconds floor "x floor" "out MB" "peak MB" "x list"

report() {
  local name=$1 result=$2 bytes=$3
  local wall=${result% *} peak=${result#* }
  local floor
  floor=$(floor_of "$bytes")
  awk -v n="$name" -v w="$wall" -v f="$floor" -v b="$bytes" -v p="$peak" -v l="$list_bytes" \
    'BEGIN { printf "%-34s %8.2f %8.3f %9.1f %8.0f %8.0f %7.2f\n", n, w, f, w / f, b / 1e6, p * 1024 / 1e6, p * 1024 / l }'
}

scenario() {
  local name=$1
  shift
  local result
  result=$(best_of "$cli" "${list_args[@]}" --output "$dir/out/out.csv" "$@")
  report "$name" "$result" "$(cat "$dir"/out/* | wc -c)"
}

scenario "google --check google --dedupe" --format google-ads-editor --campaign C --ad-group G \
  --check google --dedupe
scenario "google, per word and match" --format google-ads-editor --campaign C \
  --ad-group "H {word} {match}" --group-by word,match --check google --dedupe
scenario "google, per keyword" --format google-ads-editor --campaign C \
  --ad-group "H {keyword}" --group-by keyword --check google --dedupe
scenario "microsoft --check microsoft --dedupe" --format microsoft-ads --campaign C --ad-group G \
  --check microsoft --dedupe
scenario "microsoft, per word" --format microsoft-ads --campaign C --ad-group "H {word}" \
  --group-by word --check microsoft --dedupe
scenario "text --dedupe" --dedupe
scenario "text --check google" --check google
scenario "the list alone"

# A user's alternatives, on the list as a file (case-sensitive; ours folds
# case and spacing as the platforms do).
alternative() {
  local name=$1
  shift
  local result
  result=$(best_of "$@")
  report "$name" "$result" "$(stat -c %s "$dir/out/alt.txt")"
}
alternative "LC_ALL=C sort -u" env LC_ALL=C sort -u "$dir/list.txt" -o "$dir/out/alt.txt"
alternative "awk '!seen[\$0]++'" sh -c "awk '!seen[\$0]++' '$dir/list.txt' > '$dir/out/alt.txt'"

# text --dedupe and sort -u in turns: the wall time of one run of "$@".
wall_of() {
  rm -rf "$dir/out" && mkdir -p "$dir/out"
  /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1
}
echo
echo "text --dedupe against LC_ALL=C sort -u, $rounds rounds in turns (seconds):"
ours=() theirs=()
for round in $(seq "$rounds"); do
  ours+=("$(wall_of "$cli" "${list_args[@]}" --output "$dir/out/out.txt" --dedupe)")
  theirs+=("$(wall_of env LC_ALL=C sort -u "$dir/list.txt" -o "$dir/out/alt.txt")")
  awk -v r="$round" -v a="${ours[-1]}" -v b="${theirs[-1]}" \
    'BEGIN { printf "  round %d: text --dedupe %.2f, sort -u %.2f, %.1fx\n", r, a, b, b / a }'
done
printf '%s\n' "${ours[@]}" | paste -d' ' - <(printf '%s\n' "${theirs[@]}") | awk '
  { a[NR] = $1; b[NR] = $2; x[NR] = $2 / $1 }
  function median(v, n,   i, j, t, s) {
    for (i = 1; i <= n; i++) s[i] = v[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  function low(v, n,   i, m) { m = v[1]; for (i = 2; i <= n; i++) if (v[i] < m) m = v[i]; return m }
  function high(v, n,   i, m) { m = v[1]; for (i = 2; i <= n; i++) if (v[i] > m) m = v[i]; return m }
  END {
    printf "  median: text --dedupe %.2f (%.2f-%.2f), sort -u %.2f (%.2f-%.2f), ratio %.1fx (%.1f-%.1fx)\n",
      median(a, NR), low(a, NR), high(a, NR), median(b, NR), low(b, NR), high(b, NR),
      median(x, NR), low(x, NR), high(x, NR)
  }'
