#version 100
precision mediump float;
precision highp int;

uniform highp sampler2D SPIRV_Cross_Combinedsampler2dpoint_sample;

varying highp vec2 varying0;
varying highp vec4 varying1;

void main()
{
    highp vec4 _80 = texture2D(SPIRV_Cross_Combinedsampler2dpoint_sample, varying0);
    gl_FragData[0] = vec4(_80.xyz * _80.w, _80.w) * varying1;
}

