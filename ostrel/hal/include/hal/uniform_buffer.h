// Shader constant buffers exist only under Direct3D 11; under OpenGL ES
// create gives an empty pointer and programs ignore uniform-buffer bindings.
#pragma once

#include "hal/graphics_hardware_resource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace HAL {

class Device;

class Uniform_buffer : public Graphics_hardware_resource {
public:
  enum Usage : int { static_data = 1, dynamic_data = 2 };

  static std::shared_ptr<Uniform_buffer> create(const std::shared_ptr<Device>& device,
                                                const std::string& name, int size, Usage usage);

  void print(std::ostream& out) const override;
  virtual bool initialize(const std::shared_ptr<Device>& device, int size, Usage usage) = 0;
  virtual bool set_data(const std::shared_ptr<Device>& device, const void* data, int size) = 0;

  std::int32_t id() const { return id_; }

protected:
  Uniform_buffer();

  std::string name_;
  int size_ = 0;
  Usage usage_ = dynamic_data;

private:
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
