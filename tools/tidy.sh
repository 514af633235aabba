#!/usr/bin/env bash
# Static checks of the C++ sources changed since BASE (default: the last 20
# commits), so that every submission's changes are checked without paying
# for the whole tree:
#   - clang-tidy with the .clang-tidy of each file's folder, on the changed
#     translation units of the ci tree (build/ci/compile_commands.json, or
#     the tree GAVLIN_TIDY_BUILD_DIR names); a changed header is checked
#     through the translation units that include it among those, and through
#     its own .cpp beside it;
#   - tools/check_empty_catch.py on every tracked source (it takes a few
#     seconds), so that no empty catch block comes back anywhere.
# For clang-tidy, a file whose change only moves white space (a reformatting
# commit) holds nothing new to check and is left out. Exits 1 on any
# finding.
#   tools/tidy.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir="${GAVLIN_TIDY_BUILD_DIR:-build/ci}"
clang_tidy="${CLANG_TIDY:-clang-tidy}"

if [[ $# -gt 0 ]]; then
  base="$1"
elif git rev-parse -q --verify HEAD~20 >/dev/null; then
  base=HEAD~20
else
  # A shorter history: everything since the first commit.
  base=$(git rev-list --max-parents=0 HEAD | tail -n 1)
fi
if [[ ! -f "$build_dir/compile_commands.json" ]]; then
  echo "tidy: no $build_dir/compile_commands.json; configure the tree first (cmake --preset ci)" >&2
  exit 2
fi

# The test programs' precompiled header is g++'s, which clang cannot read:
# the checks run on a copy of the compile database without it (each test
# source includes what it uses itself).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$build_dir/compile_commands.json" "$work/compile_commands.json" <<'PY'
import json, re, sys
db = json.load(open(sys.argv[1]))
for entry in db:
    if "command" in entry:
        entry["command"] = re.sub(r" -include \S*cmake_pch\.hxx| -fpch-preprocess| -Winvalid-pch", "",
                                  entry["command"])
json.dump(db, open(sys.argv[2], "w"))
PY

squeezed() { tr -d '[:space:]' | md5sum; }
changed=()
while IFS= read -r file; do
  [[ -f "$file" ]] || continue
  if [[ "$(git show "$base:$file" 2>/dev/null | squeezed)" != "$(squeezed <"$file")" ]]; then
    changed+=("$file")
  fi
done < <(git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' | grep -v '_generated\.' || true)
status=0
git ls-files -z -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' | xargs -0 python3 tools/check_empty_catch.py || status=1
if [[ ${#changed[@]} -eq 0 ]]; then
  echo "tidy: no C++ source changed since $base"
  exit $status
fi

# The translation units to run: changed ones the tree compiles, and the
# .cpp beside each changed header. Findings are shown in changed headers
# only (the header filter), not in every header a unit includes.
mapfile -t units < <(printf '%s\n' "${changed[@]}" | python3 -c '
import json, os, sys
root, db = sys.argv[1], sys.argv[2]
compiled = {os.path.relpath(os.path.join(e["directory"], e["file"]), root)
            for e in json.load(open(db))}
units = set()
for path in sys.stdin.read().split():
    stem, ext = os.path.splitext(path)
    candidates = [path] if ext in (".cpp", ".cc", ".c") else [stem + ".cpp", stem + ".cc"]
    units.update(c for c in candidates if c in compiled)
# Nothing at all when no unit is left (sources the tree does not build,
# the benchmarks for one): an empty line would be taken for a unit.
if units:
    print("\n".join(sorted(units)))
' "$root" "$build_dir/compile_commands.json")
headers=$(printf '%s\n' "${changed[@]}" | grep -E '\.(h|hpp)$' | sed 's/[.+]/\\&/g' | paste -sd '|' || true)
header_filter="^${root}/(${headers:-$^})$"

echo "tidy: ${#changed[@]} changed sources since $base, ${#units[@]} translation units"
if [[ ${#units[@]} -gt 0 ]]; then
  log="$work/findings.log"
  printf '%s\0' "${units[@]}" |
    xargs -0 -P "${GAVLIN_TIDY_JOBS:-8}" -n 4 "$clang_tidy" -p "$work" --quiet \
      --header-filter="$header_filter" >"$log" 2>/dev/null || status=1
  # Only the findings, without the counts clang-tidy prints per unit.
  grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error):' -A 3 "$log" || true
fi
exit $status
