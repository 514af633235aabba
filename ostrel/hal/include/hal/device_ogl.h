// The OpenGL ES 2 back end: turns pending render states into GL calls in
// ascending type order and forwards draws, clears and the viewport.
#pragma once

#include "hal/rendering_device.h"

namespace Wexo_ostrel {
namespace HAL {

class Device_ogl : public Rendering_device {
public:
  // The native pointer is not needed by OpenGL ES and not kept.
  explicit Device_ogl(void* native);

  void apply_states(const Device_state& state) override;
  void multi_draw_arrays(Graphics_abstraction::Primitive_type type, int* firsts, int* counts,
                         int count) override;
  void draw_elements(Graphics_abstraction::Primitive_type type,
                     Graphics_abstraction::Index_data_type index_type, const void* indices,
                     unsigned min_vertex_index, unsigned vertex_count, unsigned start_index,
                     unsigned index_count) override;
  void set_viewport(int x, int y, unsigned width, unsigned height) override;
  void clear(unsigned flags, float red, float green, float blue, float alpha, float depth,
             int stencil) override;
  std::pair<std::int32_t, std::int32_t> get_back_buffer_dimentions() override;
};

// The maps from the abstraction's numbers to GL enumerations.
unsigned gl_blend_factor(int factor);
unsigned gl_compare_function(int function);
unsigned gl_stencil_operation(int operation);
unsigned gl_primitive_type(int type);

} // namespace HAL
} // namespace Wexo_ostrel
