// One shader set per vertex layout (0 placeholder, 1 points and text,
// 2 lines, 3 areas), made once when the pipeline is set up; their GPU
// programs follow the device: built at the first prepare, dropped when the
// device's resources are released, built again afterwards. The visitors ask
// for the set of each sequence they draw.
//
// Render thread, under the pipeline's mutex; reset_attributes_state from any
// thread (it only raises a flag that the next prepare acts on).
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence_shaders.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Shaders_manager {
  struct Private_key {};

public:
  // Makes the set of a layout (tests); without one each layout gets its
  // own programs.
  using Set_factory = std::function<std::shared_ptr<Sequence_shaders>(int format)>;

  static std::shared_ptr<Shaders_manager> create(Set_factory factory = {});
  Shaders_manager(Private_key, Set_factory factory);
  ~Shaders_manager();

  // Makes the four sets once; later calls keep them.
  bool initialize();
  // Builds every set's programs, each whatever the others gave; logs each
  // set that failed. True when all succeeded.
  bool init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);
  bool release_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);
  // Resets the attribute bindings when asked since the last prepare; true
  // when it did.
  bool prepare(const std::shared_ptr<HAL::Device>& device);
  void reset_attributes_state();
  // Empty before initialize and, logged, for a format outside 0 to 3.
  std::shared_ptr<Sequence_shaders> get_shaders_for(int format) const;

private:
  static std::shared_ptr<Sequence_shaders> layout_set_(int format);

  Set_factory factory_;
  bool initialized_ = false;
  std::atomic<bool> attributes_reset_pending_{false};
  std::shared_ptr<Sequence_shaders> m_shaders[4];
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
