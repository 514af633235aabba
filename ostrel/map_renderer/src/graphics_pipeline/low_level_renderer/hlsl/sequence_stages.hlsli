// What differs between the Direct3D 9 and 11 forms of the sequence
// programs, apart from their uniforms: how the texture is sampled and the
// semantics of the clip position, the identifier input and the pixel
// colour. A program compiled with DIRECT3D_9 defined is the Direct3D 9
// form (vs_1_1 to vs_3_0, ps_2_0 or ps_3_0), otherwise the 4.0 form.
#if defined(DIRECT3D_9)
sampler2D sampler2d : register(s0);
#define SAMPLE_TEXTURE(coord) tex2D(sampler2d, coord)
#define CLIP_POSITION POSITION
#define VERTEX_ID TEXCOORD2
#define PIXEL_TARGET COLOR0
#else
Texture2D sampler2d : register(t0);
SamplerState point_sample : register(s0);
#define SAMPLE_TEXTURE(coord) sampler2d.Sample(point_sample, coord)
#define CLIP_POSITION SV_POSITION
#define VERTEX_ID COLOR1
#define PIXEL_TARGET SV_TARGET
#endif

// The vertex alpha under a fade group's alpha (fade_out = 255 minus its
// byte): the byte a rewrite of the vertex would store, floor(b*g/255), so
// that members of a group draw as labels whose vertices were rewritten.
float faded_alpha(float a, float fade_out)
{
  float base = floor(a * 255.0 + 0.5);
  return floor(base * (255.0 - fade_out) / 255.0) * (1.0 / 255.0);
}
