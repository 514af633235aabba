// The part of an off-screen render target that the bind helper needs: an
// identifier and the binding operations. The OpenGL ES frame buffer with its
// attachments builds on this class.
#pragma once

#include "hal/graphics_hardware_resource.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {

class Device;

class Frame_buffer : public Graphics_hardware_resource, public std::enable_shared_from_this<Frame_buffer> {
public:
  ~Frame_buffer() override = default;
  void print(std::ostream& out) const override;

  virtual bool un_bind(const std::shared_ptr<Device>& device) = 0;
  // Sets up (or rebuilds, for a new size) and binds the GL frame buffer.
  virtual bool bind_(const std::shared_ptr<Device>& device, unsigned width, unsigned height) = 0;

  // Hands the frame buffer to the bind helper, which skips it when bound.
  bool bind(const std::shared_ptr<Device>& device, unsigned width, unsigned height);

  std::int32_t id() const { return id_; }

protected:
  Frame_buffer();

private:
  std::int32_t id_;
};

}  // namespace HAL
}  // namespace Wexo_ostrel
