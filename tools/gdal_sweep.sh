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
# tools/gdal_sweep_allow.tsv (test, file, message and reason) and listed
# apart. The exit status is 1 when any file gave another message, did not
# open, or a read of it failed or crashed (its status in the table).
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
# Files of no bytes (made and removed before anything was written) and files
# with a database's name that hold no SQLite database (a test's placeholder
# text) are only listed, with their first bytes.
: >"$work/not_data.txt"
awk -F'\t' '!seen[$1]++' "$keep/manifest.tsv" | while IFS=$'\t' read -r file original test; do
  case "${file,,}" in
    *.shx | *.prj | *.cpg | *.sbn | *.sbx | *.qix) continue ;;
    *.dbf) [[ -f "${file%.*}.shp" || -f "${file%.*}.SHP" ]] && continue ;;
  esac
  if [[ ! -s "$file" ]]; then
    echo "$original | $test | no bytes" >>"$work/not_data.txt"
    continue
  fi
  case "${file,,}" in
    *.gpkg | *.geodatabase | *.sqlite | *.sqlite3 | *.db)
      if [[ "$(head -c 15 "$file")" != "SQLite format 3" ]]; then
        echo "$original | $test | $(stat -c %s "$file") bytes, no SQLite file: $(head -c 24 "$file" | tr -c '[:print:]' '.')" \
          >>"$work/not_data.txt"
        continue
      fi
      ;;
  esac
  printf '%s\t%s\t%s\n' "$file" "$original" "$test"
done >"$work/files.tsv"

# One reader per file (a record "N<tab>file<tab>sample"): its summary, its
# messages, and its full listing on every sample_every-th file, in
# WORK/read/N.{sum,err,full}.
read_one() {
  local n file sample
  IFS=$'\t' read -r n file sample <<<"$1"
  local out="$work/read/$n"
  ogrinfo -ro -al -so "$file" >"$out.sum" 2>"$out.err"
  echo "rc=$?" >>"$out.sum"
  ogrinfo -ro -al -q "$file" >/dev/null 2>>"$out.err"
  echo "rc_q=$?" >>"$out.sum"
  # -q leaves the features unread: the full listing reads each of them.
  local listing=/dev/null
  [[ "$sample" == yes ]] && listing="$out.full"
  ogrinfo -ro -al "$file" >"$listing" 2>>"$out.err"
  echo "rc_full=$?" >>"$out.sum"
}
export -f read_one
export work
# The record expands in the reader's shell.
# shellcheck disable=SC2016
awk -F'\t' -v every="$sample_every" '{ printf "%d\t%s\t%s\n", NR, $1, ((NR - 1) % every == 0 ? "yes" : "no") }' \
  "$work/files.tsv" | tr '\n' '\0' | xargs -0 -P "$jobs" -n 1 bash -c 'read_one "$1"' _

# The reason the allow-list gives a message on a file, or nothing.
shopt -s extglob
allow_tests=()
allow_files=()
allow_messages=()
allow_reasons=()
if [[ -f "$allow" ]]; then
  while IFS=$'\t' read -r t f m reason; do
    [[ -z "$t" || "$t" == \#* ]] && continue
    allow_tests+=("$t")
    allow_files+=("$f")
    allow_messages+=("$m")
    allow_reasons+=("$reason")
  done <"$allow"
fi
allowed_reason() {
  local test="$1" base="$2" message="$3" i
  for i in "${!allow_tests[@]}"; do
    # shellcheck disable=SC2053
    if [[ "$test" == ${allow_tests[i]} && "$base" == ${allow_files[i]} && "$message" == ${allow_messages[i]} ]]; then
      echo "${allow_reasons[i]}"
      return 0
    fi
  done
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
  mapfile -t messages < <(grep -v '^$' "$err" | sort -u)
  [[ "$rc" != 0 && ${#messages[@]} -eq 0 ]] && messages=("ogrinfo exit $rc: $(grep -m1 -E 'FAILURE|Unable' "$sum")")
  # The reads that visit the features must end as the first did: a crash
  # (status 128 + signal) or a failure of a file that opened is a fault of
  # the file, whatever it printed. A file that did not open fails them all
  # the same way, which its messages above already answer for.
  failed=()
  rc_q="$(sed -n 's/^rc_q=//p' "$sum")"
  rc_full="$(sed -n 's/^rc_full=//p' "$sum")"
  [[ "$rc_q" != "$rc" ]] && failed+=("ogrinfo -al -q exit ${rc_q:-none}")
  [[ "$rc_full" != "$rc" ]] && failed+=("ogrinfo -al (full) exit ${rc_full:-none}")
  line="$original | $test | ${driver:-none} | $layers | $features"
  if [[ ${#messages[@]} -eq 0 && ${#failed[@]} -eq 0 ]]; then
    clean=$((clean + 1))
    echo "$line |" >>"$report"
    continue
  fi
  own=("${failed[@]}")
  reasons=()
  for message in "${messages[@]}"; do
    reason="$(allowed_reason "$test" "$(basename "$original")" "$message")"
    if [[ -n "$reason" ]]; then
      reasons+=("$reason")
    else
      own+=("$message")
    fi
  done
  if [[ ${#own[@]} -eq 0 ]]; then
    allowed=$((allowed + 1))
    echo "$line | ${#messages[@]} messages | allowed: $(printf '%s\n' "${reasons[@]}" | sort -u | paste -sd ';' -)" >>"$apart"
  else
    faults=$((faults + 1))
    echo "FAULT $line | $(printf '%s\n' "${own[@]}" | paste -sd '|' -) (kept as $file)" >>"$report"
  fi
done <"$work/files.tsv"

echo "== file | test | driver | layers | features | GDAL's messages"
grep '^FAULT' "$report"
grep -v '^FAULT' "$report"
if [[ -s "$work/not_data.txt" ]]; then
  echo "== not data (not read)"
  cat "$work/not_data.txt"
fi
if [[ -s "$apart" ]]; then
  echo "== not meant for GDAL (tools/gdal_sweep_allow.tsv)"
  cat "$apart"
fi
echo "== $n files read: $clean clean, $faults with messages, $allowed on the allow-list;" \
  "$(wc -l <"$work/not_data.txt") not data" \
  "(samples read in full: $(find "$work/read" -name '*.full' | wc -l))"
[[ "$faults" -eq 0 ]]
