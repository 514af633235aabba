// Area sequences, normal drawing (and, under Direct3D, their halo, which is
// built under this program's name): vertices at their map coordinate
// alone; the fill texture coordinate runs through the texture matrix
// without its translation and is centred on the texel (+0.5).
#if defined(DIRECT3D_9)
float4x4 pos_matrix : register(c0);
float4x4 tex_matrix : register(c4);
float opacity : register(c8);
float fade_out : register(c9);
#define world_matrix_ pos_matrix
#define texture_matrix_ tex_matrix
#define opacity_ opacity
#define fade_out_ fade_out
#else
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 texture_matrix_;
  float opacity_;
  float fade_out_; // 255 minus the fade group's alpha byte; 0 draws unfaded
};
#endif

#include "sequence_stages.hlsli"

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
  float4 color : COLOR0;
};

struct Pixel_in {
  float2 tex_coord : TEXCOORD0;
  float4 color : COLOR0;
};

// The clip position comes last, so that the pixel stage's inputs (which
// leave it out: Direct3D 9 cannot read it) match the first outputs.
Pixel_in vs_main(Vertex_in v, out float4 position : CLIP_POSITION)
{
  Pixel_in p;
  position = mul(float4(v.coord, 0.0, 1.0), world_matrix_);
  p.tex_coord = mul(float4(v.tex_coord, 0.0, 0.0), texture_matrix_).xy + float2(0.5, 0.5);
  p.color = float4(v.color.rgb, faded_alpha(v.color.a, fade_out_) * opacity_);
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 s = SAMPLE_TEXTURE(p.tex_coord);
  return float4(s.rgb * s.a, s.a) * p.color;
}
