#!/usr/bin/env bash
# Reads the committed sample feature set, writes it back compact and shows
# the timing: demo.sh <build-dir> <source-dir>
set -euo pipefail
build=$1
src=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/examples/json_roundtrip/json_roundtrip" "$src/examples/json_roundtrip/sample.json" "$out"
echo "--- written back:"
cat "$out"
