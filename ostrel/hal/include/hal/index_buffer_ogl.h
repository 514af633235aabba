// OpenGL ES index buffer (target GL_ELEMENT_ARRAY_BUFFER). Direct binds are
// reported to the bind helper like those of vertex buffers.
#pragma once

#include "hal/index_buffer.h"

#include <GLES2/gl2.h>

namespace Wexo_ostrel {
namespace HAL {

class Index_buffer_ogl : public Index_buffer {
public:
  Index_buffer_ogl() = default;
  ~Index_buffer_ogl() override;

  // Also allowed while locked: the old storage is unmapped first.
  bool initialize(const std::shared_ptr<Device>& device, int count, Index_type type,
                  Usage usage) override;
  bool resize(const std::shared_ptr<Device>& device, int count) override;
  void unbind(const std::shared_ptr<Device>& device) override;
  bool lock(const std::shared_ptr<Device>& device, void** data, int offset, int size, bool discard,
            bool write_only) override;
  bool unlock(const std::shared_ptr<Device>& device) override;
  bool set_data(const std::shared_ptr<Device>& device, const void* data, int offset, int size,
                bool discard, bool unused) override;
  void bind_(const std::shared_ptr<Device>& device) override;

  void abandon() override
  {
    name_ = 0;
    locked_ = false;
  }

  GLuint buffer_gl() const { return name_; }

private:
  void release_();
  static void leave_vertex_arrays_(const std::shared_ptr<Device>& device);
  bool allocate_(const std::shared_ptr<Device>& device);
  GLsizeiptr byte_size_() const { return GLsizeiptr(count_) * sizeof_index(index_type_); }

  std::weak_ptr<Device> device_ref_;
  GLuint name_ = 0;
};

} // namespace HAL
} // namespace Wexo_ostrel
