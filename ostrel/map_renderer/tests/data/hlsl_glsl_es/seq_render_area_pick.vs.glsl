#version 100

uniform vec4 constants[4];
attribute vec2 v_coord;
attribute vec4 v_id;
varying vec4 varying0;

void main()
{
    varying0 = vec4(v_id.xyz, 1.0);
    gl_Position = vec4(v_coord, 0.0, 1.0) * mat4(constants[0], constants[1], constants[2], constants[3]);
}

