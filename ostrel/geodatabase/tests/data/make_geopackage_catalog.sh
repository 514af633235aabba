#!/bin/sh
# Regenerates geopackage_catalog.gpkg, the GeoPackage the catalog tests read:
# a tile set (gdal_translate), a multipolygon layer with Z, a point layer
# and an attributes-only table (ogr2ogr), and a point layer whose contents
# row has its min_x set to NULL (sqlite3). Expected values come from
# ogrinfo -so (see geopackage_catalog_ogrinfo.txt).
set -e
out=${1:-geopackage_catalog.gpkg}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -f "$out"
# A 16 x 16 grey image in WGS 84 for the tile pyramid.
python3 -c "
import sys
w=h=16
sys.stdout.write('P5\n%d %d\n255\n' % (w, h))
sys.stdout.buffer.write(bytes((x * 16) % 256 for x in range(w * h)))
" > "$tmp/grey.pgm"
gdal_translate -q -of GPKG -a_srs EPSG:4326 -a_ullr 10 50 11 49 \
  -co RASTER_TABLE=Imagery "$tmp/grey.pgm" "$out"
cat > "$tmp/parcels.geojson" <<'JSON'
{"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"owner":"Ada","since":"2020-05-01"},"geometry":{"type":"MultiPolygon","coordinates":[[[[10,49,1],[11,49,2],[11,50,3],[10,49,1]]]]}},
{"type":"Feature","properties":{"owner":"Bo","since":"2021-06-02"},"geometry":{"type":"MultiPolygon","coordinates":[[[[12,48,4],[13,48,5],[13,49,6],[12,48,4]]]]}}]}
JSON
ogr2ogr -q -update -f GPKG "$out" "$tmp/parcels.geojson" -nln Parcels -nlt MULTIPOLYGON25D \
  -a_srs EPSG:4326
cat > "$tmp/wells.csv" <<'CSV'
id,name,x,y
1,North,10.5,49.5
2,South,10.25,49.25
CSV
ogr2ogr -q -update -f GPKG "$out" "$tmp/wells.csv" -nln Wells -oo X_POSSIBLE_NAMES=x \
  -oo Y_POSSIBLE_NAMES=y -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:32632 -nlt POINT
cat > "$tmp/owners.csv" <<'CSV'
owner,phone
Ada,555
CSV
ogr2ogr -q -update -f GPKG "$out" "$tmp/owners.csv" -nln Owners -nlt NONE
ogr2ogr -q -update -f GPKG "$out" "$tmp/wells.csv" -nln Unbounded -oo X_POSSIBLE_NAMES=x \
  -oo Y_POSSIBLE_NAMES=y -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4326 -nlt POINT
sqlite3 "$out" "update gpkg_contents set min_x = NULL where table_name = 'Unbounded'"
# GDAL writes z = 1 (mandatory); the optional form is the one to read.
sqlite3 "$out" "update gpkg_geometry_columns set z = 2 where table_name = 'Parcels'; vacuum"
