#version 100
precision mediump float;
precision highp int;

vec4 _226;

uniform highp sampler2D SPIRV_Cross_Combinedu_texturepoint_sample;
uniform highp sampler2D SPIRV_Cross_Combinedu_mask_texturepoint_sample;
uniform highp sampler2D SPIRV_Cross_Combinedu_overly_texturepoint_sample;

varying highp vec2 varying0;
varying highp vec2 varying1;

void main()
{
    highp vec4 _147 = texture2D(SPIRV_Cross_Combinedu_mask_texturepoint_sample, varying1);
    highp float _159 = 1.0 - (0.10999999940395355224609375 * _147.z + (0.300000011920928955078125 * _147.x + (0.589999973773956298828125 * _147.y)));
    highp vec4 _162 = texture2D(SPIRV_Cross_Combinedu_texturepoint_sample, varying0) * _159;
    highp vec4 _168 = texture2D(SPIRV_Cross_Combinedu_overly_texturepoint_sample, varying1);
    highp vec3 _175 = _168.xyz / vec3(clamp(_168.w, 0.00390625, 1.0));
    highp vec4 _218;
    _218.x = _175.x;
    _218.y = _175.y;
    _218.z = _175.z;
    gl_FragData[0] = vec4(_162.xyz + ((_218.xyz - _162.xyz) * _168.w), max(_159, _168.w));
}

