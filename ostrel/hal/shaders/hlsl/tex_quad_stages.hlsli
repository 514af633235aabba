// What both textured-quad programs share: their uniforms (the model-view
// matrix and the quad's extent, centre and size, for the vertex stage, the
// opacity for the pixel stage) and their vertex stage.
#if defined(DIRECT3D_9)
float4x4 model_view_matrix : register(c0); // vertex stage, c0 to c3
float4 position_info : register(c4);       // vertex stage
float alpha : register(c0);                // pixel stage
#define model_view_matrix_ model_view_matrix
#define position_info_ position_info
#define alpha_ alpha
#else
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
#endif

struct Vertex_in {
  float2 map_coord : POSITION0;
  float2 tex_coord : TEXCOORD0;
};

struct Pixel_in {
  float2 tex_coord : TEXCOORD0;
};

// The unit quad scaled and moved to the extent before the matrix. The clip
// position is not part of Pixel_in: the Direct3D 9 pixel stage cannot read
// it.
Pixel_in vs_main(Vertex_in v, out float4 position : CLIP_POSITION)
{
  Pixel_in p;
  float2 at = position_info_.xy + v.map_coord * position_info_.zw;
  position = mul(float4(at, 0.0, 1.0), model_view_matrix_);
  p.tex_coord = v.tex_coord;
  return p;
}
