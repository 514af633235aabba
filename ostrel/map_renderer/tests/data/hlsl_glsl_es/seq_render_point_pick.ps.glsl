#version 100
precision mediump float;
precision highp int;

uniform highp sampler2D SPIRV_Cross_Combinedsampler2dpoint_sample;

varying highp vec2 varying0;
varying highp vec4 varying1;
varying highp vec4 varying2;

void main()
{
    bvec4 _92 = bvec4((varying1 * texture2D(SPIRV_Cross_Combinedsampler2dpoint_sample, varying0)).w >= 0.00390625);
    gl_FragData[0] = vec4(_92.x ? varying2.x : vec4(0.0).x, _92.y ? varying2.y : vec4(0.0).y, _92.z ? varying2.z : vec4(0.0).z, _92.w ? varying2.w : vec4(0.0).w);
}

