#!/bin/sh
# Builds the geocoding module's fuzz targets with clang's libFuzzer and runs
# one of them for a bounded time over a seed corpus of the committed test
# files. CTest calls it (label "fuzz"):
#
#   run_fuzz_target.sh BUILD_DIR SOURCE_ROOT build
#   run_fuzz_target.sh BUILD_DIR SOURCE_ROOT run TARGET SECONDS SEED_FILE...
#
# The module's sources are compiled once by "build"; each "run" starts from
# a fresh copy of its seeds, so runs never share a corpus.
set -eu
build_dir=$1
root=$2
action=$3
shift 3
module=$root/ostrel/geocoding
out=$build_dir/fuzz
flags="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
includes="-I$module/src -I$module/include -I$root/ostrel/common/include -I$root/ostrel/geometry/include -I$module/tests -DGAVLIN_TEST_DATA_DIR=\"$module/tests/data\""
case $action in
build)
  mkdir -p "$out/objects"
  objects=""
  common=$root/ostrel/common/src
  for source in $(find "$module/src" -name '*.cpp' | sort) "$common/exception.cpp" "$common/unicode.cpp" "$common/huge_page_block.cpp"; do
    object=$out/objects/$(echo "$source" | sed "s#^$root/##; s#/#_#g").o
    clang++ $flags -fsanitize=fuzzer-no-link $includes -c "$source" -o "$object"
    objects="$objects $object"
  done
  # An archive, so that each harness links only the objects it reaches and
  # the engine's values need not bring the rest of the foundation along.
  rm -f "$out/objects/geocoding_fuzz.a"
  ar rcs "$out/objects/geocoding_fuzz.a" $objects
  for harness in "$module"/tests/fuzz/*_fuzz.cc; do
    name=$(basename "$harness" .cc)
    clang++ $flags $includes "$harness" "$out/objects/geocoding_fuzz.a" -o "$out/$name"
  done
  ;;
run)
  target=$1
  seconds=$2
  shift 2
  corpus=$out/corpus_$target
  rm -rf "$corpus"
  mkdir -p "$corpus"
  for seed in "$@"; do
    cp "$seed" "$corpus/"
  done
  cd "$out"
  "$out/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -seed=1 -print_final_stats=1 "$corpus"
  ;;
esac
