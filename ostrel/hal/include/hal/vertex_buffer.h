// GPU vertex storage. Buffers bind through the device's bind helper, which
// skips the GL call when the buffer is already bound; the OpenGL ES
// implementation is Vertex_buffer_OGL. Render thread only.
#pragma once

#include "hal/graphics_hardware_resource.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {

class Device;

class Vertex_buffer : public Graphics_hardware_resource,
                      public std::enable_shared_from_this<Vertex_buffer> {
public:
  enum Usage : int {
    static_data = 1,
    static_write_only = 2,
    dynamic_data = 3,
    dynamic_write_only = 4,
    stream_data = 5,
    stream_write_only = 6
  };

  // Returned even when initialisation failed; such a buffer has no GL
  // buffer and refuses lock and set_data.
  static std::shared_ptr<Vertex_buffer> create(const std::shared_ptr<Device>& device, int size,
                                               Usage usage);

  ~Vertex_buffer() override = default;
  void print(std::ostream& out) const override;

  virtual bool initialize(const std::shared_ptr<Device>& device, int size, Usage usage) = 0;
  virtual bool resize(const std::shared_ptr<Device>& device, int size) = 0;
  virtual void unbind(const std::shared_ptr<Device>& device) = 0;
  // Locks do not nest: locking a locked buffer returns true and leaves
  // `*data` as it is.
  virtual bool lock(const std::shared_ptr<Device>& device, void** data, int offset, int size,
                    bool discard, bool write_only) = 0;
  virtual bool unlock(const std::shared_ptr<Device>& device) = 0;
  // False when locked, without storage or when offset + size passes the
  // capacity. A write from 0 that covers all written so far orphans first.
  virtual bool set_data(const std::shared_ptr<Device>& device, const void* data, int offset,
                        int size, bool discard, bool unused) = 0;
  virtual void bind_(const std::shared_ptr<Device>& device, int stride, unsigned stream) = 0;
  virtual void bind_named_buffer_(const std::shared_ptr<Device>&) {}
  virtual void un_bind_named_buffer_(const std::shared_ptr<Device>&) {}
  // The context is gone with its objects: forget the GPU buffer without a
  // GL call, so that destroying this one off the render thread is safe.
  virtual void abandon() {}

  // Puts the buffer at `stream` through the bind helper; always true.
  bool bind(const std::shared_ptr<Device>& device, int stride, unsigned stream);

  std::int32_t id() const { return id_; }
  int size() const { return size_; }
  Usage usage() const { return usage_; }
  bool locked() const { return locked_; }
  int written_extent() const { return written_extent_; }
  int stream() const { return stream_; }

protected:
  Vertex_buffer();
  // Throws std::bad_weak_ptr when no shared pointer owns the buffer.
  std::shared_ptr<Vertex_buffer> self_() { return shared_from_this(); }

  int size_ = 0;
  Usage usage_ = dynamic_write_only;
  bool locked_ = false;
  int written_extent_ = 0;
  int stream_ = -1;

private:
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
