// What differs between the Direct3D 9 and 11 forms of the screen-space
// programs, apart from their uniforms: how a texture is declared and
// sampled and the semantics of the clip position and the pixel colour. A
// program compiled with DIRECT3D_9 defined is the Direct3D 9 form (its
// textures are samplers at s0, s1, ..., its uniforms constant registers),
// otherwise the 4.0 form (textures at t0, t1, ..., constant buffers).
#if defined(DIRECT3D_9)
#define TEXTURE(name, unit) sampler2D name : register(s##unit)
#define SAMPLER_STATE(name, unit)
#define SAMPLE(texture, state, coord) tex2D(texture, coord)
#define CLIP_POSITION POSITION
#define PIXEL_TARGET COLOR0
#else
#define TEXTURE(name, unit) Texture2D name : register(t##unit)
#define SAMPLER_STATE(name, unit) SamplerState name : register(s##unit)
#define SAMPLE(texture, state, coord) texture.Sample(state, coord)
#define CLIP_POSITION SV_POSITION
#define PIXEL_TARGET SV_TARGET
#endif
