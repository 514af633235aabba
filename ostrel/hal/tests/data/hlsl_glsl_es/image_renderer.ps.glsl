#version 100
precision mediump float;
precision highp int;

uniform highp vec4 alpha[1];
uniform highp sampler2D SPIRV_Cross_Combinedsampler_2dpoint_sample;

varying highp vec2 varying0;

void main()
{
    highp vec4 _83 = texture2D(SPIRV_Cross_Combinedsampler_2dpoint_sample, varying0);
    gl_FragData[0] = vec4(_83.xyz / vec3(clamp(_83.w, 0.00390625, 1.0)), _83.w * alpha[0].x);
}

