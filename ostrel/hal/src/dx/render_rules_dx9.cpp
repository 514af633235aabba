// The Direct3D 9 translation rules. Tables are indexed by the layer's
// enumeration values; anything outside them takes the fallback the device
// has always sent.
#include "dx/render_rules_dx9.h"

#include "dx/direct3d_constants.h"
#include "dx/render_state_kinds_dx.h"

#include <algorithm>
#include <iterator>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

namespace GA = Graphics_abstraction;

namespace {

// The bounds test comes before the read, so callers can pass any number cast from an enumeration
// without checking it first.
template <std::size_t N>
std::int32_t look_up(const std::int32_t (&table)[N], int index, std::int32_t fallback)
{
  return index >= 0 && index < static_cast<int>(N) ? table[index] : fallback;
}

// The result must be exactly 0 or 1: the colour mask shifts it into single bits.
std::uint32_t flag(bool on)
{
  return on ? 1u : 0u;
}

// Dx9_state_value is filled with braces, which reject an implicit signed to unsigned conversion,
// so the cast has to be explicit.
std::uint32_t as_value(std::int32_t v)
{
  return static_cast<std::uint32_t>(v);
}

} // namespace

// Plain factors and their inverses alternate from index 2 to 9, so 4 gives source alpha and 5 its
// inverse. The order must match that of dx11_blend_factor, as both are indexed by the same layer
// values.
std::int32_t dx9_blend_factor(int factor)
{
  static constexpr std::int32_t table[] = {
      d3dblend_zero,      d3dblend_one,          d3dblend_srccolor,   d3dblend_invsrccolor,
      d3dblend_srcalpha,  d3dblend_invsrcalpha,  d3dblend_destcolor,  d3dblend_invdestcolor,
      d3dblend_destalpha, d3dblend_invdestalpha, d3dblend_srcalphasat};
  return look_up(table, factor, 0);
}

// Entry 0 is a placeholder equal to the fallback, which keeps the real operations at 1 to 5: 1
// gives add and 5 gives max.
std::int32_t dx9_blend_operation(int operation)
{
  static constexpr std::int32_t table[] = {0,
                                           d3dblendop_add,
                                           d3dblendop_subtract,
                                           d3dblendop_revsubtract,
                                           d3dblendop_min,
                                           d3dblendop_max};
  return look_up(table, operation, 0);
}

std::int32_t dx9_compare_function(int function)
{
  static constexpr std::int32_t table[] = {d3dcmp_never,        d3dcmp_less,    d3dcmp_equal,
                                           d3dcmp_lessequal,    d3dcmp_greater, d3dcmp_notequal,
                                           d3dcmp_greaterequal, d3dcmp_always};
  return look_up(table, function, d3dcmp_less);
}

// As in the Direct3D 11 table, 3 and 5 wrap round while 4 and 6 saturate.
std::int32_t dx9_stencil_operation(int operation)
{
  static constexpr std::int32_t table[] = {
      d3dstencilop_keep,    d3dstencilop_zero, d3dstencilop_replace, d3dstencilop_incr,
      d3dstencilop_incrsat, d3dstencilop_decr, d3dstencilop_decrsat, d3dstencilop_invert};
  return look_up(table, operation, d3dstencilop_keep);
}

// Direct3D 9 names the winding to drop rather than a face. With clockwise triangles as the front,
// mode 1 removes back faces by culling counter-clockwise ones.
std::int32_t dx9_cull_mode(int mode)
{
  return mode == 1 ? d3dcull_ccw : mode == 2 ? d3dcull_cw : d3dcull_none;
}

// Unlike Direct3D 11, point fill exists here, so mode 2 keeps its own value.
std::int32_t dx9_fill_mode(int mode)
{
  return mode == 1 ? d3dfill_wireframe : mode == 2 ? d3dfill_point : d3dfill_solid;
}

// The visitor keeps no state and turns one value into a list of calls: most states give one, blend
// functions five, stencil operations six and the scissor rectangle none. Repeated values are not
// filtered out, because nothing here remembers what was sent before.
std::vector<Dx9_state_value> dx9_render_states(const Render_state::Value& value)
{
  namespace RS = Render_state;
  struct Visitor {
    std::vector<Dx9_state_value> operator()(const RS::Blend_state_enabled& s) const
    {
      return {{d3drs_alphablendenable, flag(s.enabled)}};
    }
    // Without the separate-alpha switch Direct3D 9 ignores the two alpha factors and uses the
    // colour factors for alpha too.
    std::vector<Dx9_state_value> operator()(const RS::Blend_function& s) const
    {
      // Separate alpha factors are always on: the layer always gives four.
      return {{d3drs_separatealphablendenable, 1},
              {d3drs_srcblend, as_value(dx9_blend_factor(s.source_color))},
              {d3drs_destblend, as_value(dx9_blend_factor(s.destination_color))},
              {d3drs_srcblendalpha, as_value(dx9_blend_factor(s.source_alpha))},
              {d3drs_destblendalpha, as_value(dx9_blend_factor(s.destination_alpha))}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Color_mask& s) const
    {
      // Shifts bind tighter than the bitwise or, so each channel lands in its own bit: red and
      // alpha alone give 1 + 8 = 9, all four give 15.
      return {{d3drs_colorwriteenable,
               flag(s.red) | flag(s.green) << 1 | flag(s.blue) << 2 | flag(s.alpha) << 3}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Blend_operation& s) const
    {
      return {{d3drs_blendop, as_value(dx9_blend_operation(static_cast<int>(s.operation)))}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Cull_mode& s) const
    {
      return {{d3drs_cullmode, as_value(dx9_cull_mode(static_cast<int>(s.mode)))}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Scissor_test_enabled& s) const
    {
      return {{d3drs_scissortestenable, flag(s.enabled)}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Polygon_fill_mode& s) const
    {
      return {{d3drs_fillmode, as_value(dx9_fill_mode(static_cast<int>(s.mode)))}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Depth_test_enabled& s) const
    {
      // This state takes a depth-buffer type rather than a plain boolean, but its values for off
      // and for an ordinary depth buffer are 0 and 1, so the flag fits.
      return {{d3drs_zenable, flag(s.enabled)}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Depth_function& s) const
    {
      return {{d3drs_zfunc, as_value(dx9_compare_function(static_cast<int>(s.function)))}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Depth_write_enabled& s) const
    {
      return {{d3drs_zwriteenable, flag(s.enabled)}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Stencil_test_enabled& s) const
    {
      return {{d3drs_stencilenable, flag(s.enabled)}};
    }
    // The front function goes to the plain state and the back function to the counter-clockwise
    // one. Reference and mask have no counter-clockwise twin, so both faces share them.
    std::vector<Dx9_state_value> operator()(const RS::Stencil_function& s) const
    {
      return {{d3drs_stencilfunc, as_value(dx9_compare_function(static_cast<int>(s.front)))},
              {d3drs_ccw_stencilfunc, as_value(dx9_compare_function(static_cast<int>(s.back)))},
              {d3drs_stencilref, static_cast<std::uint32_t>(s.reference)},
              {d3drs_stencilmask, s.mask}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Stencil_write_mask& s) const
    {
      return {{d3drs_stencilwritemask, s.mask}};
    }
    std::vector<Dx9_state_value> operator()(const RS::Stencil_operation& s) const
    {
      auto op = [](GA::Stencil_operation o) {
        return as_value(dx9_stencil_operation(static_cast<int>(o)));
      };
      // For each face the order is stencil test failed, stencil passed but depth failed, then both
      // passed.
      return {{d3drs_stencilfail, op(s.front_fail)},
              {d3drs_stencilzfail, op(s.front_depth_fail)},
              {d3drs_stencilpass, op(s.front_pass)},
              {d3drs_ccw_stencilfail, op(s.back_fail)},
              {d3drs_ccw_stencilzfail, op(s.back_depth_fail)},
              {d3drs_ccw_stencilpass, op(s.back_pass)}};
    }
    // The empty overload is still required, since std::visit must be able to call the visitor with
    // every alternative.
    std::vector<Dx9_state_value> operator()(const RS::Scissor_rect&) const { return {}; }
  };
  return std::visit(Visitor{}, value);
}

// The check runs before the value is looked at; a known kind then plays no further part, and the
// value's own type decides the calls.
std::vector<Dx9_state_value> dx9_render_states(int kind, const Render_state::Value& value)
{
  if (!known_render_state_kind(kind))
    return {};
  return dx9_render_states(value);
}

std::array<Dx9_state_value, 5> dx9_sampler_states(const Render_state::Sampler_state& state)
{
  const std::int32_t filter =
      state.sampling_mode != GA::Texture_sampling_mode::point ? d3dtexf_linear : d3dtexf_point;
  const int mip = static_cast<int>(state.mipmap_mode);
  // Mip mode 0 turns mip levels off and 1 blends between them. Any other mode follows the main
  // filter, so mode 2 with point sampling picks the nearest level.
  const std::int32_t mip_filter = mip == 0 ? d3dtexf_none : mip == 1 ? d3dtexf_linear : filter;
  const int wrap = static_cast<int>(state.wrap_mode);
  const std::int32_t address = wrap == 1   ? d3dtaddress_wrap
                               : wrap == 2 ? d3dtaddress_mirror
                                           : d3dtaddress_clamp;
  // The outer braces are for std::array, the next for the C array inside it and the innermost for
  // each pair.
  return {{{d3dsamp_magfilter, as_value(filter)},
           {d3dsamp_minfilter, as_value(filter)},
           {d3dsamp_mipfilter, as_value(mip_filter)},
           {d3dsamp_addressu, as_value(address)},
           {d3dsamp_addressv, as_value(address)}}};
}

// Type 5, the triangle fan, has a native form here. An unknown type becomes a point list, for
// which dx9_primitive_count returns n unchanged.
std::int32_t dx9_primitive_type(int type)
{
  static constexpr std::int32_t table[] = {d3dpt_pointlist,     d3dpt_linelist,
                                           d3dpt_linestrip,     d3dpt_trianglelist,
                                           d3dpt_trianglestrip, d3dpt_trianglefan};
  return look_up(table, type, d3dpt_pointlist);
}

// The type is the Direct3D number from dx9_primitive_type, not the layer's. Six vertices make 6
// points, 3 separate lines, 5 strip lines, 2 separate triangles, or 4 triangles in a strip or fan.
int dx9_primitive_count(std::int32_t d3d_primitive_type, int n)
{
  switch (d3d_primitive_type) {
  case d3dpt_pointlist:
    return n;
  case d3dpt_linelist:
    // The cast truncates, so an odd last vertex is dropped: 7 vertices give 3 lines.
    return static_cast<int>(n * 0.5);
  case d3dpt_linestrip:
    return n - 1;
  case d3dpt_trianglelist:
    return n / 3;
  case d3dpt_trianglestrip:
  case d3dpt_trianglefan:
    return n - 2;
  default:
    return 0;
  }
}

// The bits cannot be passed through, because Direct3D numbers them differently: its target bit is
// 1, depth 2 and stencil 4. Layer flags 5, depth and colour, thus become 3.
std::uint32_t dx9_clear_flags(unsigned flags)
{
  std::uint32_t out = 0;
  if (flags & 1u)
    out |= d3dclear_zbuffer;
  if (flags & 2u)
    out |= d3dclear_stencil;
  if (flags & 4u)
    out |= d3dclear_target;
  return out;
}

// Opaque (1, 0.5, 0) gives 0xFFFF7F00, since 0.5 * 255 = 127.5 truncates to 127, or 0x7F.
std::uint32_t dx9_clear_color(float red, float green, float blue, float alpha)
{
  auto byte = [](float component) {
    // NaN clamps to 0 too: std::clamp keeps it, the comparison below does not.
    const float c = component > 0.0f ? std::min(component, 1.0f) : 0.0f;
    // The unsigned result matters for alpha: shifting 255 left by 24 does not fit a signed 32-bit
    // int.
    return static_cast<std::uint32_t>(static_cast<int>(c * 255.0f)) & 0xFFu;
  };
  return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
