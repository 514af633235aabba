#version 100

uniform vec4 constants[9];
attribute vec2 v_coord;
attribute vec2 v_tex_coord;
attribute vec2 v_offset;
attribute vec4 v_color;
attribute vec4 v_id;
varying vec2 varying0;
varying vec4 varying1;
varying vec4 varying2;

void main()
{
    varying0 = v_tex_coord;
    varying1 = vec4(v_color.xyz, floor((floor(v_color.w * 255.0 + 0.5) * (255.0 - constants[8].x)) * 0.0039215688593685626983642578125) * 0.0039215688593685626983642578125);
    varying2 = vec4(v_id.xyz, 1.0);
    gl_Position = (vec4(v_coord, 0.0, 1.0) + (vec4(v_offset, 0.0, 0.0) * mat4(constants[4], constants[5], constants[6], constants[7]))) * mat4(constants[0], constants[1], constants[2], constants[3]);
}

