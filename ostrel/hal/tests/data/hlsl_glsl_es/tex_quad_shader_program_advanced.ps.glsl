#version 100
precision mediump float;
precision highp int;

uniform highp vec4 alpha[1];
uniform highp sampler2D SPIRV_Cross_Combinedsampler2dpoint_sample;
uniform highp sampler2D SPIRV_Cross_Combinedsampler_effects_lookuplookup_sample;

varying highp vec2 varying0;

void main()
{
    highp vec4 _107 = texture2D(SPIRV_Cross_Combinedsampler2dpoint_sample, varying0);
    gl_FragData[0] = vec4(texture2D(SPIRV_Cross_Combinedsampler_effects_lookuplookup_sample, vec2(_107.x, 0.5)).x, texture2D(SPIRV_Cross_Combinedsampler_effects_lookuplookup_sample, vec2(_107.y, 0.5)).x, texture2D(SPIRV_Cross_Combinedsampler_effects_lookuplookup_sample, vec2(_107.z, 0.5)).x, _107.w * alpha[0].x);
}

