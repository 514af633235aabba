// Point sequences, the halo: drawn in the highlight colour half a texture
// row below the symbol's own coordinate; the texel's colour is divided by
// its alpha (never by less than 1/256, so a clear texel stays finite).
#if defined(DIRECT3D_9)
float4x4 world_matrix : register(c0);
float4x4 matrix_anti_sr : register(c4);
float4 highlight_color : register(c9);
float opacity : register(c8);
#define world_matrix_ world_matrix
#define anti_scale_rotate_ matrix_anti_sr
#define highlight_color_ highlight_color
#define opacity_ opacity
#else
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 anti_scale_rotate_;
  float4 highlight_color_;
  float opacity_;
};
#endif

#include "sequence_stages.hlsli"

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
  float2 offset : TEXCOORD1;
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
  p.tex_coord = float2(v.tex_coord.x, v.tex_coord.y - 0.5);
  p.color = highlight_color_ * float4(1.0, 1.0, 1.0, opacity_);
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  float4 s = SAMPLE_TEXTURE(p.tex_coord);
  return float4(s.rgb / clamp(s.a, 0.00390625, 1.0), s.a) * p.color;
}
