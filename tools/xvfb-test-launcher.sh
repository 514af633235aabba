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
# Under ThreadSanitizer, test discovery gets no per-test environment: it
# takes the suppressions of the Qt tests here, so that races inside the
# uninstrumented system Qt do not fail the listing.
if [ -n "$TSAN_OPTIONS" ]; then
  case "$TSAN_OPTIONS" in
    *suppressions=*) ;;
    *)
      TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$(dirname "$0")/../qt_api/core/tests/tsan.supp"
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
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
