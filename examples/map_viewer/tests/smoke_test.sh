#!/usr/bin/env bash
# Smoke test of the map viewer (run on an X server by the test launcher):
# the tour at a size other than the default, then its screenshots and
# frame summary checked; the answers of its tile server to good and bad
# requests; and the refusals of bad arguments.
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

# The tile server of a viewer left open without a tour. It is killed at the
# end, before it can remove its scratch tile cache, so its temporary folder
# is the output folder, which the next run clears.
mkdir -p "$out"
TMPDIR="$out" "$viewer" --no-tour --size 320x240 > "$out/server.log" 2>&1 &
pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|^tiles served from http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$out/server.log")
  [[ -n $port ]] && break
  sleep 0.2
done
status_of() {
  exec 3<> "/dev/tcp/127.0.0.1/$port" || return
  printf '%b' "$1" >&3
  timeout 10 head -1 <&3 | tr -d '\r'
  exec 3<&-
}
service="/rest/services/Grid/MapServer"
endless=$(printf 'x%.0s' $(seq 17000))  # a header past the server's bound, never ended
if [[ -z $port ]]; then
  fail "the viewer printed no tile server: $(cat "$out/server.log")"
else
  while IFS='|' read -r request want; do
    got=$(status_of "$request")
    [[ $got == "$want" ]] || fail "$request: got '$got', want '$want'"
  done <<EOF2
GET $service?f=json HTTP/1.1\r\nHost: here\r\n\r\n|HTTP/1.1 200 OK
GET $service/tile/3/2/7 HTTP/1.1\r\nHost: here\r\n\r\n|HTTP/1.1 200 OK
GET $service/tile/3/8/0 HTTP/1.1\r\nHost: here\r\n\r\n|HTTP/1.1 404 Not Found
GET $service/tile/-1/0/0 HTTP/1.1\r\nHost: here\r\n\r\n|HTTP/1.1 404 Not Found
GET $service/tile/3/2/99999999999 HTTP/1.1\r\nHost: here\r\n\r\n|HTTP/1.1 404 Not Found
GET $service/tile/3/2 HTTP/1.1\r\nHost: here\r\n\r\n|HTTP/1.1 404 Not Found
GET /elsewhere HTTP/1.1\r\nHost: here\r\n\r\n|HTTP/1.1 404 Not Found
POST $service HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi|HTTP/1.1 400 Bad Request
GARBAGE\r\n\r\n|HTTP/1.1 400 Bad Request
GET $service HTTP/1.1\r\nX-Long: $endless|HTTP/1.1 400 Bad Request
EOF2
fi
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null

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
