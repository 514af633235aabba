#!/usr/bin/env bash
# Where an installation puts every file: the library with its SONAME links
# under lib/<multiarch>, headers under include/gavlin without any private
# (src/, internal/) one, the CMake package and the .pc file, the data root;
# and the two components, each holding its own part only.
#   layout_test.sh <installed-prefix> <build-dir> <libdir>
set -uo pipefail
prefix=$1
build=$2
libdir=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The files each component must hold, relative to the prefix.
runtime_files=(
  "$libdir/libGavlin.so.10.26.0"
  "$libdir/libGavlin.so.10"
  share/gavlin/pedata/README
  share/doc/libgavlin10/copyright
)
development_files=(
  "$libdir/libGavlin.so"
  include/gavlin/gavlin/gavlin_library.h
  include/gavlin/qt_api/map.h
  include/gavlin/qt_api/map_quick_item.h
  include/gavlin/qt_api/tiled_map_service_layer.h
  include/gavlin/pe/pe_messages_generated.h
  include/gavlin/pe/pe_factory.h
  lib/cmake/Gavlin/GavlinConfig.cmake
  lib/cmake/Gavlin/GavlinConfigVersion.cmake
  lib/cmake/Gavlin/GavlinTargets.cmake
  "$libdir/pkgconfig/gavlin.pc"
  share/doc/libgavlin-dev/copyright
)

for f in "${runtime_files[@]}" "${development_files[@]}"; do
  [[ -e $prefix/$f ]] || fail "$f not installed"
done
[[ $(readlink "$prefix/$libdir/libGavlin.so.10") == libGavlin.so.10.26.0 ]] || fail "libGavlin.so.10 does not name libGavlin.so.10.26.0"
[[ $(readlink "$prefix/$libdir/libGavlin.so") == libGavlin.so.10 ]] || fail "libGavlin.so does not name libGavlin.so.10"
soname=$(readelf -d "$prefix/$libdir/libGavlin.so.10.26.0" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libGavlin.so.10 ]] || fail "SONAME is '$soname'"
# An installed library carries no path of the build tree.
if readelf -d "$prefix/$libdir/libGavlin.so.10.26.0" | grep -E 'R(UN)?PATH'; then
  fail "the installed library keeps a run path"
fi

private=$(find "$prefix/include" \( -name src -o -name internal -o -name tests \) -print)
[[ -z $private ]] || fail "private folders installed: $private"
others=$(find "$prefix/include" -type f ! -name '*.h' ! -name '*.hpp')
[[ -z $others ]] || fail "files other than headers installed: $others"

# The core engine's own headers stay behind: nothing public includes them
# (check_installed_headers.py checks that the set is exactly the public
# interface and what it includes).
for f in geometry/spatial_reference.h common/json_value.h map_renderer/map.h; do
  [[ ! -e $prefix/include/gavlin/$f ]] || fail "$f installed, though no public header includes it"
done

# The components, installed alone, split the files between them.
work=$(mktemp -d /tmp/gavlin-components.XXXXXX)
trap 'rm -rf "$work"' EXIT
for component in runtime development; do
  cmake --install "$build" --prefix "$work/$component" --component "$component" > /dev/null ||
    fail "installing the $component component"
done
for f in "${runtime_files[@]}"; do
  [[ -e $work/runtime/$f ]] || fail "$f is not in the runtime component"
  [[ ! -e $work/development/$f ]] || fail "$f is in the development component too"
done
for f in "${development_files[@]}"; do
  [[ -e $work/development/$f || -L $work/development/$f ]] || fail "$f is not in the development component"
  [[ ! -e $work/runtime/$f ]] || fail "$f is in the runtime component too"
done
[[ ! -e $work/runtime/include ]] || fail "the runtime component holds headers"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "layout of $prefix as expected"
