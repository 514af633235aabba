#!/bin/sh
# Checks the directions test documents apart from the reader, so that a
# malformed fixture fails here rather than passing as a reader error: each
# listed document is JSON, every file is listed, and each document but the
# root-shape cases (root_*, sections_*) holds a styles array of objects.
#
#   check_documents.sh FOLDER
set -eu
folder=$1
status=0
for file in "$folder"/*.json; do
  name=$(basename "$file" .json)
  grep -qx "$name" "$folder/documents.txt" || { echo "not listed: $name"; status=1; }
done
while IFS= read -r name; do
  file=$folder/$name.json
  if ! jq -e . "$file" > /dev/null 2>&1; then
    echo "not JSON: $name"
    status=1
    continue
  fi
  case $name in
  root_* | sections_*) ;;
  *)
    if ! jq -e '.directions.settings.styles | type == "array" and all(type == "object")' "$file" > /dev/null; then
      echo "no styles array of objects: $name"
      status=1
    fi
    ;;
  esac
done < "$folder/documents.txt"
exit $status
