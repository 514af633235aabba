// Line sequences, the halo: in the highlight colour, sampled the halo's
// texture offset (0.5 for halo style 1, else 0) below the line's own
// coordinate; the texel's colour is divided by its alpha, at least 1/256.
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
  float4x4 anti_scale_rotate_;
  float4x4 texture_matrix_;
  float4 highlight_color_;
  float2 opacity_x_offset_y_; // opacity, then the halo's texture offset
};

Texture2D sampler2d : register(t0);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
  float2 offset : TEXCOORD1;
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
  float2 t = mul(float4(v.tex_coord, 0.0, 1.0), texture_matrix_).xy;
  p.tex_coord = float2(t.x, t.y - opacity_x_offset_y_.y);
  p.color = highlight_color_ * float4(1.0, 1.0, 1.0, opacity_x_offset_y_.x);
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 s = sampler2d.Sample(point_sample, p.tex_coord);
  return float4(s.rgb / clamp(s.a, 0.00390625, 1.0), s.a) * p.color;
}
