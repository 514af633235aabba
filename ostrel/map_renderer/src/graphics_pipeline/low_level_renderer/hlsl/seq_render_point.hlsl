// Point sequences, normal drawing: each vertex sits at its map coordinate
// plus its screen-space offset turned by the anti-scale-rotate matrix, so
// that symbols keep their size and direction on screen; the texel is
// premultiplied by its alpha and tinted by the vertex colour and opacity.
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 anti_scale_rotate_;
  float opacity_;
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
  p.tex_coord = v.tex_coord;
  p.color = v.color * float4(1.0, 1.0, 1.0, opacity_);
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 s = sampler2d.Sample(point_sample, p.tex_coord);
  return float4(s.rgb * s.a, s.a) * p.color;
}
