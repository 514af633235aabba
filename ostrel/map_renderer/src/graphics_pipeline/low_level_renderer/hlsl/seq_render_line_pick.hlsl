// Line sequences, hit testing: the identifier colour wherever the line's
// texel alpha is at least 1/256, nothing elsewhere.
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 anti_scale_rotate_;
  float4x4 texture_matrix_;
};

Texture2D sampler2d : register(t0);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
  float2 offset : TEXCOORD1;
  float4 id : COLOR1;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float2 tex_coord : TEXCOORD0;
  float4 id : TEXCOORD2;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  float4 m = float4(v.coord, 0.0, 1.0);
  float4 o = float4(v.offset, 0.0, 0.0);
  p.position = mul(m + mul(o, anti_scale_rotate_), world_matrix_);
  p.tex_coord = mul(float4(v.tex_coord, 0.0, 1.0), texture_matrix_).xy;
  p.id = float4(v.id.rgb, 1.0);
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 s = sampler2d.Sample(point_sample, p.tex_coord);
  return s.a >= 0.00390625 ? p.id : float4(0.0, 0.0, 0.0, 0.0);
}
