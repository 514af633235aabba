// Draws an image through a 4 x 4 matrix; the texel is un-premultiplied and
// faded by the opacity.
cbuffer world_view_matrix : register(b0)
{
  float4x4 model_view_matrix_;
};

cbuffer alpha : register(b0)
{
  float alpha_;
};

Texture2D sampler_2d : register(t0);
SamplerState point_sample : register(s0);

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
  p.position = mul(float4(v.map_coord, 0.0, 1.0), model_view_matrix_);
  p.tex_coord = v.tex_coord;
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 c = sampler_2d.Sample(point_sample, p.tex_coord);
  return float4(c.rgb / clamp(c.a, 0.00390625, 1.0), c.a * alpha_);
}
