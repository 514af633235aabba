#!/bin/sh
# Builds the geometry engine's reader fuzz targets with clang's libFuzzer and
# runs one of them for a bounded time over a fresh copy of its committed
# seeds. CTest calls it (label "fuzz"):
#
#   run_fuzz_target.sh BUILD_DIR SOURCE_ROOT build [LIBRARY...]
#   run_fuzz_target.sh BUILD_DIR SOURCE_ROOT run TARGET SECONDS SEED_DIR
#
# Only the readers, their writers, the text parsers they stand on and the
# foundation's JSON reader are compiled here, with coverage: the fuzzer
# steers by them. Everything else comes from the LIBRARY arguments, the
# sanitizer build's archives of the geometry engine, the projection engine
# and the foundation, linked after these objects; an archive member whose
# symbols the objects already define is never pulled, so each reader is
# the instrumented copy. The archives keep g++'s AddressSanitizer and
# UndefinedBehaviorSanitizer checks, which clang's runtime serves.
set -eu
build_dir=$1
root=$2
action=$3
shift 3
module=$root/ostrel/geometry
out=$build_dir/fuzz
flags="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
includes="-I$module/include -I$module/src -I$root/ostrel/common/include -I$root/ostrel/common/src -I$root/projection_engine/include"
case $action in
build)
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
  operators=$module/src/operators
  common=$root/ostrel/common/src
  for source in $(ls "$operators"/operator_import_from_*.cpp | sort) \
      "$operators/operator_export_to_wkt_local.cpp" "$operators/operator_export_to_wkb_local.cpp" \
      "$operators/operator_export_to_json_local.cpp" "$operators/operator_export_to_geojson_local.cpp" \
      "$operators/operator_export_to_wexo_shape_local.cpp" "$operators/operator_export_to_vm_shape_local.cpp" \
      $(ls "$module"/src/encodings/*.cpp | sort) \
      "$common/json_parser.cpp" "$common/json_tree_builder.cpp" "$common/json_tree_storage.cpp" \
      "$common/json_value.cpp"; do
    object=$out/objects/$(echo "$source" | sed "s#^$root/##; s#/#_#g").o
    $compiler $flags -fsanitize=fuzzer-no-link $includes -c "$source" -o "$object"
    objects="$objects $object"
  done
  for harness in "$module"/tests/fuzz/*_fuzz.cc; do
    name=$(basename "$harness" .cc)
    clang++ $flags $includes "$harness" $objects $libraries -o "$out/$name"
  done
  ;;
run)
  target=$1
  seconds=$2
  seeds=$3
  corpus=$out/corpus_$target
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus/"
  cd "$out"
  "$out/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -seed=1 -print_final_stats=1 "$corpus"
  ;;
esac
