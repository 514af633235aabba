// The one object through which drawing code talks to the GPU: it records
// render-state requests and sends only those that change something, just
// before a draw or clear; it forwards draws to the back end chosen at
// creation; and it owns the bind helper that remembers what is bound.
// Render thread only.
#pragma once

#include "common/runtime_environment.h"
#include "hal/device_state.h"
#include "hal/graphics_abstraction.h"
#include "hal/rendering_device.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Wexo_ostrel {
namespace HAL {

class Bind_helper;

class Device : public std::enable_shared_from_this<Device> {
  struct Private_key {};

public:
  // Throws Common::Internal_error_exception when the API has no back end.
  static std::shared_ptr<Device> create(Common::Graphics_API api, void* native);
  Device(Private_key, std::shared_ptr<Rendering_device> back_end);

  void set_enable_blending(bool enabled) { state_->set_enable_blending(enabled); }
  void set_blend_function(Graphics_abstraction::Blend_factor source_color,
                          Graphics_abstraction::Blend_factor destination_color,
                          Graphics_abstraction::Blend_factor source_alpha,
                          Graphics_abstraction::Blend_factor destination_alpha)
  {
    state_->set_blend_function(source_color, destination_color, source_alpha, destination_alpha);
  }
  void set_color_mask(bool red, bool green, bool blue, bool alpha)
  {
    state_->set_color_mask(red, green, blue, alpha);
  }
  void set_blend_operation(Graphics_abstraction::Blend_operation operation)
  {
    state_->set_blend_operation(operation);
  }
  void set_cull_mode(Graphics_abstraction::Cull_mode mode) { state_->set_cull_mode(mode); }
  void set_enable_scissor_test(bool enabled) { state_->set_enable_scissor_test(enabled); }
  void set_polygon_fill_mode(Graphics_abstraction::Polygon_mode mode)
  {
    state_->set_polygon_fill_mode(mode);
  }
  void set_enable_depth_test(bool enabled) { state_->set_enable_depth_test(enabled); }
  void set_depth_func(Graphics_abstraction::Compare_function function)
  {
    state_->set_depth_func(function);
  }
  void set_enable_depth_write(bool enabled) { state_->set_enable_depth_write(enabled); }
  void set_enable_stencil_test(bool enabled) { state_->set_enable_stencil_test(enabled); }
  void set_stencil_func(Graphics_abstraction::Compare_function front,
                        Graphics_abstraction::Compare_function back, int reference,
                        unsigned char mask)
  {
    state_->set_stencil_func(front, back, reference, mask);
  }
  void set_stencil_write_mask(unsigned char mask) { state_->set_stencil_write_mask(mask); }
  void set_stencil_operation(Graphics_abstraction::Stencil_operation front_fail,
                             Graphics_abstraction::Stencil_operation front_depth_fail,
                             Graphics_abstraction::Stencil_operation front_pass,
                             Graphics_abstraction::Stencil_operation back_fail,
                             Graphics_abstraction::Stencil_operation back_depth_fail,
                             Graphics_abstraction::Stencil_operation back_pass)
  {
    state_->set_stencil_operation(front_fail, front_depth_fail, front_pass, back_fail,
                                  back_depth_fail, back_pass);
  }
  void set_scissor_rect(int x, int y, int width, int height)
  {
    state_->set_scissor_rect(x, y, width, height);
  }

  // Both throw Common::Internal_error_exception, sending nothing and keeping
  // the pending states, when no shader program is bound.
  void multi_draw_arrays(Graphics_abstraction::Primitive_type type, int* firsts, int* counts,
                         int count);
  // `indices` is a byte offset into the bound index buffer (null for 0);
  // `start_index` counts indices from there.
  void draw_elements(Graphics_abstraction::Primitive_type type,
                     Graphics_abstraction::Index_data_type index_type, const void* indices,
                     unsigned min_vertex_index, unsigned vertex_count, unsigned start_index,
                     unsigned index_count);
  // Sends the pending render states (no program needed), then clears the
  // buffers named by `flags` (Graphics_abstraction::Clear_flags).
  void clear(unsigned flags, float red, float green, float blue, float alpha, float depth,
             int stencil);
  void set_viewport(int x, int y, unsigned width, unsigned height)
  {
    back_end_->set_viewport(x, y, width, height);
  }
  std::pair<std::int32_t, std::int32_t> get_back_buffer_dimentions()
  {
    return back_end_->get_back_buffer_dimentions();
  }

  // Made on first use; throws std::bad_weak_ptr on a device that no shared
  // pointer owns.
  std::shared_ptr<Bind_helper>& get_bind_helper();
  // End of frame: unbinds every bound object and forgets which states are
  // current, so that the next frame sends every state it sets.
  void unbind_objects();

  Device_state& state() { return *state_; }
  Rendering_device& rendering_device() { return *back_end_; }

private:
  void apply_states_();
  void send_render_states_();

  std::shared_ptr<Device_state> state_;
  std::shared_ptr<Rendering_device> back_end_;
  std::shared_ptr<Bind_helper> bind_helper_;
};

} // namespace HAL
} // namespace Wexo_ostrel
