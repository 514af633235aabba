#!/usr/bin/env bash
# The world map's first view, rendered headless (run on an X server by the
# test launcher) and checked against its reference picture, against
# PROJ's placement of every country and for the ink of every placed label,
# twice; the whole tour (a picture of each step, the frame times in the
# whole and by kind, the Robinson world against PROJ's extent of the
# graticule); no GPU object reported leaked at the map's end; then the
# refusal of bad arguments.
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
# The map lets go of its GPU objects before it goes.
if grep -q "GPU resource leaks" <<< "$log"; then
  fail "the map reported GPU resource leaks at its end"
fi
"$check" "$out" "$here/data/first_view_reference.png" "$here/data/country_points.txt" || fail "first view"

# Labels that lost their text drew in a different set each run: a second
# run of the first view is checked as well.
"$app" --first-view --size 1280x720 --output "$out/second_run" --data "$3/examples/data/countries.gpkg" \
  --points "$here/data/country_points.txt" > /dev/null 2>&1 || fail "second run: exit status $?"
"$check" "$out/second_run" "$here/data/first_view_reference.png" "$here/data/country_points.txt" || fail "first view, second run"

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

# And a label whose box shows only its halo is found without ink.
if grep -q "^label .* Brazil$" "$out/first_view.txt"; then
  verdict=$("$check" "$out" "$here/data/first_view_reference.png" "$here/data/country_points.txt" erase=Brazil)
  grep -q "the label Brazil shows .* dark text, no text over its halo" <<< "$verdict" || fail "a label without ink was not found"
fi

# The tour, with its reset of the map for Robinson.
log=$("$app" --quit --size 1280x720 --output "$out/tour" --data "$3/examples/data/countries.gpkg" 2>&1)
status=$?
[[ $status == 0 ]] || { echo "$log" | grep -v "^Torvik.Runtime"; fail "tour: exit status $status"; }
if grep -q "GPU resource leaks" <<< "$log"; then
  fail "tour: the map reported GPU resource leaks"
fi
for f in view1_world.png view2_pan_europe.png view3_zoom_europe.png view4_rotated.png view5_robinson.png; do
  [[ -s $out/tour/$f ]] || fail "tour: no $f"
done
for key in frames median_ms p95_ms pan_frames pan_median_ms pan_p95_ms zoom_frames rotation_frames; do
  grep -q "^$key [0-9.]*$" "$out/tour/frame_times.txt" 2>/dev/null || fail "tour: no $key in frame_times.txt"
done
grep -q "^pan_frames [1-9]" "$out/tour/frame_times.txt" 2>/dev/null || fail "tour: the pan was not timed"
# The Robinson world shows the whole graticule: out to the equator's ends
# and both poles, by PROJ's figures (the map fits the view to whole steps of
# its resolution: a pixel or two, 0.5 % allowed; the corner (180°, 90°) that
# cropped it lies at 53 %).
east=$(awk '$1 == "east" { print $2 }' "$here/data/robinson_world.txt")
north=$(awk '$1 == "north" { print $2 }' "$here/data/robinson_world.txt")
robinson=$(grep "^view5_robinson.png " "$out/tour/extents.txt" 2>/dev/null)
if [[ -z $robinson ]]; then
  fail "tour: no extent of the Robinson view"
elif ! awk -v e="$east" -v n="$north" '{ exit !($2 <= -e * 0.995 && $3 <= -n * 0.995 && $4 >= e * 0.995 && $5 >= n * 0.995) }' <<< "$robinson"; then
  fail "tour: the Robinson world ($robinson) does not reach x ±$east, y ±$north"
fi

"$app" --size 10x10 > /dev/null 2>&1
[[ $? == 2 ]] || fail "a size below 64 pixels was taken"
"$app" --data "$out/missing.gpkg" --first-view > /dev/null 2>&1
[[ $? == 1 ]] || fail "a missing GeoPackage was not refused"
exit $((failures > 0))
