// Draws a texture into a rectangle given in clip space (its corner and size
// in position_info_), with no matrix; the texel is un-premultiplied and
// faded by the opacity.
#include "screen_stages.hlsli"

#if defined(DIRECT3D_9)
float4 position_info : register(c0); // vertex stage
float alpha : register(c0);          // pixel stage
#define position_info_ position_info
#define alpha_ alpha
#else
cbuffer position_info : register(b0)
{
  float4 position_info_;
};

cbuffer alpha : register(b0)
{
  float alpha_;
};
#endif

TEXTURE(sampler2d, 0);
SAMPLER_STATE(point_sample, 0);

struct Vertex_in {
  float2 screen_coord : POSITION1;
  float2 tex_coord : TEXCOORD0;
};

struct Pixel_in {
  float2 tex_coord : TEXCOORD0;
};

// The clip position is not part of Pixel_in: the Direct3D 9 pixel stage
// cannot read it.
Pixel_in vs_main(Vertex_in v, out float4 position : CLIP_POSITION)
{
  Pixel_in p;
  position = float4(position_info_.xy + v.screen_coord * position_info_.zw, 0.0, 1.0);
  p.tex_coord = v.tex_coord;
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 c = SAMPLE(sampler2d, point_sample, p.tex_coord);
  return float4(c.rgb / clamp(c.a, 0.00390625, 1.0), c.a * alpha_);
}
