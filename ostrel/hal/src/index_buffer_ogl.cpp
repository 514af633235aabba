// OpenGL ES index buffer; mirrors the vertex buffer except where the two
// kinds differ on purpose (resize resets the written extent, a locked buffer
// may be re-initialised, the extent grows only after a successful upload).
// The element-array binding belongs to the bound vertex array, so every step
// that binds this buffer first makes sure no layout's vertex array is left
// bound to receive it.
#include "hal/index_buffer_ogl.h"

#include "gl_buffer_object.h"
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"

namespace Wexo_ostrel {
namespace HAL {

// Owns one GL element-array buffer and keeps the device's bind helper in step with what GL really
// has bound. Calls that change the binding first release any bound vertex array, then bind, and
// only then touch the store. Size, usage and the written extent are remembered here so that
// uploads can be checked and the store replaced when its old contents no longer matter.
Index_buffer_ogl::~Index_buffer_ogl()
{
  release_();
}

void Index_buffer_ogl::leave_vertex_arrays_(const std::shared_ptr<Device>& device)
{
  if (device)
    device->get_bind_helper()->release_vertex_array();
}

// The device is held weakly and may be gone by now, so the helper is updated only if it still
// exists. Clearing its record matters because a deleted buffer still noted as bound could make a
// later bind look unnecessary.
void Index_buffer_ogl::release_()
{
  if (!locked_ && name_ == 0)
    return;
  auto device = device_ref_.lock();
  leave_vertex_arrays_(device);
  const bool bound_here = gl_buffer::release(GL_ELEMENT_ARRAY_BUFFER, name_, locked_);
  if (device) {
    auto& helper = device->get_bind_helper();
    if (bound_here || helper->index_buffer().get() == this)
      helper->note_element_buffer_bound_directly(nullptr);
  }
}

// Needs this buffer to be bound already. On failure the name is dropped and the helper's record
// cleared with it, so no half-made buffer stays on record.
bool Index_buffer_ogl::allocate_(const std::shared_ptr<Device>& device)
{
  if (gl_buffer::allocate(GL_ELEMENT_ARRAY_BUFFER, byte_size_(), usage_))
    return true;
  gl_buffer::drop(GL_ELEMENT_ARRAY_BUFFER, name_);
  device->get_bind_helper()->note_element_buffer_bound_directly(nullptr);
  return false;
}

bool Index_buffer_ogl::initialize(const std::shared_ptr<Device>& device, int count, Index_type type,
                                  Usage usage)
{
  // Stored before release_ runs, because release_ reaches the bind helper through this reference.
  device_ref_ = device;
  leave_vertex_arrays_(device);
  count_ = count;
  index_type_ = type;
  usage_ = usage;
  written_extent_ = 0;
  release_();
  name_ = gl_buffer::generate();
  if (name_ == 0)
    return false;
  auto& helper = device->get_bind_helper();
  gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
  if (get_gl_error()) {
    helper->note_element_buffer_bound_directly(nullptr);
    return false;
  }
  // The binding above went straight to GL, so the helper has to be told of it.
  helper->note_element_buffer_bound_directly(self_());
  // An empty buffer has a name but no store; set_data accepts a size of 0 for it.
  if (count == 0)
    return true;
  return allocate_(device);
}

bool Index_buffer_ogl::resize(const std::shared_ptr<Device>& device, int count)
{
  if (name_ == 0)
    return false;
  leave_vertex_arrays_(device);
  bind(device);
  count_ = count;
  written_extent_ = 0;
  return allocate_(device);
}

bool Index_buffer_ogl::lock(const std::shared_ptr<Device>& device, void** data, int offset, int,
                            bool discard, bool write_only)
{
  if (locked_)
    return true;
  if (name_ == 0 || !data)
    return false;
  *data = nullptr;
  // Mapping is an extension in OpenGL ES 2, so the entry point may be absent.
  if (!gl().glMapBufferOES)
    return false;
  leave_vertex_arrays_(device);
  bind(device);
  *data =
      gl_buffer::map(GL_ELEMENT_ARRAY_BUFFER, byte_size_(), usage_, discard, write_only, offset);
  locked_ = *data != nullptr;
  // As for vertex buffers: a mapped store counts as written throughout.
  if (locked_)
    written_extent_ = byte_size_();
  return locked_;
}

bool Index_buffer_ogl::unlock(const std::shared_ptr<Device>& device)
{
  if (!locked_)
    return true;
  if (!gl().glUnmapBufferOES)
    return false;
  leave_vertex_arrays_(device);
  bind(device);
  if (!gl_buffer::unmap(GL_ELEMENT_ARRAY_BUFFER))
    return false;
  locked_ = false;
  return true;
}

bool Index_buffer_ogl::set_data(const std::shared_ptr<Device>& device, const void* data, int offset,
                                int size, bool discard, bool)
{
  if (locked_ || name_ == 0)
    return false;
  if (size == 0 && count_ == 0)
    return true;
  if (!gl_buffer::fits(offset, size, byte_size_()))
    return false;
  leave_vertex_arrays_(device);
  bind(device);
  // Respecifying the store lets the driver hand out fresh memory instead of waiting for draws that
  // still read the old one. It happens on discard or when a write from offset 0 covers everything
  // written so far: with 60 bytes written, 80 bytes at offset 0 replace the store, while 40 bytes
  // at offset 20 update it in place.
  if ((discard || (offset == 0 && size >= written_extent_)) &&
      !gl_buffer::allocate(GL_ELEMENT_ARRAY_BUFFER, byte_size_(), usage_))
    return false;
  if (!gl_buffer::upload(GL_ELEMENT_ARRAY_BUFFER, offset, size, data))
    return false;
  if (offset + size > written_extent_)
    written_extent_ = offset + size;
  return true;
}

void Index_buffer_ogl::bind_(const std::shared_ptr<Device>& device)
{
  leave_vertex_arrays_(device);
  if (name_ != 0)
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
}

void Index_buffer_ogl::unbind(const std::shared_ptr<Device>& device)
{
  leave_vertex_arrays_(device);
  device->get_bind_helper()->un_bind_index_buffer(self_());
  gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace HAL
} // namespace Wexo_ostrel
