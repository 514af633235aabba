#!/bin/sh
# Writes geos_lengths.csv: for every line geometry of the reviewed maneuver
# lists beside this script, "<list>,<maneuver index>,<length>" with the
# length computed by GEOS (GEOSLength over the maneuver's WKT, in the
# network's projected metres). Needs libgeos-dev (tools/install-deps.sh
# --oracles) and a C compiler. Run from this folder:
#   sh make_geos_lengths.sh > geos_lengths.csv
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/length.c" <<'C'
#include <geos_c.h>
#include <stdio.h>
#include <string.h>
int main(void)
{
  char line[65536];
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  while (fgets(line, sizeof line, stdin)) {
    char* wkt = strchr(line, ',');
    wkt = strchr(wkt + 1, ',');
    *wkt++ = '\0';
    GEOSGeometry* g = GEOSWKTReader_read_r(h, reader, wkt);
    double length = 0.0;
    if (g == NULL || !GEOSLength_r(h, g, &length))
      return 1;
    printf("%s,%.17g\n", line, length);
    GEOSGeom_destroy_r(h, g);
  }
  GEOSWKTReader_destroy_r(h, reader);
  GEOS_finish_r(h);
  return 0;
}
C
cc -o "$dir/length" "$dir/length.c" $(geos-config --cflags) $(geos-config --clibs)
for list in *.txt; do
  awk -v name="${list%.txt}" '/^type=/ { i++ } /^  LINESTRING/ { sub(/^  /, ""); print name "," i - 1 "," $0 }' "$list"
done | "$dir/length"
