// The magnifier glass: the magnified copy of the frame, faded out by the
// mask's brightness and covered by the frame image (whose colour is
// un-premultiplied before it is mixed in by its own alpha).
Texture2D u_texture : register(t0);
Texture2D u_mask_texture : register(t1);
Texture2D u_overly_texture : register(t2);
SamplerState point_sample : register(s0);

struct Vertex_in {
  float2 a_coord : POSITION0;
  float2 a_texCoord : TEXCOORD0;
  float2 a_overley_texCoord : TEXCOORD1;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float2 tex_coord : TEXCOORD0;
  float2 overlay_coord : TEXCOORD1;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  p.position = float4(v.a_coord, 0.0, 1.0);
  p.tex_coord = v.a_texCoord;
  p.overlay_coord = v.a_overley_texCoord;
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  float4 c = u_texture.Sample(point_sample, p.tex_coord);
  float4 m = u_mask_texture.Sample(point_sample, p.overlay_coord);
  float gray = 1.0 - (0.3 * m.r + 0.59 * m.g + 0.11 * m.b);
  c = c * gray;
  float4 f = u_overly_texture.Sample(point_sample, p.overlay_coord);
  f.rgb = f.rgb / clamp(f.a, 0.00390625, 1.0);
  return float4(c.rgb + (f.rgb - c.rgb) * f.a, max(gray, f.a));
}
