#!/usr/bin/env bash
# Runs the commands of README.md's sh blocks as written, block after block,
# in this checkout after the quick start, as a reader would type them; fails
# at the first that fails, or when they leave a file outside build/.
#
# What the commands would do to the machine or the user's home goes to a
# scratch directory instead: HOME is a fresh one (the ~/.local install lands
# there and ~/.local/bin goes on the PATH, as the README asks), and
# "sudo cmake --install" installs under a scratch DESTDIR, so /usr is left to
# the package. The package's own apt-get lines run as root (or through a sudo
# that needs no password) and are skipped with a note otherwise. Where there
# is no sudo, root runs the command directly. A question (apt-get's "Do you
# want to continue?") is answered yes.
#
# A command scripts/test.sh has just run itself, given as a line of
# TAMBERLO_README_ALREADY_RUN, is named and not run again.
#
#   tests/readme/run.sh            (the quick start block itself is not run)
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamberlo-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "README commands FAILED: $*" >&2
  exit 1
}

# The sh blocks outside the quick start, one file each, numbered in order.
mkdir -p "$scratch/blocks" "$scratch/bin" "$scratch/home"
awk -v dir="$scratch/blocks" '
  /^## / { quick = ($0 == "## Quick start") }
  /^```sh$/ { if (!quick) { n++; file = sprintf("%s/%02d.sh", dir, n) } ; inside = 1; next }
  /^```$/ { inside = 0; file = ""; next }
  inside && file != "" { print > file }
' README.md
blocks=("$scratch"/blocks/*.sh)
[ -e "${blocks[0]}" ] || fail "no sh blocks in README.md"

real_sudo=$(command -v sudo || true)
cat >"$scratch/bin/sudo" <<SUDO
#!/usr/bin/env bash
# The README's sudo, for this run.
set -euo pipefail
if [ "\$1" = cmake ] && [ "\${2:-}" = --install ]; then
  DESTDIR="$scratch/root" exec "\$@"
fi
if [ "\$(id -u)" -eq 0 ]; then exec "\$@"; fi
if [ -n "$real_sudo" ] && "$real_sudo" -n true 2>/dev/null; then exec "$real_sudo" "\$@"; fi
echo "  skipped, needs root: sudo \$*"
SUDO
chmod +x "$scratch/bin/sudo"

before=$(git status --porcelain)
for block in "${blocks[@]}"; do
  printf '\n--> README block %s:\n' "$(basename "$block" .sh)"
  sed 's/^/    /' "$block"
  while IFS= read -r done_line; do
    [ -n "$done_line" ] || continue
    if grep -qxF -- "$done_line" "$block"; then
      echo "  (run above: $done_line)"
      grep -vxF -- "$done_line" "$block" >"$block.rest" || true
      mv "$block.rest" "$block"
    fi
  done <<<"${TAMBERLO_README_ALREADY_RUN:-}"
  (cd "$repo" && HOME="$scratch/home" PATH="$scratch/bin:$scratch/home/.local/bin:$PATH" \
    bash -euo pipefail "$block" < <(yes)) || fail "block $(basename "$block" .sh) (above)"
done

after=$(git status --porcelain)
[ "$after" = "$before" ] || fail "files left outside build/: $(diff <(echo "$before") <(echo "$after"))"
echo "every README command ran as written"
