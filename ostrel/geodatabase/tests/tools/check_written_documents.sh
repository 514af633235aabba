#!/bin/sh
# Runs the tests that write XML documents into a folder and checks each
# document for well-formedness with xmllint (libxml2-utils). Run by the
# CTests geodatabase_*_documents_xmllint:
#   check_written_documents.sh <geodatabase_tests> <scratch folder>
#       <variable naming the folder> <gtest filter> <fewest documents>
# Exits 77 (skipped) when xmllint is not installed.
set -e
command -v xmllint >/dev/null 2>&1 || exit 77
tests="$1"
dir="$2"
variable="$3"
filter="$4"
fewest="$5"
rm -rf "$dir"
mkdir -p "$dir"
env "$variable=$dir" "$tests" --gtest_filter="$filter" >/dev/null
count=0
for f in "$dir"/*.xml; do
  xmllint --noout "$f"
  count=$((count + 1))
done
[ "$count" -ge "$fewest" ] || { echo "only $count documents written" >&2; exit 1; }
echo "$count documents well-formed"
