#!/usr/bin/env bash
# Runs clang-tidy on one source as CMake's CXX_CLANG_TIDY asks
# (cmake/GavlinClangTidy.cmake): "clang_tidy_source.sh CLANG_TIDY ARGS...
# SOURCE -- COMPILE_COMMAND". Sources the build generates (Qt's moc and
# resource files in *_autogen/ and qrc_*, *_generated.* tables) are passed
# over: they are not ours to change.
set -euo pipefail
for argument in "$@"; do
  [[ "$argument" == "--" ]] && break
  case "$argument" in
  *_autogen/* | */qrc_* | *_generated.*) exit 0 ;;
  esac
done
exec "$@"
