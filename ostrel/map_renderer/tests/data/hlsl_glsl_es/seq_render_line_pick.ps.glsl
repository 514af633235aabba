#version 100
precision mediump float;
precision highp int;

uniform highp sampler2D SPIRV_Cross_Combinedsampler2dpoint_sample;

varying highp vec2 varying0;
varying highp vec4 varying1;

void main()
{
    bvec4 _83 = bvec4(texture2D(SPIRV_Cross_Combinedsampler2dpoint_sample, varying0).w >= 0.00390625);
    gl_FragData[0] = vec4(_83.x ? varying1.x : vec4(0.0).x, _83.y ? varying1.y : vec4(0.0).y, _83.z ? varying1.z : vec4(0.0).z, _83.w ? varying1.w : vec4(0.0).w);
}

