// Textured quads with image effects: placed as the simple program does;
// each colour channel is looked up in the effects texture (brightness,
// contrast, gamma or a colour table, baked into one row). The Direct3D 9
// form looks up the un-premultiplied channels, the 4.0 form the texel's
// own.
#include "screen_stages.hlsli"
#include "tex_quad_stages.hlsli"

TEXTURE(sampler2d, 0);
TEXTURE(sampler_effects_lookup, 1);
SAMPLER_STATE(point_sample, 0);
SAMPLER_STATE(lookup_sample, 1);

float look_up(float u)
{
  return SAMPLE(sampler_effects_lookup, lookup_sample, float2(u, 0.5)).r;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 c = SAMPLE(sampler2d, point_sample, p.tex_coord);
#if defined(DIRECT3D_9)
  c.rgb = c.rgb / clamp(c.a, 0.00390625, 1.0);
#endif
  return float4(look_up(c.r), look_up(c.g), look_up(c.b), c.a * alpha_);
}
