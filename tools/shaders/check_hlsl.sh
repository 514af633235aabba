#!/usr/bin/env bash
# Checks the HLSL texts of the Direct3D programs against what the rendering
# device gives them: each stage compiles (glslang's HLSL front end, entry
# points vs_main and ps_main), the vertex inputs carry the semantics the
# input layouts describe, the constant block has its members at the offsets
# the programs write and the size they declare, the pixel stage reads only
# what the vertex stage writes, and the SPIR-V turns into GLSL ES 3.0 (the
# form the drawing comparison runs on llvmpipe).
#   tools/shaders/check_hlsl.sh [--write] [SOURCE_ROOT]
# --write rewrites the GLSL ES forms committed for the drawing comparisons
# (ostrel/hal/tests/data/hlsl_glsl_es/ and the map core's
# ostrel/map_renderer/tests/data/hlsl_glsl_es/) from the HLSL texts.
set -euo pipefail

write=0
if [[ "${1:-}" == "--write" ]]; then
  write=1
  shift
fi
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
glsl_es_dirs=("$root/ostrel/hal/tests/data/hlsl_glsl_es" "$root/ostrel/map_renderer/tests/data/hlsl_glsl_es")
seq="$root/ostrel/map_renderer/src/graphics_pipeline/low_level_renderer/hlsl"
hal="$root/ostrel/hal/shaders/hlsl"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# file | vertex input semantics | constant blocks (stage:name:bytes:register) |
# block members (stage:name@offset) and samplers (stage:name#register) | form (dx9: compiled with DIRECT3D_9,
# its uniforms in constant registers, 16 bytes each: c4 is offset 64)
programs=(
  "$seq/seq_render_point.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0|vs:constants:136:0|vs:world_matrix_@0 vs:anti_scale_rotate_@64 vs:opacity_@128 vs:fade_out_@132"
  "$seq/seq_render_point_halo.hlsl|POSITION0 TEXCOORD0 TEXCOORD1|vs:constants:148:0|vs:world_matrix_@0 vs:anti_scale_rotate_@64 vs:highlight_color_@128 vs:opacity_@144"
  "$seq/seq_render_point_pick.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0 COLOR1|vs:constants:132:0|vs:world_matrix_@0 vs:anti_scale_rotate_@64 vs:fade_out_@128"
  "$seq/seq_render_line.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0|vs:constants:204:0|vs:world_matrix_@0 vs:anti_scale_rotate_@64 vs:texture_matrix_@128 vs:opacity_x_offset_y_@192 vs:fade_out_@200"
  "$seq/seq_render_line_halo.hlsl|POSITION0 TEXCOORD0 TEXCOORD1|vs:constants:216:0|vs:world_matrix_@0 vs:anti_scale_rotate_@64 vs:texture_matrix_@128 vs:highlight_color_@192 vs:opacity_x_offset_y_@208"
  "$seq/seq_render_line_pick.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR1|vs:constants:192:0|vs:world_matrix_@0 vs:anti_scale_rotate_@64 vs:texture_matrix_@128"
  "$seq/seq_render_area.hlsl|POSITION0 TEXCOORD0 COLOR0|vs:constants:136:0|vs:world_matrix_@0 vs:texture_matrix_@64 vs:opacity_@128 vs:fade_out_@132"
  "$seq/seq_render_area_pick.hlsl|POSITION0 COLOR1|vs:constants:64:0|vs:world_matrix_@0"
  "$seq/seq_render_point.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0|-|vs:world_matrix@0 vs:matrix_anti_sr@64 vs:opacity@128 vs:fade_out@144|dx9"
  "$seq/seq_render_point_halo.hlsl|POSITION0 TEXCOORD0 TEXCOORD1|-|vs:world_matrix@0 vs:matrix_anti_sr@64 vs:opacity@128 vs:highlight_color@144|dx9"
  "$seq/seq_render_point_pick.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0 TEXCOORD2|-|vs:world_matrix@0 vs:matrix_anti_sr@64 vs:fade_out@128|dx9"
  "$seq/seq_render_line.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 COLOR0|-|vs:pos_matrix@0 vs:o_matrix@64 vs:tex_matrix@128 vs:opacityXoffsetY@192 vs:fade_out@208|dx9"
  "$seq/seq_render_line_halo.hlsl|POSITION0 TEXCOORD0 TEXCOORD1|-|vs:pos_matrix@0 vs:o_matrix@64 vs:tex_matrix@128 vs:opacityXoffsetY@192 vs:highlight_color@208|dx9"
  "$seq/seq_render_line_pick.hlsl|POSITION0 TEXCOORD0 TEXCOORD1 TEXCOORD2|-|vs:pos_matrix@0 vs:o_matrix@64 vs:tex_matrix@128|dx9"
  "$seq/seq_render_area.hlsl|POSITION0 TEXCOORD0 COLOR0|-|vs:pos_matrix@0 vs:tex_matrix@64 vs:opacity@128 vs:fade_out@144|dx9"
  "$seq/seq_render_area_pick.hlsl|POSITION0 TEXCOORD2|-|vs:pos_matrix@0|dx9"
  "$hal/magnifier.hlsl|POSITION0 TEXCOORD0 TEXCOORD1||"
  "$hal/magnifier.hlsl|POSITION0 TEXCOORD0 TEXCOORD1|-|ps:u_texture#0 ps:u_mask_texture#1 ps:u_overly_texture#2|dx9"
  "$hal/offscreen_buffer.hlsl|POSITION0 TEXCOORD0|ps:alpha:4:0|ps:alpha_@0"
  "$hal/offscreen_buffer.hlsl|POSITION0 TEXCOORD0|-|ps:u_alpha@0 ps:u_texture#0|dx9"
  "$hal/tex_quad_shader_program.hlsl|POSITION0 TEXCOORD0|vs:world_view_matrix:64:0 vs:position_info:16:1 ps:alpha:4:0|vs:model_view_matrix_@0 vs:position_info_@0 ps:alpha_@0"
  "$hal/tex_quad_shader_program.hlsl|POSITION0 TEXCOORD0|-|vs:model_view_matrix@0 vs:position_info@64 ps:alpha@0 ps:sampler2d#0|dx9"
  "$hal/tex_quad_shader_program_advanced.hlsl|POSITION0 TEXCOORD0|vs:world_view_matrix:64:0 vs:position_info:16:1 ps:alpha:4:0|vs:model_view_matrix_@0 vs:position_info_@0 ps:alpha_@0"
  "$hal/tex_quad_shader_program_advanced.hlsl|POSITION0 TEXCOORD0|-|vs:model_view_matrix@0 vs:position_info@64 ps:alpha@0 ps:sampler2d#0 ps:sampler_effects_lookup#1|dx9"
  "$hal/image_renderer.hlsl|POSITION0 TEXCOORD0|vs:world_view_matrix:64:0 ps:alpha:4:0|vs:model_view_matrix_@0 ps:alpha_@0"
  "$hal/image_renderer.hlsl|POSITION0 TEXCOORD0|-|vs:model_view_matrix@0 ps:alpha@0 ps:sampler_2d#0|dx9"
  "$hal/screen_image_renderer.hlsl|POSITION1 TEXCOORD0|vs:position_info:16:0 ps:alpha:4:0|vs:position_info_@0 ps:alpha_@0"
  "$hal/screen_image_renderer.hlsl|POSITION1 TEXCOORD0|-|vs:position_info@0 ps:alpha@0 ps:sampler2d#0|dx9"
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
  IFS='|' read -r file inputs blocks members form <<<"$entry"
  before=$failures
  name="$(basename "$file" .hlsl)"
  defines=()
  if [[ "$form" == dx9 ]]; then
    defines=(-DDIRECT3D_9)
    name="$name.dx9"
  fi
  if ! glslangValidator -D -V "${defines[@]}" -e vs_main -S vert -fhlsl_functionality1 -q "$file" \
      -o "$work/$name.vs.spv" >"$work/$name.vs.txt" 2>&1; then
    fail "$name" "vertex stage does not compile: $(cat "$work/$name.vs.txt")"
    continue
  fi
  if ! glslangValidator -D -V "${defines[@]}" -e ps_main -S frag -fhlsl_functionality1 -q "$file" \
      -o "$work/$name.ps.spv" >"$work/$name.ps.txt" 2>&1; then
    fail "$name" "pixel stage does not compile: $(cat "$work/$name.ps.txt")"
    continue
  fi
  got="$(semantics "$work/$name.vs.spv" Input)"
  [[ "$got" == "$inputs" ]] || fail "$name" "vertex inputs '$got', expected '$inputs'"
  # Every block the stages use is listed, at its register, with its size
  # (the Direct3D 9 forms have constant registers instead: their offsets
  # are 16 bytes a register).
  for stage in vs ps; do
    [[ "$blocks" == - ]] && continue
    got="$(sed -n '/^Uniform block reflection:/,/^$/p' "$work/$name.$stage.txt" | { grep -E '^[A-Za-z_]+: ' || true; } |
      sed -E 's/^([A-Za-z_]+): .* size ([0-9]+),.* binding ([0-9-]+),.*/'"$stage"':\1:\2:\3/' | sort | xargs)"
    want="$(printf '%s\n' $blocks | { grep "^$stage:" || true; } | sort | xargs)"
    [[ "$got" == "$want" ]] || fail "$name" "$stage blocks '$got', expected '$want'"
  done
  for member in $members; do
    stage="${member%%:*}"
    member="${member#*:}"
    if [[ "$member" == *"#"* ]]; then # a sampler at its register
      got="$(sed -n '/^Uniform reflection:/,/^$/p' "$work/$name.$stage.txt" |
        { grep -E "^${member%#*}: offset" || true; } | sed -E 's/.*binding ([0-9-]+),.*/\1/')"
      [[ "$got" == "${member#*#}" ]] || fail "$name" "$stage ${member%#*} at s${got:-none}, expected s${member#*#}"
      continue
    fi
    got="$(sed -n '/^Uniform reflection:/,/^$/p' "$work/$name.$stage.txt" |
      { grep -E "^${member%@*}: offset" || true; } | sed -E 's/.*offset ([0-9]+),.*/\1/')"
    [[ "$got" == "${member#*@}" ]] || fail "$name" "$stage ${member%@*} at offset ${got:-none}, expected ${member#*@}"
  done
  written=" $(semantics "$work/$name.vs.spv" Output) "
  for semantic in $(semantics "$work/$name.ps.spv" Input); do
    [[ "$written" == *" $semantic "* ]] || fail "$name" "pixel stage reads $semantic, which the vertex stage does not write"
  done
  # GLSL ES 1.00, the form the rendering device's tests draw on llvmpipe
  # beside the project's own GLSL programs; the stages' varyings are named
  # by location so that they link.
  renames=()
  for location in 0 1 2 3; do renames+=(--rename-interface-variable OUTIN "$location" "varying$location"); done
  for stage in vs ps; do
    [[ "$form" == dx9 ]] && continue
    direction=out
    [[ $stage == ps ]] && direction=in
    if ! spirv-cross --es --version 100 --flatten-ubo "${renames[@]//OUTIN/$direction}" \
        "$work/$name.$stage.spv" --output "$work/$name.$stage.glsl" >/dev/null 2>&1; then
      fail "$name" "$stage stage does not turn into GLSL ES"
      continue
    fi
    for dir in "${glsl_es_dirs[@]}"; do
      drawn="$dir/$name.$stage.glsl"
      [[ "$write" == 1 && -f "$drawn" ]] && cp "$work/$name.$stage.glsl" "$drawn"
      if [[ -f "$drawn" ]] && ! diff -q "$drawn" "$work/$name.$stage.glsl" >/dev/null; then
        fail "$name" "$drawn differs from the HLSL text's GLSL ES form (rerun with --write)"
      fi
    done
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
