// Textured quads over a map extent: the unit quad is scaled and moved to the
// extent (centre and size in position_info_) before the model-view matrix;
// the texel is un-premultiplied and faded by the opacity.
#include "screen_stages.hlsli"
#include "tex_quad_stages.hlsli"

TEXTURE(sampler2d, 0);
SAMPLER_STATE(point_sample, 0);

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 c = SAMPLE(sampler2d, point_sample, p.tex_coord);
  return float4(c.rgb / clamp(c.a, 0.00390625, 1.0), c.a * alpha_);
}
