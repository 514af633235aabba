#!/usr/bin/env bash
# Shows a map from a tile server the viewer starts on 127.0.0.1: a scripted
# tour of animated pans and zooms, run headless on a private X server, that
# writes three screenshots and a frame-time summary:
# demo.sh <build-dir> <source-dir>
set -euo pipefail
viewer="$1/examples/map_viewer/map_viewer"
out="$1/examples/map_viewer/output"
if ! command -v xvfb-run > /dev/null; then
  echo "xvfb-run is not installed (tools/install-deps.sh installs it): map viewer skipped"
  exit 0
fi
# Qt wants a private runtime folder; root shells on a server have none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
  "$viewer" --quit --output "$out"
cat "$out/frame_times.txt"
echo "with a display, $viewer opens the map for dragging and wheel zooming"
