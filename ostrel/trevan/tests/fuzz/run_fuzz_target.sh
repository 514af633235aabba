#!/bin/sh
# Builds a libFuzzer target of the route solving module (tests/fuzz/;
# today the rule tokenizers', which need no other source) with clang and
# runs it for a bounded time over seed rules. CTest calls it (label "fuzz"):
#
#   run_fuzz_target.sh BUILD_DIR SOURCE_ROOT TARGET SECONDS SEED_FILE
#
# SEED_FILE holds one rule per line; each becomes one corpus file.
set -eu
build_dir=$1
root=$2
target=$3
seconds=$4
seeds=$5
module=$root/ostrel/trevan
out=$build_dir/fuzz
mkdir -p "$out"
compiler=clang++
if command -v ccache >/dev/null 2>&1; then
  compiler="ccache clang++"
fi
$compiler -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$module/src" "$module/tests/fuzz/$target.cc" "$module/src/directions_rule_tokenizer.cpp" \
  -o "$out/$target"
corpus=$out/corpus_$target
rm -rf "$corpus"
mkdir -p "$corpus"
i=0
while IFS= read -r rule; do
  i=$((i + 1))
  printf '%s' "$rule" > "$corpus/seed_$i"
done < "$seeds"
cd "$out"
"$out/$target" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 -seed=1 \
  -print_final_stats=1 "$corpus"
