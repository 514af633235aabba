#!/usr/bin/env bash
# Smoke test of the geometry_ops example: two overlapping squares as
# arguments, as standard input and as GeoJSON give the matrix 212101212, an
# intersection of area 1, the first square's buffer, both squares' geodesic
# areas and an SVG picture; input that is neither WKT nor GeoJSON fails with
# a message that names the geometry.
#   smoke_test.sh <geometry_ops-binary>
set -uo pipefail
ops=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
near() { [[ -n $1 ]] && awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { d = v - w; exit !(d <= t && -d <= t) }'; }

a='POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))'
b='POLYGON ((1 1, 3 1, 3 3, 1 3, 1 1))'
b_json='{"type":"Polygon","coordinates":[[[1,1],[3,1],[3,3],[1,3],[1,1]]]}'

check_squares() {  # <how> <output> <svg>
  local how=$1 out=$2 svg=$3
  grep -qx 'relation: 212101212' <<< "$out" || fail "$how: matrix: $out"
  grep -qx 'intersection area: 1' <<< "$out" || fail "$how: intersection area: $out"
  grep -qx 'intersection: MULTIPOLYGON (((1 1, 2 1, 2 2, 1 2, 1 1)))' <<< "$out" || fail "$how: intersection: $out"
  grep -qx 'union: MULTIPOLYGON (((0 0, 2 0, 2 1, 3 1, 3 3, 1 3, 1 2, 0 2, 0 0)))' <<< "$out" ||
    fail "$how: union: $out"
  grep -qx 'difference: MULTIPOLYGON (((0 0, 2 0, 2 1, 1 1, 1 2, 0 2, 0 0)))' <<< "$out" ||
    fail "$how: difference: $out"
  # A 2 x 2 square grown by 0.5: 4 + 4 x 2 x 0.5 + a circle of 0.5, less
  # what the 96-gon corners cut off.
  near "$(sed -n 's/^buffer 1 area: //p' <<< "$out")" 8.7854 0.002 || fail "$how: buffer area: $out"
  grep -q '^buffer 1 by 0.5: MULTIPOLYGON (((' <<< "$out" || fail "$how: buffer: $out"
  # GeographicLib's Planimeter on the same squares (lat lon order), within
  # 1e-7 of the area:
  #   printf '0 0\n0 2\n2 2\n2 0\n' | Planimeter  ->  49231584297.4 m2
  #   printf '1 1\n1 3\n3 3\n3 1\n' | Planimeter  ->  49209676328.4 m2
  near "$(sed -n 's/^geodesic area 1: \(.*\) m2$/\1/p' <<< "$out")" 49231584297.4 4923 || fail "$how: geodesic area 1: $out"
  near "$(sed -n 's/^geodesic area 2: \(.*\) m2$/\1/p' <<< "$out")" 49209676328.4 4921 || fail "$how: geodesic area 2: $out"
  [[ -s $svg ]] && grep -q '^<svg ' "$svg" && grep -q '</svg>' "$svg" && [[ $(grep -c '<path ' "$svg") -eq 7 ]] ||
    fail "$how: no SVG with the two inputs, three results and the buffer over its input at $svg"
}

out=$("$ops" --svg "$work/args.svg" "$a" "$b") || fail "arguments: exit status"
check_squares arguments "$out" "$work/args.svg"
out=$(printf '%s\n\n%s\n' "$a" "$b" | "$ops" --svg "$work/stdin.svg") || fail "standard input: exit status"
check_squares "standard input" "$out" "$work/stdin.svg"
out=$("$ops" --svg "$work/json.svg" "$a" "$b_json") || fail "GeoJSON: exit status"
check_squares GeoJSON "$out" "$work/json.svg"

# Squares apart: the matrix says disjoint and the intersection is empty.
out=$("$ops" --svg "$work/apart.svg" "$a" 'POLYGON ((5 5, 6 5, 6 6, 5 6, 5 5))') || fail "apart: exit status"
grep -qx 'relation: FF2FF1212' <<< "$out" || fail "apart: matrix: $out"
grep -qx 'intersection area: 0' <<< "$out" || fail "apart: intersection area: $out"

# Errors: the message names the geometry, the status is non-zero, no SVG.
while IFS='|' read -r first second want; do
  out=$("$ops" --svg "$work/bad.svg" "$first" "$second" 2>&1)
  status=$?
  [[ $status -ne 0 ]] || fail "'$first' '$second' left the exit status 0"
  [[ $out == "$want"* ]] || fail "'$first' '$second': got '$out'"
  [[ ! -e $work/bad.svg ]] || fail "'$first' '$second' wrote an SVG"
done <<EOF_CASES
$a|POLYGON ((1 1, 3 1|geometry 2: not WKT or GeoJSON: 
squares|$b|geometry 1: not WKT or GeoJSON: 
$a|{"type":"Polygon","coordinates":|geometry 2: not WKT or GeoJSON: 
EOF_CASES

out=$("$ops" "$a" < /dev/null 2>&1) && fail "one geometry was accepted"
grep -q '^need two geometries, got 1$' <<< "$out" || fail "one geometry: '$out'"
"$ops" --svg "$work/no/such/dir.svg" "$a" "$b" > /dev/null 2>&1 && fail "unwritable SVG reported as success"
out=$("$ops" --svg "$work/b2.svg" --buffer 1 "$a" "$b") || fail "--buffer 1: exit status"
near "$(sed -n 's/^buffer 1 area: //p' <<< "$out")" 15.14 0.01 || fail "--buffer 1: area: $out"
"$ops" --buffer nan "$a" "$b" > /dev/null 2>&1 && fail "--buffer nan accepted"
"$ops" --help 2>&1 | grep -q 'standard input' || fail "--help does not say where geometries come from"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "geometry_ops: all checks passed"
