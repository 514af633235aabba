// OpenGL ES vertex buffer. GL errors are read after each step that can fail,
// and writes are checked against the capacity before GL sees them.
#include "hal/vertex_buffer_ogl.h"

#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace HAL {

namespace {

bool fits(int offset, int size, int capacity) {
  return offset >= 0 && size >= 0 && std::int64_t(offset) + size <= capacity;
}

}  // namespace

Vertex_buffer_OGL::~Vertex_buffer_OGL() { release_(); }

void Vertex_buffer_OGL::release_() {
  if (!locked_ && name_ == 0) return;
  bool bound_here = false;
  if (locked_) {
    gl().glBindBuffer(GL_ARRAY_BUFFER, name_);
    if (gl().glUnmapBufferOES) gl().glUnmapBufferOES(GL_ARRAY_BUFFER);
    locked_ = false;
    bound_here = true;
  }
  // Deleting a bound buffer leaves GL_ARRAY_BUFFER at 0; deleting another
  // leaves the binding alone, so no explicit unbind is needed (and none may
  // undo a binding the helper has just made while this buffer goes away).
  if (name_ != 0) gl().glDeleteBuffers(1, &name_);
  name_ = 0;
  if (auto device = device_ref_.lock()) {
    auto& helper = device->get_bind_helper();
    if (bound_here || helper->named_vertex_buffer().get() == this) helper->note_array_buffer_bound_directly(nullptr);
  }
}

bool Vertex_buffer_OGL::initialize(const std::shared_ptr<Device>& device, int size, Usage usage) {
  if (locked_) return false;
  device_ref_ = device;
  size_ = size;
  usage_ = usage;
  written_extent_ = 0;
  release_();
  clear_gl_errors();
  gl().glGenBuffers(1, &name_);
  if (name_ == 0 || get_gl_error()) {
    name_ = 0;
    return false;
  }
  auto& helper = device->get_bind_helper();
  gl().glBindBuffer(GL_ARRAY_BUFFER, name_);
  if (get_gl_error()) {
    gl().glDeleteBuffers(1, &name_);
    name_ = 0;
    helper->note_array_buffer_bound_directly(nullptr);
    return false;
  }
  helper->note_array_buffer_bound_directly(self_());
  return resize(device, size);
}

bool Vertex_buffer_OGL::resize(const std::shared_ptr<Device>& device, int size) {
  if (name_ == 0) return false;
  auto& helper = device->get_bind_helper();
  helper->bind_named_vertex_buffer(self_());
  size_ = size;
  clear_gl_errors();
  gl().glBufferData(GL_ARRAY_BUFFER, size, nullptr, gl_buffer_usage(usage_));
  if (get_gl_error()) {
    gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl().glDeleteBuffers(1, &name_);
    name_ = 0;
    helper->note_array_buffer_bound_directly(nullptr);
    return false;
  }
  return true;
}

bool Vertex_buffer_OGL::orphan_() {
  gl().glBufferData(GL_ARRAY_BUFFER, size_, nullptr, gl_buffer_usage(usage_));
  return get_gl_error() == nullptr;
}

bool Vertex_buffer_OGL::lock(const std::shared_ptr<Device>& device, void** data, int offset, int, bool discard,
                             bool write_only) {
  if (locked_) return true;
  if (name_ == 0 || !data) return false;
  *data = nullptr;
  // Mesa hands out a stub for any name: only a listed extension counts.
  if (!gl().glMapBufferOES) return false;
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  clear_gl_errors();
  if (discard && !orphan_()) return false;
  const bool defined_usage = usage_ >= 1 && usage_ <= 6;
  void* mapped = gl().glMapBufferOES(GL_ARRAY_BUFFER, (write_only || defined_usage) ? GL_WRITE_ONLY_OES : 0);
  if (!mapped || get_gl_error()) return false;
  *data = static_cast<unsigned char*>(mapped) + offset;
  locked_ = true;
  return true;
}

bool Vertex_buffer_OGL::unlock(const std::shared_ptr<Device>& device) {
  if (!locked_) return true;
  if (!gl().glUnmapBufferOES) return false;
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  if (gl().glUnmapBufferOES(GL_ARRAY_BUFFER) == GL_FALSE) return false;
  locked_ = false;
  return true;
}

bool Vertex_buffer_OGL::set_data(const std::shared_ptr<Device>& device, const void* data, int offset, int size,
                                 bool discard, bool) {
  if (locked_ || name_ == 0) return false;
  if (!fits(offset, size, size_)) return false;
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  clear_gl_errors();
  if ((discard || (offset == 0 && size >= written_extent_)) && !orphan_()) return false;
  if (offset + size > written_extent_) written_extent_ = offset + size;
  gl().glBufferSubData(GL_ARRAY_BUFFER, offset, size, data);
  return get_gl_error() == nullptr;
}

void Vertex_buffer_OGL::bind_(const std::shared_ptr<Device>& device, int, unsigned stream) {
  if (name_ == 0) {
    stream_ = -1;
    return;
  }
  device->get_bind_helper()->bind_named_vertex_buffer(self_());
  stream_ = static_cast<int>(stream);
}

void Vertex_buffer_OGL::unbind(const std::shared_ptr<Device>& device) {
  auto& helper = device->get_bind_helper();
  helper->un_bind_named_vertex_buffer(self_());
  if (stream_ != -1) {
    helper->un_bind_vertex_buffer(self_(), static_cast<unsigned>(stream_));
    stream_ = -1;
  }
}

void Vertex_buffer_OGL::bind_named_buffer_(const std::shared_ptr<Device>&) {
  gl().glBindBuffer(GL_ARRAY_BUFFER, name_);
}

void Vertex_buffer_OGL::un_bind_named_buffer_(const std::shared_ptr<Device>&) {
  gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace HAL
}  // namespace Wexo_ostrel
