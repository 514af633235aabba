#!/usr/bin/env bash
# The world map in QML: the countries of examples/data/countries.gpkg with
# geodesic circles and a great-circle line, toured (pan, zoom, rotate, a
# switch to Robinson) headless on a private X server; writes a screenshot
# of each step and the frame times of the moving steps:
# demo.sh <build-dir> <source-dir>
set -euo pipefail
app="$1/examples/world_map_qml/world_map_qml"
out="$1/examples/world_map_qml/output"
if ! command -v xvfb-run > /dev/null; then
  echo "xvfb-run is not installed (tools/install-deps.sh installs it): world map skipped"
  exit 0
fi
# Qt wants a private runtime folder; root shells on a server have none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
  "$app" --quit --size 1280x720 --output "$out" --data "$2/examples/data/countries.gpkg"
cat "$out/frame_times.txt"
echo "with a display, $app opens the map for dragging and wheel zooming"
