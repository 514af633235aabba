#!/usr/bin/env bash
# Writes the plug-in's type description for QML tooling (Qt Creator,
# qmllint): Qt's qmlplugindump loads the plug-in from the import folder
# without making any object and describes every type it registered.
#   dump_qmltypes.sh <qmlplugindump> <import-dir> <output> [sanitizer runtime]...
# A sanitizer build's plug-in needs its runtime loaded before anything else
# in the (uninstrumented) qmlplugindump, so the runtimes named after the
# output are preloaded. The banner names the module, not the build folder,
# so that the file is the same wherever it was made.
set -euo pipefail
dump=$1
imports=$2
output=$3
shift 3
preload=""
for runtime in "$@"; do
  preload="${preload:+$preload:}$runtime"
done
tmp="$output.tmp"
env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ${preload:+LD_PRELOAD=$preload} \
  "$dump" -nonrelocatable -noinstantiate Torvik.Runtime 10.26 "$imports" > "$tmp" 2> "$output.log" || {
  cat "$output.log" >&2
  rm -f "$tmp"
  exit 1
}
sed -i "s|^// 'qmlplugindump .*'$|// 'qmlplugindump -nonrelocatable -noinstantiate Torvik.Runtime 10.26 <qml folder>'|" "$tmp"
grep -q '"Torvik.Runtime/Map 10.26"' "$tmp" || { echo "qmlplugindump described no Map type" >&2; rm -f "$tmp"; exit 1; }
mv "$tmp" "$output"
