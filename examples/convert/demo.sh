#!/usr/bin/env bash
# Converts a few points on the command line: geographic to UTM zone 33N and
# back, to Web Mercator, across datums, and into MGRS and DMS notation:
# demo.sh <build-dir> <source-dir>
set -euo pipefail
convert="$1/examples/convert/convert"
echo "\$ convert 4326 32633  <<< '15 52'"
"$convert" 4326 32633 <<< '15 52'
echo "\$ convert 4326 32633 --inverse  <<< '500000 5761038.213'"
"$convert" 4326 32633 --inverse <<< '500000 5761038.213'
echo "\$ convert 4326 3857  <<< '-114 40.6'"
"$convert" 4326 3857 <<< '-114 40.6'
echo "\$ convert 4326 4326 --notation mgrs  <<< '-114 40.628950453453'"
"$convert" 4326 4326 --notation mgrs <<< '-114 40.628950453453'
echo "\$ convert 4326 4326 --notation dms  <<< '2.2945 48.8584'"
"$convert" 4326 4326 --notation dms <<< '2.2945 48.8584'
echo "\$ convert 4312 4326  <<< '16.37 48.21'   (MGI to WGS 1984)"
"$convert" 4312 4326 <<< '16.37 48.21' 2>&1
