// OpenGL ES 2 back end of the device: one GL call sequence per render-state
// kind, in ascending type order, and the draw, clear and viewport calls.
#include "hal/device_ogl.h"

#include "back_end_choice.h"

#include "hal/device_state.h"
#include "hal/gl_dispatch.h"

#include <cstdint>
#include <iostream>
#include <type_traits>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;
namespace RS = Render_state;

// An API value whose back end is not built gives null here, which Device::create turns into an
// exception.
std::shared_ptr<Rendering_device> Rendering_device::create(Common::Graphics_API api, void* native)
{
  switch (device_back_end(api)) {
  case Back_end::opengl:
    return std::make_shared<Device_ogl>(native);
  default:
    return nullptr;
  }
}

// The factor is the table index, so the order of the entries must follow the values callers pass:
// 4 gives GL_SRC_ALPHA. A value outside 0 to 10, such as 11, becomes GL_ZERO.
unsigned gl_blend_factor(int factor)
{
  static const unsigned map[] = {GL_ZERO,
                                 GL_ONE,
                                 GL_SRC_COLOR,
                                 GL_ONE_MINUS_SRC_COLOR,
                                 GL_SRC_ALPHA,
                                 GL_ONE_MINUS_SRC_ALPHA,
                                 GL_DST_COLOR,
                                 GL_ONE_MINUS_DST_COLOR,
                                 GL_DST_ALPHA,
                                 GL_ONE_MINUS_DST_ALPHA,
                                 GL_SRC_ALPHA_SATURATE};
  return (factor >= 0 && factor <= 10) ? map[factor] : GL_ZERO;
}

// Serves both the depth and the stencil tests. Indexed like the blend table, so 3 gives GL_LEQUAL;
// anything outside 0 to 7 becomes GL_LESS, which is also GL's initial depth function.
unsigned gl_compare_function(int function)
{
  static const unsigned map[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return (function >= 0 && function <= 7) ? map[function] : GL_LESS;
}

// Entries 3 and 5 wrap around at the ends of the stencil range, while 4 and 6 clamp there.
// Swapping them would show only once a count overflows. An out-of-range value leaves the stencil
// as it is.
unsigned gl_stencil_operation(int operation)
{
  static const unsigned map[] = {GL_KEEP, GL_ZERO,      GL_REPLACE, GL_INCR_WRAP,
                                 GL_INCR, GL_DECR_WRAP, GL_DECR,    GL_INVERT};
  return (operation >= 0 && operation <= 7) ? map[operation] : GL_KEEP;
}

// Values outside 0 to 5 draw as points, so the mode handed to GL is a valid one whatever the
// caller passes.
unsigned gl_primitive_type(int type)
{
  static const unsigned map[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                                 GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
  return (type >= 0 && type <= 5) ? map[type] : GL_POINTS;
}

namespace {

void set_capability(GLenum capability, bool enabled)
{
  if (enabled)
    gl().glEnable(capability);
  else
    gl().glDisable(capability);
}

// These overloads turn an enum into the number that the mapping functions above take as a table
// index.
int n(GA::Compare_function f)
{
  return static_cast<int>(f);
}
int n(GA::Stencil_operation o)
{
  return static_cast<int>(o);
}

// Visitor for the variant of render states. std::visit needs an overload for each alternative, so
// a kind with nothing to send still has an empty one. Each overload sends the complete state of
// its kind, because a pending value replaces the earlier one as a whole.
struct State_sender {
  void operator()(const RS::Blend_state_enabled& s) const { set_capability(GL_BLEND, s.enabled); }
  void operator()(const RS::Blend_function& s) const
  {
    gl().glBlendFuncSeparate(gl_blend_factor(s.source_color), gl_blend_factor(s.destination_color),
                             gl_blend_factor(s.source_alpha), gl_blend_factor(s.destination_alpha));
  }
  void operator()(const RS::Color_mask& s) const
  {
    gl().glColorMask(s.red, s.green, s.blue, s.alpha);
  }
  void operator()(const RS::Blend_operation& s) const
  {
    switch (s.operation) {
    case GA::Blend_operation::add:
      gl().glBlendEquation(GL_FUNC_ADD);
      break;
    case GA::Blend_operation::subtract:
      gl().glBlendEquation(GL_FUNC_SUBTRACT);
      break;
    case GA::Blend_operation::rev_subtract:
      gl().glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
      break;
    // OpenGL ES 2 has no min and max: GL refuses 0 and keeps its equation.
    default:
      gl().glBlendEquation(0);
      break;
    }
  }
  void operator()(const RS::Cull_mode& s) const
  {
    // Only the winding that counts as front changes; GL culls back faces.
    switch (s.mode) {
    // The mode names the winding to be culled: with clockwise as front, counter-clockwise
    // triangles become back faces and are dropped.
    case GA::Cull_mode::ccw:
      gl().glFrontFace(GL_CW);
      gl().glEnable(GL_CULL_FACE);
      break;
    case GA::Cull_mode::cw:
      gl().glFrontFace(GL_CCW);
      gl().glEnable(GL_CULL_FACE);
      break;
    // The winding is reset even though culling is off, because GL still uses it to choose between
    // the front and back stencil settings and to set gl_FrontFacing.
    case GA::Cull_mode::none:
      gl().glFrontFace(GL_CCW);
      gl().glDisable(GL_CULL_FACE);
      break;
    // An unlisted mode culls as cw does.
    default:
      gl().glFrontFace(GL_CCW);
      gl().glEnable(GL_CULL_FACE);
      break;
    }
  }
  void operator()(const RS::Scissor_test_enabled& s) const
  {
    set_capability(GL_SCISSOR_TEST, s.enabled);
  }
  void operator()(const RS::Polygon_fill_mode&) const {} // OpenGL ES has no polygon mode
  void operator()(const RS::Depth_test_enabled& s) const
  {
    set_capability(GL_DEPTH_TEST, s.enabled);
  }
  void operator()(const RS::Depth_function& s) const
  {
    gl().glDepthFunc(gl_compare_function(n(s.function)));
  }
  void operator()(const RS::Depth_write_enabled& s) const { gl().glDepthMask(s.enabled); }
  void operator()(const RS::Stencil_test_enabled& s) const
  {
    set_capability(GL_STENCIL_TEST, s.enabled);
  }
  void operator()(const RS::Stencil_function& s) const
  {
    // Reference and mask are shared by both faces, so equal functions need one call instead of
    // two.
    if (s.front == s.back) {
      gl().glStencilFuncSeparate(GL_FRONT_AND_BACK, gl_compare_function(n(s.front)), s.reference,
                                 s.mask);
    } else {
      gl().glStencilFuncSeparate(GL_FRONT, gl_compare_function(n(s.front)), s.reference, s.mask);
      gl().glStencilFuncSeparate(GL_BACK, gl_compare_function(n(s.back)), s.reference, s.mask);
    }
  }
  void operator()(const RS::Stencil_write_mask& s) const { gl().glStencilMask(s.mask); }
  void operator()(const RS::Stencil_operation& s) const
  {
    // GL takes the three operations in the order stencil fail, depth fail, pass. Both faces are
    // sent even when they are equal.
    gl().glStencilOpSeparate(GL_FRONT, gl_stencil_operation(n(s.front_fail)),
                             gl_stencil_operation(n(s.front_depth_fail)),
                             gl_stencil_operation(n(s.front_pass)));
    gl().glStencilOpSeparate(GL_BACK, gl_stencil_operation(n(s.back_fail)),
                             gl_stencil_operation(n(s.back_depth_fail)),
                             gl_stencil_operation(n(s.back_pass)));
  }
  // The rectangle goes to GL unchanged, so y counts from the bottom edge of the render target.
  void operator()(const RS::Scissor_rect& s) const { gl().glScissor(s.x, s.y, s.width, s.height); }
};

} // namespace

// The native pointer is not used: the calls act on whichever GL context is current on the calling
// thread.
Device_ogl::Device_ogl(void*) {}

// Sends the pending kinds but leaves them pending, as the state is const here.
// Device::send_render_states_ clears them after this returns.
void Device_ogl::apply_states(const Device_state& state)
{
  state.for_each_pending([](const RS::Value& value) {
    // std::visit would throw on a valueless variant. The return leaves only the lambda, so this
    // one kind is skipped.
    if (value.valueless_by_exception()) {
      std::cout << "Device_ogl::apply_states(), we have some issues..." << std::endl;
      return;
    }
    std::visit(State_sender{}, value);
  });
}

// Issues one glDrawArrays for each range, since core OpenGL ES 2 has no multi-draw call. Both
// arrays must hold at least count entries; a count below 1 draws nothing.
void Device_ogl::multi_draw_arrays(GA::Primitive_type type, int* firsts, int* counts, int count)
{
  if (count < 1)
    return;
  const GLenum mode = gl_primitive_type(type);
  // Fetched once, so the loop does not go through gl() for each range.
  auto draw_arrays = gl().glDrawArrays;
  for (int i = 0; i < count; ++i)
    draw_arrays(mode, firsts[i], counts[i]);
}

// The minimum vertex index and vertex count are ignored, because glDrawElements takes no vertex
// range.
void Device_ogl::draw_elements(GA::Primitive_type type, GA::Index_data_type index_type,
                               const void* indices, unsigned, unsigned, unsigned start_index,
                               unsigned index_count)
{
  const bool short_indices = index_type == GA::uint16;
  // With an index buffer bound, GL reads the pointer as a byte offset into it, so start_index must
  // be scaled by the index size. With indices null and start_index 6, the offset is 12 for 16-bit
  // indices and 24 for 32-bit ones.
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(indices) +
                                std::uintptr_t(start_index) * (short_indices ? 2u : 4u);
  // In OpenGL ES 2, GL_UNSIGNED_INT indices need the OES_element_index_uint extension.
  gl().glDrawElements(gl_primitive_type(type), static_cast<GLsizei>(index_count),
                      short_indices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(offset));
}

// Goes straight to GL rather than through Device_state, so a repeated viewport is sent again.
void Device_ogl::set_viewport(int x, int y, unsigned width, unsigned height)
{
  gl().glViewport(x, y, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

// glClear obeys the scissor test and the color, depth and stencil write masks, so pending states
// must reach GL first; Device::clear sees to that. A clear value is set only for a buffer that the
// flags select, and no matching flag gives a mask of 0, which clears nothing.
void Device_ogl::clear(unsigned flags, float red, float green, float blue, float alpha, float depth,
                       int stencil)
{
  GLbitfield mask = 0;
  if (flags & GA::clear_depth) {
    gl().glClearDepthf(depth);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & GA::clear_stencil) {
    gl().glClearStencil(stencil);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (flags & GA::clear_color) {
    gl().glClearColor(red, green, blue, alpha);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  gl().glClear(mask);
}

// The size is that of the current viewport, so it follows the last set_viewport. The array starts
// at zero so that a query GL does not answer yields 0 by 0.
std::pair<std::int32_t, std::int32_t> Device_ogl::get_back_buffer_dimentions()
{
  GLint viewport[4] = {0, 0, 0, 0};
  gl().glGetIntegerv(GL_VIEWPORT, viewport);
  return {viewport[2], viewport[3]};
}

} // namespace HAL
} // namespace Wexo_ostrel
