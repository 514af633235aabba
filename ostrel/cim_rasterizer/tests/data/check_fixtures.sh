#!/bin/sh
# Checks the JSON of the property set fixtures with jq: every input parses,
# and where a case says its input is written back unchanged ('='), or gives
# an expected text, that text is what `jq -c` prints for it (structure and
# member order as jq keeps them). Run from this folder: sh check_fixtures.sh
set -e
status=0
grep -v '^#' property_set_cases.tsv | while IFS="$(printf '\t')" read -r name table input type stored written; do
  compact=$(printf '%s' "$input" | jq -c . 2>/dev/null) || { echo "$name: input is not JSON"; exit 1; }
  case "$written" in
    '=') [ "$compact" = "$input" ] || { echo "$name: input is not in jq -c form"; exit 1; } ;;
    '-') ;;
    *) [ "$(printf '%s' "$written" | jq -c .)" = "$written" ] || { echo "$name: written text is not in jq -c form"; exit 1; } ;;
  esac
done
grep -v '^#' property_set_errors.tsv | while IFS="$(printf '\t')" read -r name table input thrown; do
  printf '%s' "$input" | jq -c . >/dev/null 2>&1 || { echo "$name: input is not JSON"; exit 1; }
done
# Symbol documents: every document and every text written is JSON, and the
# written texts are in the compact form jq prints, numbers aside: jq prints
# its own shortest digits where the writer gives %.17g's, with a fraction of
# .0 on a whole number beyond 32 bits (so that the reader takes it for a
# number); the tests hold the numbers to their values.
numbers_as_hash() { sed -E 's/-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?/#/g'; }
grep -v '^#' symbol_documents.tsv | while IFS="$(printf '\t')" read -r name input written again; do
  printf '%s' "$input" | jq -c . >/dev/null 2>&1 || { echo "$name: document is not JSON"; exit 1; }
  for text in "$written" "$again"; do
    [ "$text" = "=" ] && continue
    compact=$(printf '%s' "$text" | jq -c . 2>/dev/null) || { echo "$name: written text is not JSON"; exit 1; }
    [ "$(printf '%s' "$compact" | numbers_as_hash)" = "$(printf '%s' "$text" | numbers_as_hash)" ] ||
      { echo "$name: written text is not in jq -c form"; exit 1; }
  done
done
echo "fixtures agree with jq"
