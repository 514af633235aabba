#!/bin/sh
# Makes notation_mgrs.csv: MGRS of a few positions at every precision and
# their UTM text, by GeographicLib. Run from this folder:
#   sh notation_fixture_generator.sh > notation_mgrs.csv
echo "# made by: sh notation_fixture_generator.sh (GeoConvert -m -p digits-5; GeoConvert -u -p 3, truncated to the metre, zero-padded to 6 and 7 digits)"
echo "lat,lon,digits,mgrs,utm"
for pos in "45 3" "-33.9249 18.4241" "60.1 -150.2" "0.5 179.5" "-54.8 -68.3" "71.2 25.7"; do
  # UTM texts truncate to the metre, as MGRS digits do.
  utm=$(echo "$pos" | GeoConvert -u -p 3 | awk '{ printf "%s %06d %07d", $1, int($2), int($3) }')
  for d in 0 1 2 3 4 5 6 7 8; do
    m=$(echo "$pos" | GeoConvert -m -p $((d - 5)))
    echo "$(echo $pos | tr ' ' ','),$d,$m,$utm"
  done
done
