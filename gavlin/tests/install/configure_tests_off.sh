#!/usr/bin/env bash
# Configures the source tree the way a packager builds it, without tests
# and benchmarks, so that no module's build steps may assume its test
# targets exist:
#   configure_tests_off.sh <source-dir> <scratch-dir> <generator>
set -euo pipefail
source=$1
scratch=$2
generator=$3
rm -rf "$scratch"
trap 'rm -rf "$scratch"' EXIT
if ! cmake -S "$source" -B "$scratch" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DGAVLIN_BUILD_TESTS=OFF -DGAVLIN_BUILD_BENCH=OFF > "$scratch.log" 2>&1; then
  cat "$scratch.log"
  rm -f "$scratch.log"
  exit 1
fi
rm -f "$scratch.log"
if [ -f "$scratch/CTestTestfile.cmake" ] && grep -q "add_test" "$scratch/CTestTestfile.cmake"; then
  echo "a tests-off configuration registered tests"
  exit 1
fi
echo "configured $source with tests off"
