// Draws a texture into a rectangle given in clip space (its corner and size
// in position_info_), with no matrix; the texel is un-premultiplied and
// faded by the opacity.
cbuffer position_info : register(b0)
{
  float4 position_info_;
};

cbuffer alpha : register(b0)
{
  float alpha_;
};

Texture2D sampler2d : register(t0);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 screen_coord : POSITION1;
  float2 tex_coord : TEXCOORD0;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float2 tex_coord : TEXCOORD0;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  p.position = float4(position_info_.xy + v.screen_coord * position_info_.zw, 0.0, 1.0);
  p.tex_coord = v.tex_coord;
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 c = sampler2d.Sample(point_sample, p.tex_coord);
  return float4(c.rgb / clamp(c.a, 0.00390625, 1.0), c.a * alpha_);
}
