#version 100

uniform vec4 position_info[1];
attribute vec2 v_screen_coord;
attribute vec2 v_tex_coord;
varying vec2 varying0;

void main()
{
    varying0 = v_tex_coord;
    gl_Position = vec4(v_screen_coord * position_info[0].zw + position_info[0].xy, 0.0, 1.0);
}

