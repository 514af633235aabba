// OpenGL ES vertex buffer. GL errors are read after each step that can fail,
// and writes are checked against the capacity before GL sees them.
#include "hal/vertex_buffer_ogl.h"

#include "gl_buffer_object.h"
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"

namespace Wexo_ostrel {
namespace HAL {

Vertex_buffer_OGL::~Vertex_buffer_OGL()
{
  release_();
}

void Vertex_buffer_OGL::release_()
{
  if (!locked_ && name_ == 0)
    return;
  // No unbinding before the delete: GL_ARRAY_BUFFER goes to 0 by itself
  // where this buffer was bound, and an explicit unbind could undo a
  // binding the helper has just made while this buffer goes away.
  const bool bound_here = gl_buffer::release(GL_ARRAY_BUFFER, name_, locked_);
  if (auto device = device_ref_.lock()) {
    auto& helper = device->get_bind_helper();
    if (bound_here || helper->named_vertex_buffer().get() == this)
      helper->note_array_buffer_bound_directly(nullptr);
  }
}

void Vertex_buffer_OGL::drop_storage_(Bind_helper& helper)
{
  gl_buffer::drop(GL_ARRAY_BUFFER, name_);
  helper.note_array_buffer_bound_directly(nullptr);
}

bool Vertex_buffer_OGL::initialize(const std::shared_ptr<Device>& device, int size, Usage usage)
{
  if (locked_)
    return false;
  device_ref_ = device;
  size_ = size;
  usage_ = usage;
  written_extent_ = 0;
  release_();
  name_ = gl_buffer::generate();
  if (name_ == 0)
    return false;
  auto& helper = device->get_bind_helper();
  gl().glBindBuffer(GL_ARRAY_BUFFER, name_);
  if (get_gl_error()) {
    drop_storage_(*helper);
    return false;
  }
  helper->note_array_buffer_bound_directly(self_());
  return resize(device, size);
}

bool Vertex_buffer_OGL::resize(const std::shared_ptr<Device>& device, int size)
{
  if (name_ == 0)
    return false;
  auto& helper = device->get_bind_helper();
  helper->bind_named_vertex_buffer(self_());
  size_ = size;
  if (gl_buffer::allocate(GL_ARRAY_BUFFER, size, usage_))
    return true;
  drop_storage_(*helper);
  return false;
}

bool Vertex_buffer_OGL::lock(const std::shared_ptr<Device>& device, void** data, int offset, int,
                             bool discard, bool write_only)
{
  if (locked_)
    return true;
  if (name_ == 0 || !data)
    return false;
  *data = nullptr;
  if (!gl().glMapBufferOES)
    return false;
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  *data = gl_buffer::map(GL_ARRAY_BUFFER, size_, usage_, discard, write_only, offset);
  locked_ = *data != nullptr;
  // Where the mapping is written is not known: all of the storage counts as
  // written, or a later write from 0 would orphan what was put there.
  if (locked_)
    written_extent_ = size_;
  return locked_;
}

bool Vertex_buffer_OGL::unlock(const std::shared_ptr<Device>& device)
{
  if (!locked_)
    return true;
  if (!gl().glUnmapBufferOES)
    return false;
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  if (!gl_buffer::unmap(GL_ARRAY_BUFFER))
    return false;
  locked_ = false;
  return true;
}

bool Vertex_buffer_OGL::set_data(const std::shared_ptr<Device>& device, const void* data,
                                 int offset, int size, bool discard, bool)
{
  if (locked_ || name_ == 0)
    return false;
  if (!gl_buffer::fits(offset, size, size_))
    return false;
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  // A write that covers all written so far needs none of the old storage.
  if ((discard || (offset == 0 && size >= written_extent_)) &&
      !gl_buffer::allocate(GL_ARRAY_BUFFER, size_, usage_))
    return false;
  if (offset + size > written_extent_)
    written_extent_ = offset + size;
  return gl_buffer::upload(GL_ARRAY_BUFFER, offset, size, data);
}

void Vertex_buffer_OGL::bind_(const std::shared_ptr<Device>& device, int, unsigned stream)
{
  if (name_ == 0) {
    stream_ = -1;
    return;
  }
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  stream_ = static_cast<int>(stream);
}

void Vertex_buffer_OGL::unbind(const std::shared_ptr<Device>& device)
{
  auto& helper = device->get_bind_helper();
  helper->un_bind_named_vertex_buffer(self_());
  if (stream_ != -1) {
    helper->un_bind_vertex_buffer(self_(), static_cast<unsigned>(stream_));
    stream_ = -1;
  }
}

void Vertex_buffer_OGL::bind_named_buffer_(const std::shared_ptr<Device>&)
{
  gl().glBindBuffer(GL_ARRAY_BUFFER, name_);
}

void Vertex_buffer_OGL::un_bind_named_buffer_(const std::shared_ptr<Device>&)
{
  gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace HAL
} // namespace Wexo_ostrel
