#version 100
precision mediump float;
precision highp int;

vec4 _218;

uniform highp sampler2D SPIRV_Cross_Combinedu_texturepoint_sample;
uniform highp sampler2D SPIRV_Cross_Combinedu_mask_texturepoint_sample;
uniform highp sampler2D SPIRV_Cross_Combinedu_overly_texturepoint_sample;

varying highp vec2 varying0;
varying highp vec2 varying1;

void main()
{
    highp vec4 _142 = texture2D(SPIRV_Cross_Combinedu_mask_texturepoint_sample, varying1);
    highp float _154 = 1.0 - (0.10999999940395355224609375 * _142.z + (0.300000011920928955078125 * _142.x + (0.589999973773956298828125 * _142.y)));
    highp vec4 _157 = texture2D(SPIRV_Cross_Combinedu_texturepoint_sample, varying0) * _154;
    highp vec4 _163 = texture2D(SPIRV_Cross_Combinedu_overly_texturepoint_sample, varying1);
    highp vec3 _170 = _163.xyz / vec3(clamp(_163.w, 0.00390625, 1.0));
    highp vec4 _210;
    _210.x = _170.x;
    _210.y = _170.y;
    _210.z = _170.z;
    gl_FragData[0] = vec4(_157.xyz + ((_210.xyz - _157.xyz) * _163.w), max(_154, _163.w));
}

