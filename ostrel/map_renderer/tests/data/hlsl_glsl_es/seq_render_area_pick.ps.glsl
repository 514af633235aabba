#version 100
precision mediump float;
precision highp int;

varying highp vec4 varying0;

void main()
{
    gl_FragData[0] = varying0;
}

