#!/bin/sh
# Builds a module's libFuzzer targets with clang and runs one of them for a
# bounded time over a fresh copy of its seeds. CTest calls it through
# gavlin_fuzz_targets (cmake/GavlinFuzz.cmake, label "fuzz"):
#
#   fuzz_target.sh build OUT ROOT HARNESS_DIR [-I DIR]... [-s SOURCE]...
#                  [-a ARCHIVE] [-m MARKER] [-l LIBRARY]... [-t HARNESS]...
#                  [-o FOLDER] [-- LIBRARY...]
#   fuzz_target.sh run OUT TARGET SECONDS SEED...
#
# "build" compiles each SOURCE once, with coverage, into OUT/objects (named
# after its path below ROOT), and links every HARNESS_DIR/*_fuzz.cc into
# OUT/<harness>. With -a the objects go into an archive of that name first,
# so that a harness links only the objects it reaches. The LIBRARY arguments
# (the sanitizer build's archives and what they need; CMake's "LINKER:"
# options are given to the linker as they are) follow the objects: an
# archive member whose symbols the objects already define is never pulled,
# so the code under test is the instrumented copy. With -m only a harness
# whose text holds MARKER gets them; each -l LIBRARY (the module's own
# archives and what they need) every harness gets, ahead of them. With -t
# only the HARNESSes named are linked, and -o puts the objects in a folder
# of that name below OUT/objects: a module whose harnesses need link lines
# of different sizes builds them from separate calls, which may run at the
# same time. The archives keep g++'s AddressSanitizer and
# UndefinedBehaviorSanitizer checks, which clang's runtime serves, but give
# the fuzzer no coverage of their own code.
#
# "run" copies the seeds (files, or folders whose files are copied) into a
# corpus of its own, so runs never share one.
set -eu
action=$1
out=$2
shift 2
flags="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
case $action in
build)
  root=$1
  harnesses=$2
  shift 2
  includes=""
  sources=""
  archive=""
  marker=""
  always=""
  only=""
  folder=$out/objects
  while [ $# -gt 0 ]; do
    case $1 in
    -I) includes="$includes -I$2"; shift 2 ;;
    -s) sources="$sources $2"; shift 2 ;;
    -a) archive=$2; shift 2 ;;
    -m) marker=$2; shift 2 ;;
    -l) always="$always $2"; shift 2 ;;
    -t) only="$only $2"; shift 2 ;;
    -o) folder=$out/objects/$2; shift 2 ;;
    --) shift; break ;;
    *) echo "fuzz_target.sh: unknown option $1" >&2; exit 2 ;;
    esac
  done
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
  mkdir -p "$folder"
  objects=""
  for source in $sources; do
    object=$folder/$(echo "$source" | sed "s#^$root/##; s#/#_#g").o
    $compiler $flags -fsanitize=fuzzer-no-link $includes -c "$source" -o "$object"
    objects="$objects $object"
  done
  if [ -n "$archive" ]; then
    rm -f "$folder/$archive"
    ar rcs "$folder/$archive" $objects
    objects=$folder/$archive
  fi
  for harness in "$harnesses"/*_fuzz.cc; do
    name=$(basename "$harness" .cc)
    case " $only " in
    "  ") ;;
    *" $name "*) ;;
    *) continue ;;
    esac
    extra=$libraries
    if [ -n "$marker" ] && ! grep -q "$marker" "$harness"; then
      extra=""
    fi
    clang++ $flags $includes "$harness" $objects $always $extra -o "$out/$name"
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
    if [ -d "$seed" ]; then
      cp "$seed"/* "$corpus/"
    else
      cp "$seed" "$corpus/"
    fi
  done
  cd "$out"
  "$out/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -seed=1 -print_final_stats=1 "$corpus"
  ;;
*)
  echo "fuzz_target.sh: unknown action $action" >&2
  exit 2
  ;;
esac
