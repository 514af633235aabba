// Area sequences, hit testing: the identifier colour everywhere the area
// covers; no texture is read.
#if defined(DIRECT3D_9)
float4x4 pos_matrix : register(c0);
#define world_matrix_ pos_matrix
#else
cbuffer constants : register(b0)
{
  float4x4 world_matrix_;
};
#endif

#include "sequence_stages.hlsli"

struct Vertex_in {
  float2 coord : POSITION0;
  float4 id : VERTEX_ID;
};

struct Pixel_in {
  float4 id : TEXCOORD2;
};

// The clip position comes last, so that the pixel stage's inputs (which
// leave it out: Direct3D 9 cannot read it) match the first outputs.
Pixel_in vs_main(Vertex_in v, out float4 position : CLIP_POSITION)
{
  Pixel_in p;
  position = mul(float4(v.coord, 0.0, 1.0), world_matrix_);
  p.id = float4(v.id.rgb, 1.0);
  return p;
}

float4 ps_main(Pixel_in p) : PIXEL_TARGET
{
  return p.id;
}
