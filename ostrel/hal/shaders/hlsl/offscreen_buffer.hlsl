// Draws an offscreen buffer back onto the target: the premultiplied texel is
// un-premultiplied (its alpha never below 1/256) and faded by the opacity.
#include "screen_stages.hlsli"

#if defined(DIRECT3D_9)
float u_alpha : register(c0);
#define alpha_ u_alpha
#else
cbuffer alpha : register(b0)
{
  float alpha_;
};
#endif

TEXTURE(u_texture, 0);
SAMPLER_STATE(point_sample, 0);

struct Vertex_in {
  float2 a_coord : POSITION0;
  float2 a_texCoord : TEXCOORD0;
};

struct Pixel_in {
  float2 tex_coord : TEXCOORD0;
};

// The clip position is not part of Pixel_in: the Direct3D 9 pixel stage
// cannot read it.
Pixel_in vs_main(Vertex_in v, out float4 position : CLIP_POSITION)
{
  Pixel_in p;
  position = float4(v.a_coord, 0.0, 1.0);
  p.tex_coord = v.a_texCoord;
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 c = SAMPLE(u_texture, point_sample, p.tex_coord);
  return float4(c.rgb / clamp(c.a, 0.00390625, 1.0), c.a * alpha_);
}
