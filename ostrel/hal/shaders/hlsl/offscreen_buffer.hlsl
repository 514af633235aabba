// Draws an offscreen buffer back onto the target: the premultiplied texel is
// un-premultiplied (its alpha never below 1/256) and faded by the opacity.
cbuffer alpha : register(b0)
{
  float alpha_;
};

Texture2D u_texture : register(t0);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 a_coord : POSITION0;
  float2 a_texCoord : TEXCOORD0;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float2 tex_coord : TEXCOORD0;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  p.position = float4(v.a_coord, 0.0, 1.0);
  p.tex_coord = v.a_texCoord;
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 c = u_texture.Sample(point_sample, p.tex_coord);
  return float4(c.rgb / clamp(c.a, 0.00390625, 1.0), c.a * alpha_);
}
