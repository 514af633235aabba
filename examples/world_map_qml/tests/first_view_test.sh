#!/usr/bin/env bash
# The world map's first view, rendered headless (run on an X server by the
# test launcher) and checked against its reference picture and against
# PROJ's placement of every country; then the refusal of bad arguments.
#   first_view_test.sh <world_map_qml> <check_first_view> <source-dir> <output-dir>
set -uo pipefail
app=$1
check=$2
here=$3/examples/world_map_qml/tests
out=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LIBGL_ALWAYS_SOFTWARE=1

rm -rf "$out"
log=$("$app" --first-view --size 1280x720 --output "$out" --data "$3/examples/data/countries.gpkg" \
  --points "$here/data/country_points.txt" 2>&1)
status=$?
echo "$log" | grep -v "^Torvik.Runtime"
[[ $status == 0 ]] || fail "exit status $status"
"$check" "$out" "$here/data/first_view_reference.png" "$here/data/country_points.txt" || fail "first view"

# The label check itself: a label moved onto another is an overlap.
if grep -q "^label .* Brazil$" "$out/first_view.txt"; then
  mkdir -p "$out/overlap"
  cp "$out/view1_world.png" "$out/overlap/"
  brazil=$(grep "^label .* Brazil$" "$out/first_view.txt" | awk '{print $2, $3}')
  awk -v at="$brazil" '$1 == "label" && $NF == "Canada" { split(at, p, " "); $2 = p[1]; $3 = p[2] } { print }' \
    "$out/first_view.txt" > "$out/overlap/first_view.txt"
  verdict=$("$check" "$out/overlap" "$here/data/first_view_reference.png" "$here/data/country_points.txt")
  grep -q "labels .* overlap" <<< "$verdict" || fail "a label moved onto Brazil's was not found overlapping"
fi

"$app" --size 10x10 > /dev/null 2>&1
[[ $? == 2 ]] || fail "a size below 64 pixels was taken"
"$app" --data "$out/missing.gpkg" --first-view > /dev/null 2>&1
[[ $? == 1 ]] || fail "a missing GeoPackage was not refused"
exit $((failures > 0))
