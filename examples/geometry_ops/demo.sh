#!/usr/bin/env bash
# Relates and overlays two overlapping squares, one as well-known text and one
# as GeoJSON, and writes the picture next to the build:
# demo.sh <build-dir> <source-dir>
set -euo pipefail
ops="$1/examples/geometry_ops/geometry_ops"
svg="$1/examples/geometry_ops/squares.svg"
a='POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))'
b='{"type":"Polygon","coordinates":[[[1,1],[3,1],[3,3],[1,3],[1,1]]]}'
echo "\$ geometry_ops --svg squares.svg '$a' '$b'"
"$ops" --svg "$svg" "$a" "$b"
