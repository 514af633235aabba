#!/usr/bin/env bash
# Smoke test of the convert example: conversions against PROJ's cs2cs
# (references made by the commands in their first lines), the round trip,
# notation output, and the error paths with their messages and exit status.
#   smoke_test.sh <convert-binary> <this-folder>
set -uo pipefail
convert=$1
here=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Pairs of numbers agree within tol.
same_numbers() {
  local got=$1 want=$2 tol=$3
  paste -d' ' <(echo "$got") <(grep -v '^#' "$want") |
    awk -v tol="$tol" '{ if (NF != 4 || ($1-$3)^2 > tol^2 || ($2-$4)^2 > tol^2) { print "  " $0; bad = 1 } }
                       END { exit bad }'
}

got=$("$convert" 4326 32633 < "$here/points.txt") || fail "4326 -> 32633 exit status"
same_numbers "$got" "$here/utm33_reference.txt" 0.002 || fail "4326 -> 32633 differs from cs2cs"
got=$("$convert" 4326 3857 < "$here/points.txt") || fail "4326 -> 3857 exit status"
same_numbers "$got" "$here/web_mercator_reference.txt" 0.002 || fail "4326 -> 3857 differs from cs2cs"

# Across datums with the engine's choice, EPSG 1618 (seven parameters). PROJ
# turns the seconds-of-arc rotations by their small-angle form, the engine
# exactly: they part by about 2 mm, so 1e-7 degrees.
out=$("$convert" 4312 4326 < "$here/mgi_points.txt" 2>/tmp/convert_datum.$$) || fail "4312 -> 4326 exit status"
grep -q "^datum transformation: MGI_To_WGS_1984_3 (1618)$" /tmp/convert_datum.$$ || fail "transformation not named: $(cat /tmp/convert_datum.$$)"
rm -f /tmp/convert_datum.$$
same_numbers "$out" "$here/mgi_wgs84_reference.txt" 1e-7 || fail "4312 -> 4326 differs from cct"

# Back again with --inverse gives the input points.
back=$(grep -v '^#' "$here/utm33_reference.txt" | "$convert" 4326 32633 --inverse --precision 7)
paste -d' ' <(echo "$back") "$here/points.txt" |
  awk '{ if (($1-$3)^2 > 1e-12 || ($2-$4)^2 > 1e-12) { print "  " $0; bad = 1 } } END { exit bad }' ||
  fail "inverse does not return to the input"

[[ $(echo "-114 40.628950453453" | "$convert" 4326 4326 --notation mgrs) == "12TTL4626701895" ]] ||
  fail "MGRS notation"
[[ $(echo "2.2945 48.8584" | "$convert" 4326 4326 --notation dms) == "48 51 30.24N 002 17 40.20E" ]] ||
  fail "DMS notation"

# A point off the globe prints "* *" and the next line still converts.
out=$(printf '0 91\n0 0\n' | "$convert" 4326 3857)
[[ $out == $'* *\n0.000 0.000' ]] || fail "latitude 91: got '$out'"

# Malformed lines are reported with their number, skipped, and fail the run.
out=$(printf '15 52\nfifteen 52\n15\n15 52 7\n' | "$convert" 4326 32633 2>&1)
status=$?
[[ $status -ne 0 ]] || fail "malformed lines left the exit status 0"
grep -q "^line 2: not two numbers$" <<< "$out" || fail "no message for line 2: $out"
grep -q "^line 3: not two numbers$" <<< "$out" || fail "no message for line 3: $out"
grep -q "^line 4: not two numbers$" <<< "$out" || fail "no message for line 4: $out"
[[ $(grep -c '^500000.000 5761038.213$' <<< "$out") -eq 1 ]] || fail "good line lost among bad ones: $out"

out=$("$convert" 99999 4326 < /dev/null 2>&1)
status=$?
[[ $status -ne 0 && $out == "unknown code 99999" ]] || fail "unknown code: status $status, '$out'"
"$convert" 4326 < /dev/null > /dev/null 2>&1 && fail "one system only was accepted"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "convert: all checks passed"
