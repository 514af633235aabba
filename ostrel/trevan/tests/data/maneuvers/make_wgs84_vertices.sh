#!/bin/sh
# Writes desktop_ramp_wgs84.csv: every vertex of the maneuver geometries of
# desktop_ramp.txt (Web Mercator metres) taken to WGS 84 by PROJ's cs2cs,
# as "<maneuver index>,<longitude>,<latitude>" in the lists' order. Needs
# proj-bin (tools/install-deps.sh --oracles). Run from this folder:
#   sh make_wgs84_vertices.sh > desktop_ramp_wgs84.csv
set -eu
awk '/^type=/ { i++ }
     /^  (POINT|LINESTRING) / {
       line = $0; sub(/^[^(]*\(/, "", line); sub(/\).*$/, "", line)
       n = split(line, vertices, ", ")
       for (v = 1; v <= n; v++) { split(vertices[v], xy, " "); print i - 1, xy[1], xy[2] }
     }' desktop_ramp.txt |
  while read -r index x y; do
    printf '%s ' "$index"
    echo "$x $y" | cs2cs -d 12 EPSG:3857 EPSG:4326
  done | awk '{ printf "%s,%s,%s\n", $1, $3, $2 }'
