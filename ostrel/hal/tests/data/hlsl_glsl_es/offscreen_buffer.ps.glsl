#version 100
precision mediump float;
precision highp int;

uniform highp vec4 alpha[1];
uniform highp sampler2D SPIRV_Cross_Combinedu_texturepoint_sample;

varying highp vec2 varying0;

void main()
{
    highp vec4 _79 = texture2D(SPIRV_Cross_Combinedu_texturepoint_sample, varying0);
    gl_FragData[0] = vec4(_79.xyz / vec3(clamp(_79.w, 0.00390625, 1.0)), _79.w * alpha[0].x);
}

