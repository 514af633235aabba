// Identifier, print and helper binding of frame buffers.
#include "hal/frame_buffer.h"

#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/id_generator.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

Frame_buffer::Frame_buffer() : id_(Id_generator<Frame_buffer>::next_id()) {}

void Frame_buffer::print(std::ostream& out) const { out << "Frame_buffer " << id_ << '\n' << std::flush; }

bool Frame_buffer::bind(const std::shared_ptr<Device>& device, unsigned width, unsigned height) {
  device->get_bind_helper()->bind_frame_buffer(shared_from_this(), width, height);
  return true;
}

}  // namespace HAL
}  // namespace Wexo_ostrel
