#!/usr/bin/env bash
# Installs a build into a fresh prefix, as a user would:
#   install_tree.sh <build-dir> <prefix>
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
echo "installed $build into $prefix"
