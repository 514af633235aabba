#!/usr/bin/env bash
# Runs every example program of a build: tools/run-demos.sh [build-dir]
# Each examples/<name>/demo.sh is called with the build directory and the
# source directory.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
for demo in "$src"/examples/*/demo.sh; do
  name=$(basename "$(dirname "$demo")")
  echo "== $name"
  bash "$demo" "$build" "$src"
done
