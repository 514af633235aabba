#!/usr/bin/env bash
# Shows that GDAL reads, without a warning or an error, every data file the
# test programs write: GeoPackages, geodatabases, shape-file sets and any
# other SQLite file they leave or delete.
#   tools/gdal_sweep.sh [-b BUILD] [-R PATTERN] [-j JOBS] [-w WORK] [-s EVERY] [--no-run]
#     -b   release build folder whose tests run (build/rel)
#     -R   ctest's pattern of the tests to run (all of them)
#     -j   tests and readers at once (6)
#     -w   working folder, emptied first (/tmp/gdal_sweep)
#     -s   every how many files the full listing is kept (25)
#     --no-run  read what an earlier run kept in WORK again
# The tests run with tools/gdal_sweep_keep.c preloaded (built here with the
# system's compiler), which links each data file into WORK/keep just before
# a test takes it away; files still in the tests' temporary folder at the
# end are taken too. Then ogrinfo reads every kept file (CPL_DEBUG=OFF):
# `ogrinfo -ro -al -so` for its driver, layers and features, `-al -q`, and `-al`
# in full, which reads every feature (its listing kept on a sample). The table gives each file,
# the test that wrote it, the driver, the layers, the features and every line
# GDAL wrote on stderr. Files no application would hand to GDAL (a file a
# test damaged on purpose, a non-geographic SQLite cache) are matched by
# tools/gdal_sweep_allow.tsv (test, file and reason) and listed apart. The
# exit status is 1 when any other file gave a message or did not open.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=build/rel
pattern=
jobs=6
work=/tmp/gdal_sweep
sample_every=25
run=yes
while [[ $# -gt 0 ]]; do
  case "$1" in
    -b) build="$2"; shift 2 ;;
    -R) pattern="$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    -w) work="$2"; shift 2 ;;
    -s) sample_every="$2"; shift 2 ;;
    --no-run) run=no; shift ;;
    *) echo "gdal_sweep.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
build="$(cd "$build" && pwd)" || exit 2
allow="$here/gdal_sweep_allow.tsv"
keep="$work/keep"
export CPL_DEBUG=OFF

if [[ "$run" == yes ]]; then
  rm -rf "$work"
  mkdir -p "$keep" "$work/tmp" "$work/read"
  cc -O2 -shared -fPIC -Wall -Wextra -Wno-format-truncation -o "$work/keep.so" "$here/gdal_sweep_keep.c" -ldl || exit 2
  echo "== running the tests of $build${pattern:+ matching $pattern} (-j$jobs)"
  (
    export GAVLIN_KEEP_DIR="$keep" TMPDIR="$work/tmp" LD_PRELOAD="$work/keep.so"
    ctest --test-dir "$build" -j "$jobs" ${pattern:+-R "$pattern"} --timeout 600 >"$work/ctest.log" 2>&1
  )
  echo "ctest: $(grep -E 'tests passed|tests failed' "$work/ctest.log" | tail -1)"
  grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)' "$work/ctest.log" | sed 's/^/  failed: /'
  # What the tests left in their temporary folder.
  find "$work/tmp" -type f \( -iname '*.gpkg' -o -iname '*.geodatabase' -o -iname '*.sqlite' -o -iname '*.db' \
    -o -iname '*.shp' -o -iname '*.dbf' -o -iname '*.geojson' \) -print0 |
    while IFS= read -r -d '' left; do
      folder="$keep/left-$(dirname "$left" | md5sum | cut -c1-12)"
      mkdir -p "$folder"
      stem="${left%.*}"
      for part in "$left" "$left-wal" "$stem".shx "$stem".prj "$stem".cpg "$stem".sbn "$stem".sbx; do
        [[ -f "$part" && ! -e "$folder/$(basename "$part")" ]] && cp "$part" "$folder/"
      done
      printf '%s\t%s\t%s\n' "$folder/$(basename "$left")" "$left" "(left in the temporary folder)" >>"$keep/manifest.tsv"
    done
fi
mkdir -p "$work/read"
touch "$keep/manifest.tsv"

# The files GDAL opens: each kept file but a shape-file set's side files.
awk -F'\t' '!seen[$1]++' "$keep/manifest.tsv" | while IFS=$'\t' read -r file original test; do
  case "${file,,}" in
    *.shx | *.prj | *.cpg | *.sbn | *.sbx | *.qix) continue ;;
    *.dbf) [[ -f "${file%.*}.shp" || -f "${file%.*}.SHP" ]] && continue ;;
  esac
  printf '%s\t%s\t%s\n' "$file" "$original" "$test"
done >"$work/files.tsv"

# One reader per file: its summary, its messages, and its full listing on
# every sample_every-th file. Each writes WORK/read/N.{sum,err,full}.
read_one() {
  local n="$1" file="$2" sample="$3" out="$work/read/$1"
  ogrinfo -ro -al -so "$file" >"$out.sum" 2>"$out.err"
  echo "rc=$?" >>"$out.sum"
  ogrinfo -ro -al -q "$file" >/dev/null 2>>"$out.err"
  # -q leaves the features unread: the full listing reads each of them.
  local listing=/dev/null
  [[ "$sample" == yes ]] && listing="$out.full"
  ogrinfo -ro -al "$file" >"$listing" 2>>"$out.err"
}
export -f read_one
export work
awk -F'\t' -v every="$sample_every" '{ printf "%d\t%s\t%s\n", NR, $1, ((NR - 1) % every == 0 ? "yes" : "no") }' \
  "$work/files.tsv" | tr '\n' '\0' |
  xargs -0 -P "$jobs" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r n f s <<<"$1"; read_one "$n" "$f" "$s"' _ {}

# Whether a file stands on the allow-list: its reason, or nothing.
allowed_reason() {
  local test="$1" original="$2" t f reason
  [[ -f "$allow" ]] || return 0
  while IFS=$'\t' read -r t f reason; do
    [[ -z "$t" || "$t" == \#* ]] && continue
    # shellcheck disable=SC2053
    if [[ "$test" == $t && "$(basename "$original")" == $f ]]; then
      echo "$reason"
      return 0
    fi
  done <"$allow"
}

faults=0
allowed=0
clean=0
report="$work/report.txt"
apart="$work/allowed.txt"
: >"$report"
: >"$apart"
n=0
while IFS=$'\t' read -r file original test; do
  n=$((n + 1))
  sum="$work/read/$n.sum"
  err="$work/read/$n.err"
  driver="$(sed -n "s/.*using driver \`\([^']*\)' successful.*/\1/p" "$sum" | head -1)"
  layers="$(grep -c '^Layer name:' "$sum")"
  features="$(awk -F': ' '/^Feature Count:/ { s += $2 } END { print s + 0 }' "$sum")"
  rc="$(sed -n 's/^rc=//p' "$sum")"
  messages="$(grep -v '^$' "$err" | sort | uniq -c | sed 's/^ *//')"
  [[ "$rc" != 0 && -z "$messages" ]] && messages="ogrinfo exit $rc: $(grep -m1 -E 'FAILURE|Unable' "$sum")"
  line="$(printf '%s | %s | %s | %s | %s | %s' "$original" "$test" "${driver:-none}" "$layers" "$features" \
    "$(echo "${messages:-}" | paste -sd '|' -)")"
  if [[ -z "$messages" ]]; then
    clean=$((clean + 1))
    echo "$line" >>"$report"
    continue
  fi
  reason="$(allowed_reason "$test" "$original")"
  if [[ -n "$reason" ]]; then
    allowed=$((allowed + 1))
    echo "$line | allowed: $reason" >>"$apart"
  else
    faults=$((faults + 1))
    echo "FAULT $line (kept as $file)" >>"$report"
  fi
done <"$work/files.tsv"

echo "== file | test | driver | layers | features | GDAL's messages"
grep '^FAULT' "$report"
grep -v '^FAULT' "$report"
if [[ -s "$apart" ]]; then
  echo "== not meant for GDAL (tools/gdal_sweep_allow.tsv)"
  cat "$apart"
fi
echo "== $n files read: $clean clean, $faults with messages, $allowed on the allow-list" \
  "(samples read in full: $(ls "$work/read/"*.full 2>/dev/null | wc -l))"
[[ "$faults" -eq 0 ]]
