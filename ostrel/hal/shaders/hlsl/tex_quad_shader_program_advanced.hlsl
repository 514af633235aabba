// Textured quads with image effects: placed as the simple program does;
// each colour channel is looked up in the effects texture (brightness,
// contrast, gamma or a colour table, baked into one row).
cbuffer world_view_matrix : register(b0)
{
  float4x4 model_view_matrix_;
};

cbuffer position_info : register(b1)
{
  float4 position_info_;
};

cbuffer alpha : register(b0)
{
  float alpha_;
};

Texture2D sampler2d : register(t0);
Texture2D sampler_effects_lookup : register(t1);
SamplerState point_sample : register(s0);
SamplerState lookup_sample : register(s1);

struct Vertex_in {
  float2 map_coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float2 tex_coord : TEXCOORD0;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  float2 at = position_info_.xy + v.map_coord * position_info_.zw;
  p.position = mul(float4(at, 0.0, 1.0), model_view_matrix_);
  p.tex_coord = v.tex_coord;
  return p;
}

float look_up(float u)
{
  return sampler_effects_lookup.Sample(lookup_sample, float2(u, 0.5)).r;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 c = sampler2d.Sample(point_sample, p.tex_coord);
  return float4(look_up(c.r), look_up(c.g), look_up(c.b), c.a * alpha_);
}
