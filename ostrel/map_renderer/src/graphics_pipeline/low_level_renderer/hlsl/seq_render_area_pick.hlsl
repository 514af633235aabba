// Area sequences, hit testing: the identifier colour everywhere the area
// covers; no texture is read.
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
};

struct Vertex_in {
  float2 coord : POSITION0;
  float4 id : COLOR1;
};

struct Pixel_in {
  float4 position : SV_POSITION;
  float4 id : TEXCOORD2;
};

Pixel_in vs_main(Vertex_in v)
{
  Pixel_in p;
  p.position = mul(float4(v.coord, 0.0, 1.0), world_matrix_);
  p.id = float4(v.id.rgb, 1.0);
  return p;
}

float4 ps_main(Pixel_in p) : SV_TARGET
{
  return p.id;
}
