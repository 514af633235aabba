#!/bin/sh
# Runs a Qt Quick test program (and its test discovery) on a private X
# server, so the tests draw through a real OpenGL context on machines
# without a display.
#
# AddressSanitizer's strict string checks read strndup's source up to a NUL
# even though strndup stops at its length; libxkbcommon, which Qt's X11
# platform uses for the keyboard map, hands strndup such length-bounded
# buffers. Everything else of the sanitizer settings stays as given.
if [ -n "$ASAN_OPTIONS" ]; then
  ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
  export ASAN_OPTIONS
fi
# Under ThreadSanitizer the programs started here are Qt programs: they take
# the Qt tests' suppressions (which hold the core engine's list too) in place
# of any the preset gave, so that races inside the uninstrumented system Qt
# fail neither the test discovery, which gets no per-test environment, nor
# the tests.
if [ -n "$TSAN_OPTIONS" ]; then
  case "$TSAN_OPTIONS" in
    *qt_api/core/tests/tsan.supp*) ;;
    *)
      TSAN_OPTIONS="$(printf '%s' "$TSAN_OPTIONS" | sed 's/:*suppressions=[^:]*//g'):suppressions=$(dirname "$0")/../qt_api/core/tests/tsan.supp"
      export TSAN_OPTIONS
      ;;
  esac
fi
# The tests need no session bus; without an address, a Qt module that
# reaches for one (positioning and sensor back ends do) makes libdbus fork
# its launcher, and a fork of a sanitized multithreaded process can hang on
# an allocator lock held by another thread. "disabled:" makes it fail at once.
DBUS_SESSION_BUS_ADDRESS=disabled:
export DBUS_SESSION_BUS_ADDRESS
# Xvfb picks its own free display and writes its number to a descriptor
# once it accepts connections. xvfb-run's "-a" guesses the number from the
# lock files first, and test programs started side by side take the same
# guess: one of them then loses its server and fails without running a test.
dir=$(mktemp -d "${TMPDIR:-/tmp}/gavlin-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
child=
stop() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap 'stop; exit 143' TERM
trap 'stop; exit 130' INT
while ! grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "the private X server did not start:" >&2
    cat "$dir/log" >&2
    rm -rf "$dir"
    exit 1
  fi
  sleep 0.02
done
DISPLAY=:$(cat "$dir/display")
export DISPLAY
unset XAUTHORITY
QT_QPA_PLATFORM=xcb "$@" &
child=$!
wait "$child"
status=$?
child=
stop
exit $status
