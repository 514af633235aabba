#!/usr/bin/env bash
# Checks the HLSL texts of the Direct3D programs against what the rendering
# device gives them: each stage compiles (glslang's HLSL front end, entry
# points vs_main and ps_main), the vertex inputs carry the semantics the
# input layouts describe, the constant block has its members at the offsets
# the programs write and the size they declare, the pixel stage reads only
# what the vertex stage writes, and the SPIR-V turns into GLSL ES 3.0 (the
# form the drawing comparison runs on llvmpipe).
#   tools/shaders/check_hlsl.sh [SOURCE_ROOT]
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
seq="$root/ostrel/map_renderer/src/graphics_pipeline/low_level_renderer/hlsl"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# file | vertex input semantics | constant block size | members (name@offset)
programs=(
  "$seq/seq_render_point.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0|132|world_matrix_@0 anti_scale_rotate_@64 opacity_@128"
  "$seq/seq_render_point_halo.hlsl|POSITION0 TEXCOORD0 TEXCOORD1|148|world_matrix_@0 anti_scale_rotate_@64 highlight_color_@128 opacity_@144"
  "$seq/seq_render_point_pick.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0 COLOR1|128|world_matrix_@0 anti_scale_rotate_@64"
  "$seq/seq_render_line.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0|200|world_matrix_@0 anti_scale_rotate_@64 texture_matrix_@128 opacity_x_offset_y_@192"
  "$seq/seq_render_line_halo.hlsl|POSITION0 TEXCOORD0 TEXCOORD1|216|world_matrix_@0 anti_scale_rotate_@64 texture_matrix_@128 highlight_color_@192 opacity_x_offset_y_@208"
  "$seq/seq_render_line_pick.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR1|192|world_matrix_@0 anti_scale_rotate_@64 texture_matrix_@128"
  "$seq/seq_render_area.hlsl|POSITION0 TEXCOORD0 COLOR0|132|world_matrix_@0 texture_matrix_@64 opacity_@128"
  "$seq/seq_render_area_pick.hlsl|POSITION0 COLOR1|64|world_matrix_@0"
)

failures=0
passed=0
failed=0
fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# The semantics of a stage's variables of one storage class, in location order.
semantics() { # spv storage_class
  spirv-dis "$1" | awk -v class="$2" '
    /UserSemantic/ { gsub(/"/, "", $4); semantic[$2] = $4 }
    /Location/ && /OpDecorate / { location[$2] = $4 }
    / OpVariable / && $NF == class { vars[++n] = $1 }
    END {
      for (i = 1; i <= n; ++i) if (vars[i] in semantic && semantic[vars[i]] !~ /^SV_/)
        printf "%d %s\n", location[vars[i]], semantic[vars[i]]
    }' | sort -n | cut -d' ' -f2 | xargs
}

for entry in "${programs[@]}"; do
  IFS='|' read -r file inputs size members <<<"$entry"
  before=$failures
  name="$(basename "$file" .hlsl)"
  if ! glslangValidator -D -V -e vs_main -S vert -fhlsl_functionality1 -q "$file" \
      -o "$work/$name.vs.spv" >"$work/$name.vs.txt" 2>&1; then
    fail "$name" "vertex stage does not compile: $(cat "$work/$name.vs.txt")"
    continue
  fi
  if ! glslangValidator -D -V -e ps_main -S frag -fhlsl_functionality1 "$file" \
      -o "$work/$name.ps.spv" >"$work/$name.ps.txt" 2>&1; then
    fail "$name" "pixel stage does not compile: $(cat "$work/$name.ps.txt")"
    continue
  fi
  got="$(semantics "$work/$name.vs.spv" Input)"
  [[ "$got" == "$inputs" ]] || fail "$name" "vertex inputs '$got', expected '$inputs'"
  got="$(grep -E '^constants: ' "$work/$name.vs.txt" | sed -E 's/.* size ([0-9]+),.*/\1/')"
  [[ "$got" == "$size" ]] || fail "$name" "constant block of ${got:-no} bytes, expected $size"
  for member in $members; do
    got="$(grep -E "^${member%@*}: offset" "$work/$name.vs.txt" | sed -E 's/.*offset ([0-9]+),.*/\1/')"
    [[ "$got" == "${member#*@}" ]] || fail "$name" "${member%@*} at offset ${got:-none}, expected ${member#*@}"
  done
  written=" $(semantics "$work/$name.vs.spv" Output) "
  for semantic in $(semantics "$work/$name.ps.spv" Input); do
    [[ "$written" == *" $semantic "* ]] || fail "$name" "pixel stage reads $semantic, which the vertex stage does not write"
  done
  for stage in vs ps; do
    spirv-cross --es --version 300 "$work/$name.$stage.spv" --output "$work/$name.$stage.glsl" \
      >/dev/null 2>&1 || fail "$name" "$stage stage does not turn into GLSL ES"
  done
  if [[ $failures -eq $before ]]; then
    echo "ok $name"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done

echo "$passed passed, $failed failed"
[[ $failures -eq 0 ]]
