#version 100

attribute vec2 v_a_coord;
attribute vec2 v_a_texCoord;
varying vec2 varying0;

void main()
{
    varying0 = v_a_texCoord;
    gl_Position = vec4(v_a_coord, 0.0, 1.0);
}

