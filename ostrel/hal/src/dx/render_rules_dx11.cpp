// The Direct3D 11 translation rules: table lookups by the layer's values,
// the folding of pending states into the device's keys, and the
// descriptions its state objects are made from.
#include "dx/render_rules_dx11.h"

#include "dx/direct3d_constants.h"
#include "dx/render_state_kinds_dx.h"

#include <limits>
#include <variant>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

namespace GA = Graphics_abstraction;
namespace RS = Render_state;

namespace {

// N is deduced from the array itself, so the accepted range grows with the table and needs no
// separate count. A negative index, or one of N or more, gives the fallback: the six-entry
// topology table reads entries 0 to 5, and 6 falls back.
template <std::size_t N>
std::int32_t look_up(const std::int32_t (&table)[N], int index, std::int32_t fallback)
{
  return index >= 0 && index < static_cast<int>(N) ? table[index] : fallback;
}

// The keys store the layer's own enumeration numbers, not Direct3D ones; the description functions
// translate them later through the tables. The order of the layer's enumerators must therefore
// match the order of the table entries.
template <typename E>
std::int32_t number(E value)
{
  return static_cast<std::int32_t>(value);
}

} // namespace

// Each overload overwrites only its own fields in the caller's keys and returns the bit of the
// group it belongs to, so settings from earlier calls persist and the last value wins. The old
// value is not compared: setting the same value again still reports the group. The bits are
// distinct, so results of several calls can be combined with a bitwise or.
unsigned fold_render_state(Dx11_state_keys& keys, const Render_state::Value& value)
{
  // std::visit needs an overload for every alternative of the variant, so a new state type fails
  // to compile until it is handled here.
  struct Visitor {
    Dx11_state_keys& k;
    unsigned operator()(const RS::Blend_state_enabled& s) const
    {
      k.blend.enabled = s.enabled;
      return blend_group;
    }
    unsigned operator()(const RS::Blend_function& s) const
    {
      k.blend.src_color = number(s.source_color);
      k.blend.dst_color = number(s.destination_color);
      k.blend.src_alpha = number(s.source_alpha);
      k.blend.dst_alpha = number(s.destination_alpha);
      return blend_group;
    }
    unsigned operator()(const RS::Color_mask& s) const
    {
      k.blend.write_red = s.red;
      k.blend.write_green = s.green;
      k.blend.write_blue = s.blue;
      k.blend.write_alpha = s.alpha;
      return blend_group;
    }
    unsigned operator()(const RS::Blend_operation& s) const
    {
      // The layer gives a single operation, which goes into both the colour and the alpha field.
      k.blend.operation_color = k.blend.operation_alpha = number(s.operation);
      return blend_group;
    }
    unsigned operator()(const RS::Cull_mode& s) const
    {
      k.rasterizer.cull_mode = number(s.mode);
      return rasterizer_group;
    }
    unsigned operator()(const RS::Scissor_test_enabled& s) const
    {
      k.rasterizer.scissor_enabled = s.enabled;
      return rasterizer_group;
    }
    unsigned operator()(const RS::Polygon_fill_mode& s) const
    {
      k.rasterizer.fill_mode = number(s.mode);
      return rasterizer_group;
    }
    unsigned operator()(const RS::Depth_test_enabled& s) const
    {
      k.depth_stencil.depth_enabled = s.enabled;
      return depth_stencil_group;
    }
    unsigned operator()(const RS::Depth_function& s) const
    {
      k.depth_stencil.depth_function = number(s.function);
      return depth_stencil_group;
    }
    unsigned operator()(const RS::Depth_write_enabled& s) const
    {
      k.depth_stencil.depth_write = s.enabled;
      return depth_stencil_group;
    }
    unsigned operator()(const RS::Stencil_test_enabled& s) const
    {
      k.depth_stencil.stencil_enabled = s.enabled;
      return depth_stencil_group;
    }
    unsigned operator()(const RS::Stencil_function& s) const
    {
      k.depth_stencil.front_function = number(s.front);
      k.depth_stencil.back_function = number(s.back);
      // The key keeps eight bits of the reference: 0x1FF becomes 0xFF and 256 becomes 0, so
      // references that differ only above bit 7 give the same key.
      k.depth_stencil.stencil_reference = static_cast<std::uint8_t>(s.reference & 0xFF);
      k.depth_stencil.stencil_mask = s.mask;
      return depth_stencil_group;
    }
    unsigned operator()(const RS::Stencil_write_mask& s) const
    {
      k.depth_stencil.stencil_write_mask = s.mask;
      return depth_stencil_group;
    }
    unsigned operator()(const RS::Stencil_operation& s) const
    {
      auto& d = k.depth_stencil;
      d.front_fail = number(s.front_fail);
      d.front_depth_fail = number(s.front_depth_fail);
      d.front_pass = number(s.front_pass);
      d.back_fail = number(s.back_fail);
      d.back_depth_fail = number(s.back_depth_fail);
      d.back_pass = number(s.back_pass);
      return depth_stencil_group;
    }
    // The keys stay untouched; the returned bit alone tells the caller that the rectangle changed.
    unsigned operator()(const RS::Scissor_rect&) const { return scissor_rect_group; }
  };
  return std::visit(Visitor{keys}, value);
}

// The kind is only a gate: it is checked for range and not compared with the value, whose own type
// picks the overload. An unknown kind returns before any key is written.
unsigned fold_render_state(Dx11_state_keys& keys, int kind, const Render_state::Value& value)
{
  if (!known_render_state_kind(kind))
    return no_group;
  return fold_render_state(keys, value);
}

// A default key holds factors 4 and 5, which the table turns into source alpha and inverse source
// alpha, the usual transparency blend.
Dx11_blend_desc dx11_blend_desc(const Blend_state_key& key)
{
  Dx11_blend_desc d;
  d.blend_enable = key.enabled;
  d.src_blend = dx11_blend_factor(key.src_color);
  d.dest_blend = dx11_blend_factor(key.dst_color);
  d.src_blend_alpha = dx11_blend_factor(key.src_alpha);
  d.dest_blend_alpha = dx11_blend_factor(key.dst_alpha);
  d.blend_op = d.blend_op_alpha = d3d11_blend_op_add;
  d.render_target_write_mask = static_cast<std::uint8_t>(d3d11_color_write_enable_all);
  return d;
}

Dx11_rasterizer_desc dx11_rasterizer_desc(const Rasterizer_state_key& key)
{
  Dx11_rasterizer_desc d;
  d.fill_mode = dx11_fill_mode(key.fill_mode);
  d.cull_mode = dx11_cull_mode(key.cull_mode);
  d.front_counter_clockwise = key.front_counter_clockwise;
  // Depth clipping is on for every key, so geometry beyond the near and far planes is clipped
  // rather than clamped.
  d.depth_clip_enable = true;
  d.scissor_enable = key.scissor_enabled;
  return d;
}

Dx11_depth_stencil_desc dx11_depth_stencil_desc(const Depth_stencil_state_key& key)
{
  Dx11_depth_stencil_desc d;
  d.depth_enable = key.depth_enabled;
  // Direct3D 11 takes an enumeration here, not a flag. It follows depth_write alone, whatever
  // depth_enabled says.
  d.depth_write_mask = key.depth_write ? d3d11_depth_write_mask_all : d3d11_depth_write_mask_zero;
  d.depth_function = dx11_compare_function(key.depth_function);
  d.stencil_enable = key.stencil_enabled;
  d.stencil_read_mask = static_cast<std::uint8_t>(key.stencil_reference & key.stencil_mask);
  d.stencil_write_mask = key.stencil_write_mask;
  // The order must stay that of Dx11_stencil_face: fail, depth fail, pass, function. All four are
  // plain integers, so a swapped pair would still compile.
  d.front_face = {
      dx11_stencil_operation(key.front_fail), dx11_stencil_operation(key.front_depth_fail),
      dx11_stencil_operation(key.front_pass), dx11_compare_function(key.front_function)};
  d.back_face = {dx11_stencil_operation(key.back_fail), dx11_stencil_operation(key.back_depth_fail),
                 dx11_stencil_operation(key.back_pass), dx11_compare_function(key.back_function)};
  return d;
}

Dx11_sampler_desc dx11_sampler_desc(const Render_state::Sampler_state& state)
{
  Dx11_sampler_desc d;
  // Linear covers minification, magnification and mip levels together; any other sampling mode
  // gives point for all three.
  d.filter = state.sampling_mode == GA::Texture_sampling_mode::linear
                 ? d3d11_filter_min_mag_mip_linear
                 : d3d11_filter_min_mag_mip_point;
  // The layer has one wrap mode, so it applies to all three axes.
  d.address_u = d.address_v = d.address_w = dx11_texture_address(number(state.wrap_mode));
  // The field starts at 0, which would hold sampling to the most detailed mip level. The largest
  // float removes that upper limit.
  d.max_lod = std::numeric_limits<float>::max();
  return d;
}

std::int32_t dx11_topology(int primitive_type)
{
  // A fan has no Direct3D 11 topology; the device has always sent the
  // adjacency strip for it.
  static constexpr std::int32_t table[] = {
      d3d11_primitive_topology_pointlist,     d3d11_primitive_topology_linelist,
      d3d11_primitive_topology_linestrip,     d3d11_primitive_topology_trianglelist,
      d3d11_primitive_topology_trianglestrip, d3d11_primitive_topology_trianglestrip_adj};
  return look_up(table, primitive_type, d3d11_primitive_topology_undefined);
}

// After zero and one, each factor is followed by its inverse: even indices 2 to 8 are the plain
// factors and odd indices 3 to 9 their inverses. Index 10, the saturated source alpha, stands
// alone and is the last valid one.
std::int32_t dx11_blend_factor(int factor)
{
  static constexpr std::int32_t table[] = {d3d11_blend_zero,         d3d11_blend_one,
                                           d3d11_blend_src_color,    d3d11_blend_inv_src_color,
                                           d3d11_blend_src_alpha,    d3d11_blend_inv_src_alpha,
                                           d3d11_blend_dest_color,   d3d11_blend_inv_dest_color,
                                           d3d11_blend_dest_alpha,   d3d11_blend_inv_dest_alpha,
                                           d3d11_blend_src_alpha_sat};
  return look_up(table, factor, d3d11_blend_zero);
}

// The default depth function 1 gives less and the default stencil function 7 gives always. An
// unknown number falls back to less, the same as the depth default.
std::int32_t dx11_compare_function(int function)
{
  static constexpr std::int32_t table[] = {
      d3d11_comparison_never,         d3d11_comparison_less,    d3d11_comparison_equal,
      d3d11_comparison_less_equal,    d3d11_comparison_greater, d3d11_comparison_not_equal,
      d3d11_comparison_greater_equal, d3d11_comparison_always};
  return look_up(table, function, d3d11_comparison_less);
}

// The table cannot be replaced by an offset, because Direct3D numbers these operations in another
// order. Index 3 wraps from 255 to 0, while index 4 saturates and stays at 255; 5 and 6 differ in
// the same way when counting down.
std::int32_t dx11_stencil_operation(int operation)
{
  static constexpr std::int32_t table[] = {d3d11_stencil_op_keep,     d3d11_stencil_op_zero,
                                           d3d11_stencil_op_replace,  d3d11_stencil_op_incr,
                                           d3d11_stencil_op_incr_sat, d3d11_stencil_op_decr,
                                           d3d11_stencil_op_decr_sat, d3d11_stencil_op_invert};
  return look_up(table, operation, d3d11_stencil_op_keep);
}

// Which side counts as front depends on front_counter_clockwise in the rasterizer key. With its
// default of false, clockwise triangles face front, so mode 1 drops counter-clockwise ones, as
// dx9_cull_mode does.
std::int32_t dx11_cull_mode(int mode)
{
  return mode == 1 ? d3d11_cull_back : mode == 2 ? d3d11_cull_front : d3d11_cull_none;
}

// Direct3D 11 has no point fill, so mode 2, which Direct3D 9 draws as points, shares wireframe
// with mode 1.
std::int32_t dx11_fill_mode(int mode)
{
  return mode == 1 || mode == 2 ? d3d11_fill_wireframe : d3d11_fill_solid;
}

std::int32_t dx11_texture_address(int wrap_mode)
{
  return wrap_mode == 1   ? d3d11_texture_address_wrap
         : wrap_mode == 2 ? d3d11_texture_address_mirror
                          : d3d11_texture_address_clamp;
}

// Flags 4 clear colour only, 5 clear both views and 0 neither. Higher bits are ignored.
Dx11_clear_targets dx11_clear_targets(unsigned flags)
{
  return {(flags & 3u) != 0, (flags & 4u) != 0};
}

// A size of 1279.9 reports 1279. Both values must fit an int, since C++ leaves the conversion
// undefined otherwise.
std::pair<int, int> dx11_viewport_dimensions(float width, float height)
{
  return {static_cast<int>(width), static_cast<int>(height)};
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
