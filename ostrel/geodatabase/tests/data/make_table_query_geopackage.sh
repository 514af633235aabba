#!/bin/sh
# Writes table_query.gpkg (a point layer "Wells" in EPSG:32632 (UTM zone 32N) with three
# attributes, made by GDAL's GeoPackage driver) and what ogrinfo reports of
# it, table_query_ogrinfo.txt. Run in this folder: sh make_table_query_geopackage.sh
set -e
csv=$(mktemp --suffix=.csv)
trap 'rm -f "$csv"' EXIT
echo "name,depth,year,WKT" > "$csv"
i=0
while [ $i -lt 24 ]; do
  x=$((i % 6 * 1000 + 500000))
  y=$((i / 6 * 1500 + 6000000))
  echo "well $i,$((i * 7 % 50)).5,$((1990 + i)),\"POINT ($x $y)\"" >> "$csv"
  i=$((i + 1))
done
rm -f table_query.gpkg
ogr2ogr -f GPKG table_query.gpkg "$csv" -nln Wells -nlt POINT -a_srs EPSG:32632 \
  -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO \
  -oo AUTODETECT_TYPE=YES
ogrinfo -al -so table_query.gpkg | grep -v -e "^INFO: Open of" -e "using driver" > table_query_ogrinfo.txt
