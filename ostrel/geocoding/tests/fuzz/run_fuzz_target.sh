#!/bin/sh
# Builds the geocoding module's fuzz targets with clang's libFuzzer and runs
# one of them for a bounded time over a seed corpus of the committed test
# files. CTest calls it (label "fuzz"):
#
#   run_fuzz_target.sh BUILD_DIR SOURCE_ROOT build [LIBRARY...]
#   run_fuzz_target.sh BUILD_DIR SOURCE_ROOT run TARGET SECONDS SEED_FILE...
#
# The module's sources are compiled once by "build"; each "run" starts from
# a fresh copy of its seeds, so runs never share a corpus.
#
# The LIBRARY arguments are the sanitizer build's archives of the geometry
# engine, the projection engine and the foundation, linked after the
# module's objects. Only a harness that reaches the geometry model (the
# geometry storage) pulls anything from them: compiling those engines again
# with clang would take longer than every fuzz run together. They keep
# g++'s AddressSanitizer and UndefinedBehaviorSanitizer instrumentation,
# which clang's runtime serves, but give the fuzzer no coverage of their
# own code; the reader under test is compiled here, with coverage.
set -eu
build_dir=$1
root=$2
action=$3
shift 3
module=$root/ostrel/geocoding
out=$build_dir/fuzz
flags="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
# The harnesses share the tests' support header, which finds the test data
# through the header CMake writes for the module's tests.
includes="-I$module/src -I$module/include -I$root/ostrel/common/include -I$root/ostrel/geometry/include -I$module/tests -I$build_dir/geocoding_tests_paths"
case $action in
build)
  # Whatever follows "build" is linked after the module's objects; CMake's
  # "LINKER:" options are given to the linker as they are.
  libraries=""
  for library in "$@"; do
    case $library in
    LINKER:*) libraries="$libraries -Wl,${library#LINKER:}" ;;
    *) libraries="$libraries $library" ;;
    esac
  done
  compiler=clang++
  if command -v ccache >/dev/null 2>&1; then
    compiler="ccache clang++"
  fi
  mkdir -p "$out/objects"
  objects=""
  common=$root/ostrel/common/src
  for source in $(find "$module/src" -name '*.cpp' | sort) "$common/exception.cpp" "$common/unicode.cpp" "$common/huge_page_block.cpp" "$common/positioned_read.cpp"; do
    object=$out/objects/$(echo "$source" | sed "s#^$root/##; s#/#_#g").o
    $compiler $flags -fsanitize=fuzzer-no-link $includes -c "$source" -o "$object"
    objects="$objects $object"
  done
  # An archive, so that each harness links only the objects it reaches and
  # the engine's values need not bring the rest of the foundation along.
  rm -f "$out/objects/geocoding_fuzz.a"
  ar rcs "$out/objects/geocoding_fuzz.a" $objects
  # A harness that says it "links the geometry and projection engines"
  # gets the libraries; the others stay within the module's objects.
  for harness in "$module"/tests/fuzz/*_fuzz.cc; do
    name=$(basename "$harness" .cc)
    extra=""
    if grep -q "links the geometry and projection engines" "$harness"; then
      extra=$libraries
    fi
    clang++ $flags $includes "$harness" "$out/objects/geocoding_fuzz.a" $extra -o "$out/$name"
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
