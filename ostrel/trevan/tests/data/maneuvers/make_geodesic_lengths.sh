#!/bin/sh
# Writes desktop_ramp_geodesic_lengths.csv: the length on WGS 84 of every
# line geometry of desktop_ramp.txt taken to longitude and latitude, as
# "<maneuver index>,<metres>", each segment measured by GeographicLib's
# GeodSolve (inverse problem) and the segments summed. The Web Mercator
# metres are brought to degrees by the sphere's inverse formulas. Needs
# geographiclib-tools (tools/install-deps.sh --oracles). Run from this
# folder:
#   sh make_geodesic_lengths.sh > desktop_ramp_geodesic_lengths.csv
set -eu
awk 'BEGIN { pi = atan2(0, -1); r = 6378137 }
     /^type=/ { i++ }
     /^  LINESTRING / {
       line = $0; sub(/^[^(]*\(/, "", line); sub(/\).*$/, "", line)
       n = split(line, vertices, ", ")
       for (v = 1; v <= n; v++) {
         split(vertices[v], xy, " ")
         lon[v] = xy[1] / r * 180 / pi
         lat[v] = (2 * atan2(exp(xy[2] / r), 1) - pi / 2) * 180 / pi
       }
       for (v = 1; v < n; v++)
         printf "%d %.17g %.17g %.17g %.17g\n", i - 1, lat[v], lon[v], lat[v + 1], lon[v + 1]
     }' desktop_ramp.txt |
  while read -r index lat1 lon1 lat2 lon2; do
    printf '%s ' "$index"
    echo "$lat1 $lon1 $lat2 $lon2" | GeodSolve -i -p 9 | awk '{ print $3 }'
  done | awk '{ sum[$1] += $2; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
              END { for (k = 1; k <= n; k++) printf "%s,%.17g\n", order[k], sum[order[k]] }'
