#!/usr/bin/env bash
# Checks an installed Tamberlo tree: the bin/ symlinks, the programs and the
# data file together in lib/tamberlo, the desktop files, and that the installed
# tamberlo-cli, started through its symlink from elsewhere, finds the data file
# and gives byte for byte the list of the build tree's tamberlo-cli.
#
#   check-installed.sh PREFIX BUILD_TREE_CLI [--gui]
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX BUILD_TREE_CLI [--gui]" >&2
  exit 2
fi
prefix=$1
build_cli=$(readlink -f "$2")
gui=${3:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
program_dir="$prefix/lib/tamberlo"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

check_link() {
  local name=$1 link="$prefix/bin/$1" target
  if [ ! -L "$link" ]; then
    fail "$link is not a symlink"
    return
  fi
  target=$(readlink "$link")
  case $target in
    /*) fail "$link points to an absolute path ($target); the tree could not be moved" ;;
  esac
  if [ "$(readlink -f "$link")" != "$(readlink -f "$program_dir/$name")" ]; then
    fail "$link resolves to $(readlink -f "$link"), not $program_dir/$name"
  fi
  [ -x "$program_dir/$name" ] || fail "$program_dir/$name is missing or not executable"
}

check_link tamberlo-cli
if cmp -s "$program_dir/cities.tsv" "$source_dir/resources/places/cities.tsv"; then :; else
  fail "$program_dir/cities.tsv is missing or differs from resources/places/cities.tsv"
fi
if cmp -s "$program_dir/Misspellings.text" "$source_dir/resources/Misspellings.text"; then :; else
  fail "$program_dir/Misspellings.text is missing or differs from resources/Misspellings.text"
fi

if [ "$gui" = --gui ]; then
  check_link tamberlo
  [ -x "$program_dir/tamberlo-clipboard" ] || fail "$program_dir/tamberlo-clipboard is missing"
  for f in share/applications/tamberlo.desktop \
    share/metainfo/io.github.tamberlo.Tamberlo.metainfo.xml \
    share/icons/hicolor/scalable/apps/tamberlo.svg \
    share/icons/hicolor/16x16/apps/tamberlo.png \
    share/icons/hicolor/256x256/apps/tamberlo.png \
    share/man/man1/tamberlo.1.gz; do
    [ -f "$prefix/$f" ] || fail "$prefix/$f is missing"
  done
fi
[ -f "$prefix/share/man/man1/tamberlo-cli.1.gz" ] || fail "the tamberlo-cli man page is missing"

# A sample built from the first pair of the shipped data file that works both
# ways: its correct word must come back misspelled.
pair=$(awk 'NR > 1 && /^[^ ]+->[^ ]+\r$/ { sub(/\r$/, ""); print; exit }' \
  "$source_dir/resources/Misspellings.text")
if [ -z "$pair" ]; then
  fail "resources/Misspellings.text has no single-word pair to try"
else
  wrong=${pair%%->*}
  right=${pair#*->}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  printf 'cheap %s\n%s deals\nhotel rooms\n' "$right" "$right" >"$work/keywords.txt"

  # Run from an unrelated directory so only the executable's own directory can
  # supply the data file.
  status=0
  (cd "$work" && "$prefix/bin/tamberlo-cli" --keywords keywords.txt --common-typos \
    >installed.out 2>installed.err) || status=$?
  [ "$status" -eq 0 ] || fail "installed tamberlo-cli exited with $status"
  if [ -s "$work/installed.err" ]; then
    fail "installed tamberlo-cli complained: $(cat "$work/installed.err")"
  fi
  if tr -d '\r' <"$work/installed.out" | grep -Fxq "cheap $wrong"; then :; else
    fail "installed tamberlo-cli gave no misspelled line 'cheap $wrong' (data file not found beside the executable?)"
  fi

  status=0
  (cd "$work" && "$build_cli" --keywords keywords.txt --common-typos >build.out 2>build.err) ||
    status=$?
  [ "$status" -eq 0 ] || fail "build-tree tamberlo-cli ($build_cli) exited with $status"
  if cmp -s "$work/installed.out" "$work/build.out"; then :; else
    fail "installed and build-tree tamberlo-cli give different lists"
    diff <(tr -d '\r' <"$work/build.out") <(tr -d '\r' <"$work/installed.out") | head -20 >&2 || true
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed for the tree installed in $prefix" >&2
  exit 1
fi
echo "installed tree in $prefix: all checks passed"
