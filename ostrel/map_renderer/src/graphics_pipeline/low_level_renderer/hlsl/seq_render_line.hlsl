// Line sequences, normal drawing: placed as points are (map coordinate plus
// the turned screen offset); the texture coordinate runs through the
// texture matrix with its translation, so that dashes keep their length.
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 anti_scale_rotate_;
  float4x4 texture_matrix_;
  float2 opacity_x_offset_y_; // opacity, then the halo's texture offset
};

Texture2D sampler2d : register(t0);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
  float2 offset : TEXCOORD1;
  float4 color : COLOR0;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float2 tex_coord : TEXCOORD0;
  float4 color : COLOR0;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  float4 m = float4(v.coord, 0.0, 1.0);
  float4 o = float4(v.offset, 0.0, 0.0);
  p.position = mul(m + mul(o, anti_scale_rotate_), world_matrix_);
  p.tex_coord = mul(float4(v.tex_coord, 0.0, 1.0), texture_matrix_).xy;
  p.color = v.color * float4(1.0, 1.0, 1.0, opacity_x_offset_y_.x);
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 s = sampler2d.Sample(point_sample, p.tex_coord);
  return float4(s.rgb * s.a, s.a) * p.color;
}
