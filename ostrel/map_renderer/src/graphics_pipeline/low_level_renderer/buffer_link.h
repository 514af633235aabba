// What a sequence keeps of the graphic buffer it belongs to: one object per
// buffer, holding the buffer's weak reference, shared by all its members.
// Counted by hand so that a buffer adding many sequences takes their
// references in one step: a weak reference copied per sequence is an
// atomic step on the buffer's own count, the same line for every one.
// The link outlives the buffer while sequences still hold it; they then
// find the buffer gone, as a weak reference would.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphic_buffer;

class Buffer_link {
public:
  // Held once by its creator (the buffer).
  static Buffer_link* create(std::weak_ptr<Graphic_buffer> buffer)
  {
    return new Buffer_link(std::move(buffer));
  }
  Buffer_link(const Buffer_link&) = delete;
  Buffer_link& operator=(const Buffer_link&) = delete;

  // Only by one who holds the link already: the count cannot reach 0 meanwhile.
  void retain(std::size_t n = 1) noexcept { refs_.fetch_add(n, std::memory_order_relaxed); }
  void release(std::size_t n = 1) noexcept
  {
    if (n != 0 && refs_.fetch_sub(n, std::memory_order_acq_rel) == n)
      delete this;
  }
  const std::weak_ptr<Graphic_buffer>& buffer() const noexcept { return buffer_; }
  std::size_t use_count_for_testing_() const noexcept { return refs_.load(); }

private:
  explicit Buffer_link(std::weak_ptr<Graphic_buffer> buffer) : buffer_(std::move(buffer)) {}
  ~Buffer_link() = default;

  const std::weak_ptr<Graphic_buffer> buffer_;
  std::atomic<std::size_t> refs_{1};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
