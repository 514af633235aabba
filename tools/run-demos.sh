#!/usr/bin/env bash
# Runs every example program of a build: tools/run-demos.sh [build-dir]
# Each examples/<name>/demo.sh is called with the build directory and the
# source directory, under a one-line heading.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
heading() {
  case "$1" in
    world_map_qml) echo "a world map in QML from a local GeoPackage: countries by continent, geodesic circles, a great circle, Web Mercator and Robinson, animated tour, screenshots" ;;
    map_viewer) echo "a map on screen: tiles from a local server, animated tour, screenshots" ;;
    map_widget_viewer) echo "the same tiles in a Qt Widgets window (the map graphics view), screenshot" ;;
    geometry_ops) echo "two squares related (DE-9IM), intersected, united, subtracted and buffered, with their geodesic areas, drawn as SVG" ;;
    *) echo "" ;;
  esac
}
# The world map comes first, the map viewer's tiles second.
for demo in "$src"/examples/world_map_qml/demo.sh "$src"/examples/map_viewer/demo.sh "$src"/examples/*/demo.sh; do
  name=$(basename "$(dirname "$demo")")
  [[ " ${done_demos:-} " == *" $name "* ]] && continue
  done_demos="${done_demos:-} $name"
  title=$(heading "$name")
  echo "== $name${title:+: $title}"
  bash "$demo" "$build" "$src"
done
