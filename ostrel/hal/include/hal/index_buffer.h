// GPU index storage, bound through the device's bind helper. The OpenGL ES
// implementation is Index_buffer_ogl. Render thread only.
#pragma once

#include "hal/graphics_hardware_resource.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {

class Device;

class Index_buffer : public Graphics_hardware_resource,
                     public std::enable_shared_from_this<Index_buffer> {
public:
  enum Usage : int {
    static_data = 1,
    static_write_only = 2,
    dynamic_data = 3,
    dynamic_write_only = 4,
    stream_data = 5,
    stream_write_only = 6
  };
  enum Index_type : int { index_16 = 0, index_32 = 1 };

  // Returned even when initialisation failed (then without GL buffer).
  static std::shared_ptr<Index_buffer> create(const std::shared_ptr<Device>& device, int count,
                                              Index_type type, Usage usage);

  ~Index_buffer() override = default;
  void print(std::ostream& out) const override;

  virtual bool initialize(const std::shared_ptr<Device>& device, int count, Index_type type,
                          Usage usage) = 0;
  virtual bool resize(const std::shared_ptr<Device>& device, int count) = 0;
  virtual void unbind(const std::shared_ptr<Device>& device) = 0;
  virtual bool lock(const std::shared_ptr<Device>& device, void** data, int offset, int size,
                    bool discard, bool write_only) = 0;
  virtual bool unlock(const std::shared_ptr<Device>& device) = 0;
  // Offset and size in bytes; false past the capacity.
  virtual bool set_data(const std::shared_ptr<Device>& device, const void* data, int offset,
                        int size, bool discard, bool unused) = 0;
  virtual void bind_(const std::shared_ptr<Device>& device) = 0;
  // The context is gone with its objects: forget the GPU buffer without a
  // GL call.
  virtual void abandon() {}

  // Hands the buffer to the bind helper; always true.
  bool bind(const std::shared_ptr<Device>& device);

  std::int32_t id() const { return id_; }
  int count() const { return count_; }
  Index_type index_type() const { return index_type_; }
  Usage usage() const { return usage_; }
  bool locked() const { return locked_; }
  int written_extent() const { return written_extent_; }

protected:
  Index_buffer();
  // Throws std::bad_weak_ptr when no shared pointer owns the buffer.
  std::shared_ptr<Index_buffer> self_() { return shared_from_this(); }

  int count_ = 0;
  Usage usage_ = dynamic_write_only;
  bool locked_ = false;
  int written_extent_ = 0;
  Index_type index_type_ = index_32;

private:
  std::int32_t id_;
};

// 2 for 16-bit indices, 4 for every other value.
int sizeof_index(Index_buffer::Index_type type);

} // namespace HAL
} // namespace Wexo_ostrel
