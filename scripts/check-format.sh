#!/usr/bin/env bash
# Checks that the C and C++ files changed since the tree was last formatted as a whole follow
# .clang-format; prints the files that do not and fails.
#
# The tree was formatted in one commit, the one that last changed .clang-format; every file
# changed after it (committed, staged, in the working tree or new and untracked) is checked, so
# what lands stays formatted without checking 1500 unchanged files on every run. Outside a git
# checkout every file is checked. Fix a file with `clang-format -i FILE`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

files=()
if git rev-parse --is-inside-work-tree > /dev/null 2>&1 && base=$(git log -1 --format=%H -- .clang-format) \
    && [ -n "$base" ]; then
  while IFS= read -r f; do
    [ -f "$f" ] && files+=("$f")
  done < <({ git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
             git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
else
  while IFS= read -r f; do files+=("$f"); done \
    < <(find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no changed C++ files"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" > /dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} changed files differ from .clang-format (clang-format -i FILE):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} changed files follow .clang-format"
