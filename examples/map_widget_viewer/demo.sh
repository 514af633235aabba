#!/usr/bin/env bash
# Shows the map viewer's tiles in a widget window, headless on a private X
# server, and writes a screenshot: demo.sh <build-dir> <source-dir>
set -euo pipefail
viewer="$1/examples/map_widget_viewer/map_widget_viewer"
out="$1/examples/map_widget_viewer/output/map_widget_viewer.png"
if ! command -v xvfb-run > /dev/null; then
  echo "xvfb-run is not installed (tools/install-deps.sh installs it): map widget viewer skipped"
  exit 0
fi
# Qt wants a private runtime folder; root shells on a server have none.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# No session bus: the widget platform theme would otherwise look for one.
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 DBUS_SESSION_BUS_ADDRESS=disabled: \
  "$viewer" --quit --output "$out"
