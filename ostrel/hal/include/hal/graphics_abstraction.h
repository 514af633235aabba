// Back-end neutral enumerations of the rendering device layer. Callers store
// and pass these as plain numbers, so every value is fixed.
#pragma once

namespace Wexo_ostrel {
namespace Graphics_abstraction {

enum Primitive_type : int {
  point_list = 0,
  line_list = 1,
  line_strip = 2,
  triangle_list = 3,
  triangle_strip = 4,
  triangle_fan = 5
};

enum Index_data_type : int { uint16 = 0, uint32 = 1 };

enum Blend_factor : int {
  zero = 0,
  one = 1,
  src_color = 2,
  inv_src_color = 3,
  src_alpha = 4,
  inv_src_alpha = 5,
  dest_color = 6,
  inv_dest_color = 7,
  dest_alpha = 8,
  inv_dest_alpha = 9,
  src_alpha_sat = 10
};

// 0 is left unmapped by every back end.
enum class Blend_operation : int { add = 1, subtract = 2, rev_subtract = 3, min = 4, max = 5 };

enum class Compare_function : int {
  never = 0,
  less = 1,
  equal = 2,
  less_equal = 3,
  greater = 4,
  not_equal = 5,
  greater_equal = 6,
  always = 7
};

enum class Stencil_operation : int {
  keep = 0,
  zero = 1,
  replace = 2,
  incr_wrap = 3,
  incr_sat = 4,
  decr_wrap = 5,
  decr_sat = 6,
  invert = 7
};

// ccw drops triangles wound counter-clockwise on screen, cw the clockwise ones.
enum class Cull_mode : int { none = 0, ccw = 1, cw = 2 };

enum class Polygon_mode : int { solid = 0, wireframe = 1, point = 2 };

enum Shader_type : int { vertex_shader = 0, fragment_shader = 1 };

enum class Texture_sampling_mode : int { point = 0, linear = 1 };

enum class Texture_wrap_mode : int { clamp = 0, repeat = 1, mirror = 2 };

enum class Texture_mipmap_mode : int { none = 0, linear = 1 };

// Bytes per pixel in the comments. Only b8g8r8a8, d24fs8, r16s and the DXT
// formats have an OpenGL ES mapping; the rest serve the Direct3D back ends.
enum Pixel_format : int {
  rgba32f = 1,  // 16
  rgba16f = 2,  // 8
  b8g8r8a8 = 3, // 4, stored and read as R, G, B, A bytes under OpenGL ES
  b8g8r8x8 = 4, // 4
  r8g8b8a8 = 5, // 4
  r32f = 6,     // 4
  d24fs8 = 7,   // 4
  b5g5r5a1 = 8, // 2
  b5g6r5 = 9,   // 2
  r16f = 10,    // 2
  r16s = 11,    // 2
  a8 = 12,      // 1
  dxt1 = 13,    // 8 bytes per 4x4 block
  dxt3 = 14,    // 16 bytes per 4x4 block
  dxt5 = 15,    // 16 bytes per 4x4 block
  d16 = 16,     // 2
  d24x8 = 17,   // 3
  d32 = 18,     // 4
  rgba16 = 19   // 8
};

// Bits of the first argument of Device::clear.
enum Clear_flags : unsigned { clear_depth = 1, clear_stencil = 2, clear_color = 4 };

} // namespace Graphics_abstraction
} // namespace Wexo_ostrel
