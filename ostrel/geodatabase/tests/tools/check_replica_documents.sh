#!/bin/sh
# Writes every replica and replicated-dataset document the document tests
# make and checks each for well-formedness with xmllint (libxml2-utils).
# Run by the CTest geodatabase_replica_documents_xmllint:
#   check_replica_documents.sh <geodatabase_tests> <scratch folder>
# Exits 77 (skipped) when xmllint is not installed.
set -e
command -v xmllint >/dev/null 2>&1 || exit 77
tests="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir"
GAVLIN_REPLICA_DOCUMENT_DIR="$dir" "$tests" \
  --gtest_filter='Sync_replica_definition.*:Sync_dataset_definition.*' >/dev/null
count=0
for f in "$dir"/*.xml; do
  xmllint --noout "$f"
  count=$((count + 1))
done
[ "$count" -gt 5 ] || { echo "only $count documents written" >&2; exit 1; }
echo "$count documents well-formed"
