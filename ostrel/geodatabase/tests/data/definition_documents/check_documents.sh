#!/bin/sh
# Checks every definition document fixture with xmllint (libxml2-utils) and
# writes element_order.txt: per document its root and the names of the
# root's children in document order, as xmllint's XPath reads them. The
# tests write the same documents byte for byte and compare their own
# reading of the order with this file.
# Run in this folder: sh check_documents.sh > element_order.txt
# The table documents are written by the tests themselves when
# GAVLIN_WRITE_DOCUMENT_FIXTURES is set (geodatabase_tests
# --gtest_filter=Table_document.documents*); check them here afterwards.
set -e
for f in *.xml; do
  xmllint --noout "$f"
  n=$(xmllint --xpath 'count(/*/*)' "$f")
  line="$f $(xmllint --xpath 'name(/*)' "$f")"
  i=1
  while [ "$i" -le "$n" ]; do
    line="$line $(xmllint --xpath "name(/*/*[$i])" "$f")"
    i=$((i + 1))
  done
  echo "$line"
done
