#!/bin/sh
# Starts many programs through the test launcher at once, as a parallel
# test run does, and checks that every one of them got an X server of its
# own that accepts connections: servers picked by guessing a free display
# collide when started side by side, and the loser fails without a test.
launcher="$(dirname "$0")/xvfb-test-launcher.sh"
count=${1:-40}
dir=$(mktemp -d "${TMPDIR:-/tmp}/gavlin-xcheck.XXXXXX") || exit 1
i=0
while [ "$i" -lt "$count" ]; do
  # Each holds its server a while, so that the starts overlap.
  ("$launcher" sh -c 'n=${DISPLAY#:}; [ -S "/tmp/.X11-unix/X$n" ] && echo "$n" && sleep 0.3' \
    > "$dir/$i.out" 2>&1; echo $? > "$dir/$i.rc") &
  i=$((i + 1))
done
wait
failed=0
displays=$(cat "$dir"/*.out 2>/dev/null | grep -c '^[0-9][0-9]*$')
for rc in "$dir"/*.rc; do
  [ "$(cat "$rc")" = 0 ] || failed=$((failed + 1))
done
if [ "$failed" -ne 0 ] || [ "$displays" -ne "$count" ]; then
  echo "$failed of $count programs started side by side got no X server of their own" >&2
  for out in "$dir"/*.out; do
    grep -q '^[0-9][0-9]*$' "$out" || sed 's/^/  /' "$out" >&2
  done
  rm -rf "$dir"
  exit 1
fi
rm -rf "$dir"
echo "$count programs started side by side each had their own X server"
