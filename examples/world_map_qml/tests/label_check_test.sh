#!/usr/bin/env bash
# The first view's label checks on reports made here, without the map: a
# report that must pass and one fault at a time that must fail with its
# own message (a repeated label where the class asks for one per feature,
# boxes that overlap by a sliver, boxes whose centre is off the picture;
# a box crossing the edge with its centre inside passes).
#   label_check_test.sh <check_first_view> <output-dir>
set -uo pipefail
check=$1
out=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir -p "$out"

# 30 labels 100 x 20 pixels on a 1280 x 720 picture, in rows 40 pixels
# apart; the large countries among them.
base() {
  echo "size 1280 720"
  local names=(Russia Canada Brazil Australia China Algeria)
  for i in $(seq 0 29); do
    local name=${names[i]:-Country$i}
    echo "label $((20 + (i % 10) * 120)) $((20 + (i / 10) * 40)) 100 20 $name"
  done
}

# case name | extra report lines | expected message (empty: must pass)
cases=(
  "clean||"
  "touching|label 20 40 100 20 Touching|"
  "repeated_per_part|label 20 600 100 20 Canada|"
  "repeated_per_feature|labels_per_feature 1;label 20 600 100 20 Canada|Canada is labelled 2 times"
  "sliver_overlap|label 119.7 20 100 20 Sliver|the labels Russia and Sliver overlap"
  "crossing_the_edge|label -2 300 100 20 Edge|"
  "centre_outside|label -60 300 100 20 Edge|the label Edge .* is not inside"
  "beyond_the_bottom|label 500 715 100 20 Low|the label Low .* is not inside"
  "wholly_outside|label 1300 300 100 20 Away|the label Away .* is not inside"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name extra expected <<< "$entry"
  report=$out/$name.txt
  { base; [[ -n $extra ]] && tr ';' '\n' <<< "$extra"; } > "$report"
  verdict=$("$check" --labels "$report")
  status=$?
  if [[ -z $expected ]]; then
    [[ $status == 0 ]] || fail "$name: refused: $verdict"
  else
    [[ $status == 1 ]] || fail "$name: exit status $status, not 1"
    grep -q "^FAIL: $expected" <<< "$verdict" || fail "$name: no \"$expected\" in: $verdict"
  fi
done
"$check" --labels "$out/missing.txt" > /dev/null
[[ $? == 1 ]] || fail "a missing report was taken"
echo "$(( ${#cases[@]} + 1 - failures )) passed, $failures failed"
exit $((failures > 0))
