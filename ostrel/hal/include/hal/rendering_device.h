// The back end a Device forwards draws, clears and viewport changes to, one
// per graphics API. Only the OpenGL ES back end exists in this build.
#pragma once

#include "common/runtime_environment.h"
#include "hal/graphics_abstraction.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Wexo_ostrel {
namespace HAL {

class Device_state;

class Rendering_device {
public:
  // OpenGL ES for API 1; an empty pointer for every other value (the
  // Direct3D back ends are not part of this build).
  static std::shared_ptr<Rendering_device> create(Common::Graphics_API api, void* native);

  virtual ~Rendering_device() = default;
  virtual void apply_states(const Device_state& state) = 0;
  virtual void multi_draw_arrays(Graphics_abstraction::Primitive_type type, int* firsts,
                                 int* counts, int count) = 0;
  virtual void draw_elements(Graphics_abstraction::Primitive_type type,
                             Graphics_abstraction::Index_data_type index_type, const void* indices,
                             unsigned min_vertex_index, unsigned vertex_count, unsigned start_index,
                             unsigned index_count) = 0;
  virtual void set_viewport(int x, int y, unsigned width, unsigned height) = 0;
  virtual void clear(unsigned flags, float red, float green, float blue, float alpha, float depth,
                     int stencil) = 0;
  virtual std::pair<std::int32_t, std::int32_t> get_back_buffer_dimentions() = 0;
  // The back end's native device and context; none under OpenGL ES.
  virtual void* device() const { return nullptr; }
  virtual void* context() const { return nullptr; }
};

} // namespace HAL
} // namespace Wexo_ostrel
