// The kept blocks are a short list in the order they were freed (at most
// one per megabyte of the limit), searched for an exact size class: arrays
// grow by fixed factors, so an array built again asks for the same classes
// in the same order. Blocks are freed outside the lock, since giving tens of
// megabytes back to the system takes milliseconds.
#include "graphics_pipeline/low_level_renderer/vertex_storage.h"

#include "common/shared_block_pool.h"

#include <array>
#include <chrono>
#include <mutex>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Vertex_storage {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t max_kept_blocks = kept_bytes_limit / large_array_bytes;

struct Kept_block {
  void* block = nullptr;
  std::size_t bytes = 0;
  Clock::time_point since;
};

class Kept_blocks {
public:
  // Takes a kept block of exactly `bytes`, the one freed last; null when
  // there is none.
  void* take(std::size_t bytes)
  {
    std::array<void*, max_kept_blocks> stale;
    std::size_t stale_count = 0;
    void* found = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      drop_stale_(Clock::now(), stale, stale_count);
      for (std::size_t i = count_; i-- > 0;) {
        if (blocks_[i].bytes == bytes) {
          found = blocks_[i].block;
          remove_(i);
          break;
        }
      }
    }
    free_all_(stale, stale_count);
    return found;
  }

  void keep(void* block, std::size_t bytes) noexcept
  {
    std::array<void*, max_kept_blocks + 1> freed;
    std::size_t freed_count = 0;
    if (bytes > kept_bytes_limit) {
      freed[freed_count++] = block;
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      const Clock::time_point now = Clock::now();
      drop_stale_(now, freed, freed_count);
      while (count_ > 0 && (total_ + bytes > kept_bytes_limit || count_ == max_kept_blocks)) {
        freed[freed_count++] = blocks_[0].block;
        remove_(0);
      }
      blocks_[count_++] = Kept_block{block, bytes, now};
      total_ += bytes;
    }
    free_all_(freed, freed_count);
  }

  std::size_t total()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
  }

  void release() noexcept
  {
    std::array<void*, max_kept_blocks> freed;
    std::size_t freed_count = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (count_ > 0) {
        freed[freed_count++] = blocks_[0].block;
        remove_(0);
      }
    }
    free_all_(freed, freed_count);
  }

private:
  template <std::size_t n>
  void drop_stale_(Clock::time_point now, std::array<void*, n>& out, std::size_t& out_count)
  {
    // Oldest first: the stale ones are at the front.
    while (count_ > 0 && now - blocks_[0].since > std::chrono::seconds(kept_seconds_limit)) {
      out[out_count++] = blocks_[0].block;
      remove_(0);
    }
  }
  void remove_(std::size_t i)
  {
    total_ -= blocks_[i].bytes;
    for (std::size_t j = i + 1; j < count_; ++j)
      blocks_[j - 1] = blocks_[j];
    --count_;
  }
  template <std::size_t n>
  static void free_all_(const std::array<void*, n>& blocks, std::size_t count) noexcept
  {
    for (std::size_t i = 0; i < count; ++i)
      ::operator delete(blocks[i]);
  }

  std::mutex mutex_;
  std::array<Kept_block, max_kept_blocks> blocks_;
  std::size_t count_ = 0;
  std::size_t total_ = 0;
};

Kept_blocks& kept()
{
  // Never destroyed: arrays of static sequences may be freed after it
  // would have been.
  static Kept_blocks* blocks = new Kept_blocks;
  return *blocks;
}

} // namespace

std::size_t size_class(std::size_t bytes)
{
  if (bytes < large_array_bytes)
    return bytes;
  std::size_t power = large_array_bytes;
  while (power <= bytes / 2)
    power *= 2;
  const std::size_t step = power / 8;
  const std::size_t rounded = (bytes + step - 1) / step * step;
  // Past the end of size_t only a request that cannot be met anyway.
  return rounded < bytes ? bytes : rounded;
}

void* allocate(std::size_t bytes)
{
  // A small array, such as a label's quads, is made on one thread and
  // freed on another ten thousand times a placement: the shared pool hands
  // its blocks back warm instead of the heap faulting in fresh pages.
  if (bytes < large_array_bytes)
    return Common::Shared_block_pool::take(bytes);
  const std::size_t bytes_of_class = size_class(bytes);
  if (bytes_of_class <= kept_bytes_limit)
    if (void* block = kept().take(bytes_of_class))
      return block;
  return ::operator new(bytes_of_class);
}

void deallocate(void* block, std::size_t bytes) noexcept
{
  if (!block)
    return;
  if (bytes < large_array_bytes) {
    Common::Shared_block_pool::give(block, bytes);
    return;
  }
  kept().keep(block, size_class(bytes));
}

std::size_t kept_bytes()
{
  return kept().total();
}

void release_kept() noexcept
{
  kept().release();
}

} // namespace Vertex_storage
} // namespace Map_renderer
} // namespace Wexo_ostrel
