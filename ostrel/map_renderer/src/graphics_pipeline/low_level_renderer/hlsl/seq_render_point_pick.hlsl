// Point sequences, hit testing: each symbol writes its identifier colour
// wherever it is visible (its texel alpha times its vertex alpha at least
// 1/256) and nothing elsewhere.
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 anti_scale_rotate_;
};

Texture2D sampler2d : register(t0);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
  float2 offset : TEXCOORD1;
  float4 color : COLOR0;
  float4 id : COLOR1;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float2 tex_coord : TEXCOORD0;
  float4 color : COLOR0;
  float4 id : TEXCOORD2;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  float4 m = float4(v.coord, 0.0, 1.0);
  float4 o = float4(v.offset, 0.0, 0.0);
  p.position = mul(m + mul(o, anti_scale_rotate_), world_matrix_);
  p.tex_coord = v.tex_coord;
  p.color = v.color;
  p.id = float4(v.id.rgb, 1.0);
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 s = sampler2d.Sample(point_sample, p.tex_coord);
  return (p.color * s).a >= 0.00390625 ? p.id : float4(0.0, 0.0, 0.0, 0.0);
}
