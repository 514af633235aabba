#!/bin/sh
# Regenerates gdal_geopackage_blobs.csv: GeoPackage geometry blobs written
# by GDAL's GeoPackage driver (fid, blob in hex, the WKT ogrinfo reads from
# it; "null" for a feature without geometry). GDAL is needed only here.
set -e
dir=$(mktemp -d)
cat > "$dir/shapes.csv" <<'CSV'
id,WKT
1,"POINT (1.5 -2.25)"
2,"LINESTRING (0 0,10 5,20 -5)"
3,"MULTIPOLYGON Z (((0 0 1,0 10 2,10 10 3,10 0 4,0 0 1)),((20 20 5,20 30 6,30 30 7,20 20 5)))"
4,"POLYGON EMPTY"
CSV
ogr2ogr -f GPKG "$dir/shapes.gpkg" "$dir/shapes.csv" -nln shapes -a_srs EPSG:4326 \
  -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -nlt GEOMETRY
out=$(dirname "$0")/gdal_geopackage_blobs.csv
echo "# fid|blob|WKT by ogrinfo -al; made by make_gdal_geopackage_blobs.sh" > "$out"
for fid in 1 2 3 4; do
  hex=$(sqlite3 "$dir/shapes.gpkg" "select hex(geom) from shapes where fid = $fid")
  wkt=$(ogrinfo -q "$dir/shapes.gpkg" -sql "select * from shapes where fid = $fid" |
        grep -E '^  (POINT|LINESTRING|POLYGON|MULTI)' | sed 's/^  //')
  echo "$fid|$hex|${wkt:-null}" >> "$out"
done
rm -r "$dir"
