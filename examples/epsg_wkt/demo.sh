#!/usr/bin/env bash
# Prints the well-known text of a few coordinate systems by their EPSG codes:
# demo.sh <build-dir> <source-dir>
set -euo pipefail
build=$1
"$build/examples/epsg_wkt/epsg_wkt" 4326 32615 3857 102100 2000
