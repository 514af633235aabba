#!/usr/bin/env bash
# An application outside the toolkit's tree, built against an installed
# Gavlin only, run on an X server (the test launcher's):
#   consumer_test.sh <installed-prefix> <source-dir> <build-dir> <libdir>
# The consumer is built twice, with find_package(Gavlin) and with
# pkg-config, from a copy outside the source tree, so that no compile or
# link line may name the source or build tree; the converter example is
# built the same way from its own CMakeLists. Then the prefix moves, and
# the library must find its data at the new place.
set -uo pipefail
installed=$1
src=$(cd "$2" && pwd -P)
build=$(cd "$3" && pwd -P)
libdir=$4
here=$(cd "$(dirname "$0")" && pwd -P)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LIBGL_ALWAYS_SOFTWARE=1
unset PEDATAHOME

work=$(mktemp -d /tmp/gavlin-consumer.XXXXXX)
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)
# A prefix of our own to move (hard links: the set-up's copy stays whole).
cp -al "$installed" "$work/prefix"
prefix=$work/prefix
cp -r "$here/consumer" "$work/consumer"
mkdir "$work/convert"
cp "$src/examples/convert/CMakeLists.txt" "$src/examples/convert/main.cpp" "$work/convert/"

# Compile and link lines of a build name neither tree.
names_no_tree() {
  local what=$1 lines=$2
  local hits
  hits=$(grep -F -e "$src" -e "$build" <<< "$lines")
  [[ -z $hits ]] || fail "$what names the source or build tree: $hits"
}

# Builds a CMake project against the prefix only; its commands go to
# <binary>.commands.
cmake_build() {
  local source=$1 binary=$2
  cmake -S "$source" -B "$binary" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF > "$binary.log" 2>&1 &&
    cmake --build "$binary" >> "$binary.log" 2>&1 || { cat "$binary.log"; return 1; }
  local found
  found=$(sed -n 's/^Gavlin_DIR:PATH=//p' "$binary/CMakeCache.txt")
  [[ $found == "$prefix/lib/cmake/Gavlin" ]] || fail "find_package found Gavlin in '$found'"
  ninja -C "$binary" -t commands > "$binary.commands"
}

# Runs the consumer and checks what it prints; the data root must be the
# prefix's, wherever the prefix is now.
check_run() {
  local what=$1 binary=$2 root=$3 pedata=$4
  local out
  out=$("$binary" 2>"$work/stderr") || { fail "$what: exit status $?"; cat "$work/stderr"; }
  echo "$out" | sed "s/^/  $what: /"
  local want=(
    "version 10.26.0"
    "data $root/share/gavlin"
    "pedata $pedata"
    "projected 1113194.908 6446275.841"
    "map 160x120 centre ffeeeeee"
  )
  for line in "${want[@]}"; do
    grep -qxF "$line" <<< "$out" || fail "$what: no line '$line'"
  done
}

cmake_build "$work/consumer" "$work/with-cmake" || fail "building with find_package"
names_no_tree "the find_package build" "$(cat "$work/with-cmake.commands")"
check_run "find_package" "$work/with-cmake/gavlin_consumer" "$prefix" "$prefix/share/gavlin/pedata"

# The package answers requests for its own major version only (one build
# folder for all, so that the compiler is looked at once).
mkdir "$work/version"
for request in "10:found" "10.26:found" "10.26.0:found" "10.27:refused" "9:refused" "11:refused"; do
  version=${request%%:*}
  want=${request##*:}
  printf 'cmake_minimum_required(VERSION 3.16)\nproject(v LANGUAGES CXX)\nfind_package(Gavlin %s REQUIRED)\n' \
    "$version" > "$work/version/CMakeLists.txt"
  if cmake -S "$work/version" -B "$work/version-build" -DCMAKE_PREFIX_PATH="$prefix" > /dev/null 2>&1; then
    got=found
  else
    got=refused
  fi
  [[ $got == "$want" ]] || fail "find_package(Gavlin $version): $got, expected $want"
done

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[[ $(pkg-config --modversion gavlin) == 10.26.0 ]] || fail "pkg-config gives version $(pkg-config --modversion gavlin)"
mkdir "$work/with-pkg-config"
# -fPIC: Qt's headers refuse position-dependent code.
command="g++ -std=c++17 -fPIC -g -O1 $work/consumer/main.cpp -o $work/with-pkg-config/gavlin_consumer $(pkg-config --cflags --libs gavlin)"
names_no_tree "the pkg-config build" "$command"
$command || fail "building with pkg-config: $command"
unset PKG_CONFIG_PATH
# Built with pkg-config the program has no run path: it finds the library
# as a system's would, here through the loader's path.
LD_LIBRARY_PATH=$prefix/$libdir check_run "pkg-config" "$work/with-pkg-config/gavlin_consumer" "$prefix" \
  "$prefix/share/gavlin/pedata"

cmake_build "$work/convert" "$work/convert-build" || fail "building the converter against the prefix"
names_no_tree "the converter's build" "$(cat "$work/convert-build.commands")"
converted=$(echo "10 50" | "$work/convert-build/convert" 4326 3857) || fail "converter exit status"
awk '{ exit !($1 > 1113194.907 && $1 < 1113194.909 && $2 > 6446275.840 && $2 < 6446275.842) }' <<< "$converted" ||
  fail "converter gave '$converted'"

# The prefix moves: the old place is gone, the library loaded from the new
# one finds its data there; the environment still overrides the data home.
mv "$prefix" "$work/moved"
moved=$work/moved
LD_LIBRARY_PATH=$moved/$libdir check_run "moved" "$work/with-cmake/gavlin_consumer" "$moved" "$moved/share/gavlin/pedata"
mkdir "$work/elsewhere"
PEDATAHOME=$work/elsewhere LD_LIBRARY_PATH=$moved/$libdir check_run "PEDATAHOME" \
  "$work/with-cmake/gavlin_consumer" "$moved" "$work/elsewhere"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "the installed toolkit builds and runs an application, also once moved"
