#!/usr/bin/env bash
# Reruns the QML reference's generator on the build's type description and
# fails on any difference from the pages committed under docs/qml/.
#   check_qml_reference.sh <source-dir> <qml-folder> <scratch-dir>
set -euo pipefail
src=$1
qml=$2
scratch=$3
rm -rf "$scratch"
python3 "$src/api/tools/make_qml_reference.py" "$qml" "$src/api/TorvikRuntimeLib" "$scratch"
diff -r "$scratch" "$src/docs/qml" || {
  echo "docs/qml differs from what api/tools/make_qml_reference.py writes: run it again (see api/tools/README.md)"
  exit 1
}
