#!/bin/sh
# Writes the shape file sets under ogr/ with GDAL's ogr2ogr from the sources
# beside them, and their expected values with ogrinfo (GDAL 3.6.2 made the
# committed files; the format follows from the .shp name). Run from this
# folder; the tests never need GDAL.
set -e
cd ogr
rm -f polygons.shp polygons.shx polygons.dbf polygons.prj linesz.* MPTS.* mpts.*
ogr2ogr polygons.shp polygons.geojson -a_srs EPSG:4326 -lco SPATIAL_INDEX=NO
ogr2ogr linesz.shp lines.csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO \
  -oo AUTODETECT_TYPE=YES -nlt LINESTRING25D -lco SPATIAL_INDEX=NO
ogr2ogr mpts.shp points.csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO \
  -oo AUTODETECT_TYPE=YES -nlt MULTIPOINT
# Upper-case names, as sets copied from other systems come.
for e in shp shx dbf; do mv mpts.$e MPTS.$(echo $e | tr a-z A-Z); done
cd ..
echo "set,fid,key,value" > ogr_expected.csv
for s in polygons.shp linesz.shp MPTS.SHP; do
  ogrinfo -al -q ogr/$s | ./ogrinfo_to_csv.py $s >> ogr_expected.csv
done
