// The magnifier glass: the magnified copy of the frame, faded out by the
// mask's brightness and covered by the frame image (whose colour is
// un-premultiplied before it is mixed in by its own alpha).
#include "screen_stages.hlsli"

// Under Direct3D 9 each texture has its sampler register; the 4.0 form
// reads all three through one sampler state.
TEXTURE(u_texture, 0);
TEXTURE(u_mask_texture, 1);
TEXTURE(u_overly_texture, 2);
SAMPLER_STATE(point_sample, 0);

struct Vertex_in {
  float2 a_coord : POSITION0;
  float2 a_texCoord : TEXCOORD0;
  float2 a_overley_texCoord : TEXCOORD1;
};

struct Pixel_in {
  float2 tex_coord : TEXCOORD0;
  float2 overlay_coord : TEXCOORD1;
};

// The clip position is not part of Pixel_in: the Direct3D 9 pixel stage
// cannot read it.
Pixel_in vs_main(Vertex_in v, out float4 position : CLIP_POSITION)
{
  Pixel_in p;
  position = float4(v.a_coord, 0.0, 1.0);
  p.tex_coord = v.a_texCoord;
  p.overlay_coord = v.a_overley_texCoord;
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 c = SAMPLE(u_texture, point_sample, p.tex_coord);
  float4 m = SAMPLE(u_mask_texture, point_sample, p.overlay_coord);
  float gray = 1.0 - (0.3 * m.r + 0.59 * m.g + 0.11 * m.b);
  c = c * gray;
  float4 f = SAMPLE(u_overly_texture, point_sample, p.overlay_coord);
  f.rgb = f.rgb / clamp(f.a, 0.00390625, 1.0);
  return float4(c.rgb + (f.rgb - c.rgb) * f.a, max(gray, f.a));
}
