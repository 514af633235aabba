#version 100

uniform vec4 world_view_matrix[4];
attribute vec2 v_map_coord;
attribute vec2 v_tex_coord;
varying vec2 varying0;

void main()
{
    varying0 = v_tex_coord;
    gl_Position = vec4(v_map_coord, 0.0, 1.0) * mat4(world_view_matrix[0], world_view_matrix[1], world_view_matrix[2], world_view_matrix[3]);
}

