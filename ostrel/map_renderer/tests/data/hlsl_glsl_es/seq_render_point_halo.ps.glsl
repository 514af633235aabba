#version 100
precision mediump float;
precision highp int;

uniform highp sampler2D SPIRV_Cross_Combinedsampler2dpoint_sample;

varying highp vec2 varying0;
varying highp vec4 varying1;

void main()
{
    highp vec4 _84 = texture2D(SPIRV_Cross_Combinedsampler2dpoint_sample, varying0);
    gl_FragData[0] = vec4(_84.xyz / vec3(clamp(_84.w, 0.00390625, 1.0)), _84.w) * varying1;
}

