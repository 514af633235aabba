// OpenGL ES vertex buffer (target GL_ARRAY_BUFFER). Every GL_ARRAY_BUFFER
// binding it makes either goes through the bind helper or is reported to it,
// so the helper's record of the bound buffer never goes stale.
#pragma once

#include "hal/vertex_buffer.h"

#include <GLES2/gl2.h>

namespace Wexo_ostrel {
namespace HAL {

class Bind_helper;

class Vertex_buffer_OGL : public Vertex_buffer {
public:
  Vertex_buffer_OGL() = default;
  // Unmaps a locked buffer, then deletes it. Render thread only.
  ~Vertex_buffer_OGL() override;

  bool initialize(const std::shared_ptr<Device>& device, int size, Usage usage) override;
  bool resize(const std::shared_ptr<Device>& device, int size) override;
  void unbind(const std::shared_ptr<Device>& device) override;
  // False without the OES_mapbuffer extension.
  bool lock(const std::shared_ptr<Device>& device, void** data, int offset, int size, bool discard,
            bool write_only) override;
  bool unlock(const std::shared_ptr<Device>& device) override;
  bool set_data(const std::shared_ptr<Device>& device, const void* data, int offset, int size,
                bool discard, bool unused) override;
  void bind_(const std::shared_ptr<Device>& device, int stride, unsigned stream) override;
  void bind_named_buffer_(const std::shared_ptr<Device>& device) override;
  void un_bind_named_buffer_(const std::shared_ptr<Device>& device) override;

  void abandon() override
  {
    name_ = 0;
    locked_ = false;
  }

  GLuint buffer_gl() const { return name_; }

private:
  void release_();
  // After a failed GL step: the buffer goes and GL_ARRAY_BUFFER is 0.
  void drop_storage_(Bind_helper& helper);

  // Kept only to tell the bind helper about direct binds in release_.
  std::weak_ptr<Device> device_ref_;
  GLuint name_ = 0;
};

// GL usage hint of a buffer usage (shared by vertex and index buffers).
GLenum gl_buffer_usage(int usage);

} // namespace HAL
} // namespace Wexo_ostrel
