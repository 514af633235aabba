#!/usr/bin/env bash
# Keeps the sources in the layout their folder's .clang-format describes.
#   tools/format.sh           check every tracked source (exit 1 on a difference)
#   tools/format.sh --fix     rewrite the tracked sources that differ
#   tools/format.sh [--fix] FILE...   only these files
# Generated tables (*_generated.*) are written by their generators and left
# as they come out.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=check
if [[ "${1:-}" == "--fix" ]]; then mode=fix; shift; fi
clang_format="${CLANG_FORMAT:-clang-format}"

if [[ $# -gt 0 ]]; then
  files=("$@")
else
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' | grep -v '_generated\.')
  else
    # An exported tree without its history: every source but the build trees.
    mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \
      -o -name '*.cc' -o -name '*.c' \) ! -name '*_generated.*' -print | sed 's|^\./||')
  fi
fi
[[ ${#files[@]} -eq 0 ]] && exit 0

if [[ "$mode" == fix ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 "$clang_format" -i
else
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 "$clang_format" --dry-run -Werror
fi
