#!/usr/bin/env bash
# Runs every example program of a build: tools/run-demos.sh [build-dir]
# Each examples/<name>/demo.sh is called with the build directory and the
# source directory, under a one-line heading.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
heading() {
  case "$1" in
    map_viewer) echo "a map on screen: tiles from a local server, animated tour, screenshots" ;;
    geometry_ops) echo "two squares related (DE-9IM), intersected, united, subtracted and buffered, with their geodesic areas, drawn as SVG" ;;
    *) echo "" ;;
  esac
}
for demo in "$src"/examples/*/demo.sh; do
  name=$(basename "$(dirname "$demo")")
  title=$(heading "$name")
  echo "== $name${title:+: $title}"
  bash "$demo" "$build" "$src"
done
