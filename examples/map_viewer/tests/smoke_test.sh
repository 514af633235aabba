#!/usr/bin/env bash
# Smoke test of the map viewer (run on an X server by the test launcher):
# the tour at a size other than the default, then its screenshots and
# frame summary checked; and the refusals of bad arguments.
#   smoke_test.sh <map_viewer> <map_viewer_check> <output-dir>
set -uo pipefail
viewer=$1
check=$2
out=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LIBGL_ALWAYS_SOFTWARE=1

rm -rf "$out"
log=$("$viewer" --quit --size 640x480 --output "$out" 2>&1)
status=$?
echo "$log"
[[ $status == 0 ]] || fail "viewer exit status $status"
grep -q "^tiles served from http://127\.0\.0\.1:[0-9]*/" <<< "$log" || fail "tile server URL not printed"
for f in view1_world.png view2_region.png view3_closeup.png frame_times.txt; do
  grep -qx "wrote $out/$f" <<< "$log" || fail "$f not reported"
done
"$check" "$out" 640 480 || fail "screenshots or frame summary"

for args in "--size 10x10" "--size 640" "--bogus"; do
  # shellcheck disable=SC2086
  msg=$("$viewer" $args 2>&1)
  [[ $? == 2 ]] || fail "$args: exit status not 2"
  grep -q "^usage:" <<< "$msg" || fail "$args: no usage: $msg"
done
msg=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$viewer" --quit 2>&1)
[[ $? == 2 && $msg == "no display: "* ]] || fail "without a display: $msg"

[[ $failures == 0 ]] && echo "map viewer smoke test passed"
exit $((failures > 0))
