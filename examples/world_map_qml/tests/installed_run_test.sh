#!/usr/bin/env bash
# The world map from an installation, run on an X server by the test
# launcher: the build is installed into a fresh prefix, the prefix is moved,
# and the installed program draws its first view with the installed QML
# module and countries (none of the build or source tree: no QML2_IMPORT_PATH,
# no --data), which must match the reference picture.
#   installed_run_test.sh <build-dir> <check_first_view> <source-dir> <output-dir> <bindir> <qmldir>
set -uo pipefail
build=$1
check=$2
src=$3
out=$4
bindir=$5
qmldir=$6
here=$src/examples/world_map_qml/tests
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LIBGL_ALWAYS_SOFTWARE=1
unset QML2_IMPORT_PATH QML_IMPORT_PATH

work=$(mktemp -d /tmp/gavlin-world-map.XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/installed" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "installing"; exit 1; }
mv "$work/installed" "$work/moved"
prefix=$work/moved

for f in "$qmldir/Torvik/Runtime/qmldir" "$qmldir/Torvik/Runtime/libQuenfel.so" "$bindir/world_map_qml" \
         share/gavlin/examples/countries.gpkg; do
  [[ -e $prefix/$f ]] || fail "$f not installed"
done
# The type description QML tools read lies beside the qmldir, which names it:
# the file the build described (its content is checked by the plug-in's tests).
cmp -s "$prefix/$qmldir/Torvik/Runtime/plugins.qmltypes" "$build/imports/Torvik/Runtime/plugins.qmltypes" ||
  fail "plugins.qmltypes is not installed as the build made it"
grep -qx "typeinfo plugins.qmltypes" "$prefix/$qmldir/Torvik/Runtime/qmldir" ||
  fail "the installed qmldir does not name plugins.qmltypes"
# The plug-in finds the library through a run path of its own folder, never
# one of the build tree.
runpath=$(readelf -d "$prefix/$qmldir/Torvik/Runtime/libQuenfel.so" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
[[ $runpath == '$ORIGIN/'* ]] || fail "the plug-in's run path is '$runpath'"
if ldd "$prefix/$qmldir/Torvik/Runtime/libQuenfel.so" | grep -F "$build"; then
  fail "the installed plug-in loads libraries of the build tree"
fi
[[ $(ldd "$prefix/$qmldir/Torvik/Runtime/libQuenfel.so" | sed -n 's/.*libGavlin.so.10 => \([^ ]*\).*/\1/p') == \
   "$prefix/"* ]] || fail "the installed plug-in does not load the installed library"

rm -rf "$out"
# From another folder, so that nothing is found relative to the working one.
log=$(cd "$work" && QML_IMPORT_TRACE=1 "$prefix/$bindir/world_map_qml" --first-view --size 1280x720 \
  --output "$out" --points "$here/data/country_points.txt" 2>&1)
status=$?
echo "$log" | grep -v -e "^Torvik.Runtime" -e "^QQmlImportDatabase" -e "^QQmlImports"
[[ $status == 0 ]] || fail "exit status $status"
# The map lets go of its GPU objects before it goes.
if grep -q "GPU resource leaks" <<< "$log"; then
  fail "the map reported GPU resource leaks at its end"
fi
# Where the engine found the module: the moved prefix, and nothing else.
loaded=$(echo "$log" | grep "importExtension: loaded" | grep -o '[^ "]*/Torvik/Runtime/qmldir' | sort -u)
[[ $loaded == "$prefix/$qmldir/Torvik/Runtime/qmldir" ]] || fail "the module came from '$loaded'"
"$check" "$out" "$here/data/first_view_reference.png" "$here/data/country_points.txt" || fail "first view"
exit $((failures > 0))
