// Area sequences, normal drawing (and, under Direct3D, their halo, which is
// built under this program's name): vertices at their map coordinate
// alone; the fill texture coordinate runs through the texture matrix
// without its translation and is centred on the texel (+0.5).
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 texture_matrix_;
  float opacity_;
};

Texture2D sampler2d : register(t0);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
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
  p.position = mul(float4(v.coord, 0.0, 1.0), world_matrix_);
  p.tex_coord = mul(float4(v.tex_coord, 0.0, 0.0), texture_matrix_).xy + float2(0.5, 0.5);
  p.color = v.color * float4(1.0, 1.0, 1.0, opacity_);
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 s = sampler2d.Sample(point_sample, p.tex_coord);
  return float4(s.rgb * s.a, s.a) * p.color;
}
