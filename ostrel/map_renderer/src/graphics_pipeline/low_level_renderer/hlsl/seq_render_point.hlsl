// Point sequences, normal drawing: each vertex sits at its map coordinate
// plus its screen-space offset turned by the anti-scale-rotate matrix, so
// that symbols keep their size and direction on screen; the texel is
// premultiplied by its alpha and tinted by the vertex colour and opacity.
#if defined(DIRECT3D_9)
float4x4 world_matrix : register(c0);
float4x4 matrix_anti_sr : register(c4);
float opacity : register(c8);
float fade_out : register(c9);
#define world_matrix_ world_matrix
#define anti_scale_rotate_ matrix_anti_sr
#define opacity_ opacity
#define fade_out_ fade_out
#else
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 anti_scale_rotate_;
  float opacity_;
  float fade_out_; // 255 minus the fade group's alpha byte; 0 draws unfaded
};
#endif

#include "sequence_stages.hlsli"

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
  float2 offset : TEXCOORD1;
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
  float4 m = float4(v.coord, 0.0, 1.0);
  float4 o = float4(v.offset, 0.0, 0.0);
  position = mul(m + mul(o, anti_scale_rotate_), world_matrix_);
  p.tex_coord = v.tex_coord;
  p.color = float4(v.color.rgb, faded_alpha(v.color.a, fade_out_) * opacity_);
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 s = SAMPLE_TEXTURE(p.tex_coord);
  return float4(s.rgb * s.a, s.a) * p.color;
}
