// Draws an image through a 4 x 4 matrix; the texel is un-premultiplied and
// faded by the opacity.
#include "screen_stages.hlsli"

#if defined(DIRECT3D_9)
float4x4 model_view_matrix : register(c0); // vertex stage
float alpha : register(c0);                // pixel stage
#define model_view_matrix_ model_view_matrix
#define alpha_ alpha
#else
cbuffer world_view_matrix : register(b0)
{
  float4x4 model_view_matrix_;
};

cbuffer alpha : register(b0)
{
  float alpha_;
};
#endif

TEXTURE(sampler_2d, 0);
SAMPLER_STATE(point_sample, 0);

struct Vertex_in {
  float2 map_coord : POSITION0;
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
  position = mul(float4(v.map_coord, 0.0, 1.0), model_view_matrix_);
  p.tex_coord = v.tex_coord;
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 c = SAMPLE(sampler_2d, point_sample, p.tex_coord);
  return float4(c.rgb / clamp(c.a, 0.00390625, 1.0), c.a * alpha_);
}
