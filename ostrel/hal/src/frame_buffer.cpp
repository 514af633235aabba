// What every back end's frame buffer shares: creation with its attachment
// checks, identifier, print, binding through the helper and the release a
// map pause makes.
#include "hal/frame_buffer.h"

#include "common/exception.h"
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/frame_buffer_ogl.h"
#include "hal/id_generator.h"
#include "hal/texture.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

// Holds the state common to frame buffers and hands the GL work to the derived class. The create
// overloads check given attachments and return a Frame_buffer_OGL under shared ownership, which
// bind relies on when it passes the object to the device's bind helper. No GL object is made at
// creation; that waits for a bind.
Frame_buffer::Frame_buffer(Usage usage, Color_byte_order order, Use_depth_stencil_buffer depth)
    : usage_(usage), color_byte_order_(order), depth_stencil_(depth),
      id_(Id_generator<Frame_buffer>::next_id())
{
}

// The depth/stencil choice is not a parameter here: it follows from whether a depth/stencil
// texture was given.
Frame_buffer::Frame_buffer(Usage usage, Color_byte_order order, const Texture_ptr& color,
                           const Texture_ptr& depth_stencil)
    : usage_(usage), color_byte_order_(order),
      depth_stencil_(depth_stencil ? with_depth_stencil : without_depth_stencil),
      color_attachment_(color), depth_stencil_attachment_(depth_stencil),
      id_(Id_generator<Frame_buffer>::next_id())
{
}

// Only OpenGL ES exists in this build; every API value makes its frame buffer.
std::shared_ptr<Frame_buffer> Frame_buffer::create(Color_byte_order order, Usage usage,
                                                   Use_depth_stencil_buffer depth)
{
  return std::make_shared<Frame_buffer_OGL>(usage, order, depth);
}

// Either texture may be null and is then not checked. With both null, the frame buffer makes its
// own color texture when it is bound.
std::shared_ptr<Frame_buffer> Frame_buffer::create(Color_byte_order order, Usage usage,
                                                   const Texture_ptr& color,
                                                   const Texture_ptr& depth_stencil)
{
  if (color && !color->desc().render_target)
    throw Common::Invalid_argument_exception("color attachment texture must be a render target.",
                                             Common::component_hal);
  if (depth_stencil) {
    if (depth_stencil->desc().pixel_format != Graphics_abstraction::d24fs8)
      throw Common::Invalid_argument_exception(
          "bad depth/stencil attachment pixel format, must be Pixel_format::d24fs8.",
          Common::component_hal);
    if (!depth_stencil->desc().render_target)
      throw Common::Invalid_argument_exception(
          "depth/stencil attachment texture must be a render target.", Common::component_hal);
  }
  return std::make_shared<Frame_buffer_OGL>(usage, order, color, depth_stencil);
}

// Each attachment present follows the identifier line, set off by one space.
void Frame_buffer::print(std::ostream& out) const
{
  out << "Frame_buffer " << id_ << '\n';
  if (color_attachment_) {
    out << ' ';
    color_attachment_->print(out);
  }
  if (depth_stencil_attachment_) {
    out << ' ';
    depth_stencil_attachment_->print(out);
  }
  out << std::flush;
}

bool Frame_buffer::bind(const Device_ptr& device, unsigned width, unsigned height)
{
  // shared_from_this needs a shared_ptr owner, so bind must not be called on a frame buffer built
  // on the stack or from a constructor.
  device->get_bind_helper()->bind_frame_buffer(shared_from_this(), width, height);
  return true;
}

void Frame_buffer::release_renderer_resources()
{
  // The mutex lets one release at a time through; delete_resources may run again on an already
  // released frame buffer without harm.
  std::lock_guard<std::mutex> lock(release_mutex_);
  delete_resources();
}

} // namespace HAL
} // namespace Wexo_ostrel
