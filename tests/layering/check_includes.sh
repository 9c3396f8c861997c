#!/usr/bin/env bash
# Fails when a folder includes a part of ours that it must not, or climbs out
# of its folder with "../", or includes Qt outside the framework. The include
# roots of the build already stop most of this from compiling; this also
# covers what a target gets through the libraries it links.
#
#   bash tests/layering/check_includes.sh SOURCE_ROOT
set -euo pipefail
root=${1:?usage: check_includes.sh SOURCE_ROOT}

# Part, and the parts of ours it may include besides itself. A new part adds
# a row; a row whose folder does not exist yet is skipped.
allowed=(
  "engine:"
  "platforms:engine"
  "os:"
  "framework:os"
  "resources:framework"
  "places:"
  "app:engine platforms places framework resources os"
  "cli:engine platforms places os"
  "clipboard_helper:os"
)
# Folders of ours that no part may include.
not_parts="tests bench fuzz samples packaging scripts"
qt_users="framework"

known=" $not_parts "
for row in "${allowed[@]}"; do known+="${row%%:*} "; done

violations=0
report() {
  printf '%s\n' "$1"
  violations=$((violations + 1))
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'

check_part() {
  local part=$1 may=" $2 " permitted=${2:-nothing of ours} file line number text target first
  while IFS= read -r -d '' file; do
    while IFS=: read -r number text; do
      [[ $text =~ $include_pattern ]] || continue
      target=${BASH_REMATCH[1]}
      first=${target%%/*}
      line="${file#"$root"/}:$number"
      if [[ $target == ../* || $target == */../* ]]; then
        report "$line: $part climbs out of its folder: $target"
      elif [[ $target == "$first" ]]; then
        case $target in
          Q[A-Z]* | Qt*) [[ " $qt_users " == *" $part "* ]] || report "$line: $part may not include Qt: $target" ;;
        esac
      elif [[ $first == "$part" ]]; then
        :
      elif [[ $first == Qt* ]]; then
        [[ " $qt_users " == *" $part "* ]] || report "$line: $part may not include Qt: $target"
      elif [[ $known == *" $first "* && $may != *" $first "* ]]; then
        report "$line: $part may not include $target (it may include: $permitted)"
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
  done < <(find "$root/$part" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
}

checked=()
for row in "${allowed[@]}"; do
  part=${row%%:*}
  [ -d "$root/$part" ] || continue
  checked+=("$part")
  check_part "$part" "${row#*:}"
done

if [ "$violations" -gt 0 ]; then
  echo "$violations include(s) break the layering" >&2
  exit 1
fi
echo "layering holds for: ${checked[*]}"
