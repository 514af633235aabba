#!/bin/sh
# Writes every network definition document the round-trip tests make and
# checks each for well-formedness with xmllint (libxml2-utils). Run by the
# CTest geodatabase_network_documents_xmllint:
#   check_network_documents.sh <geodatabase_tests> <scratch folder>
# Exits 77 (skipped) when xmllint is not installed.
set -e
command -v xmllint >/dev/null 2>&1 || exit 77
tests="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir"
GAVLIN_NETWORK_DOCUMENT_DIR="$dir" "$tests" \
  --gtest_filter='Network_document.is_written*:Network_document.generated*' >/dev/null
count=0
for f in "$dir"/*.xml; do
  xmllint --noout "$f"
  count=$((count + 1))
done
[ "$count" -gt 100 ] || { echo "only $count documents written" >&2; exit 1; }
echo "$count documents well-formed"
