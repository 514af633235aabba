// A room's record sits at the start of its own block, so that an object
// made in it finds the block from the one pointer its allocator keeps.
#include "graphics_pipeline/low_level_renderer/shared_room.h"

namespace Wexo_ostrel {
namespace Map_renderer {

Shared_room* Shared_room::open(std::size_t bytes)
{
  const std::size_t record = rounded(sizeof(Shared_room));
  const std::size_t block_bytes = record + rounded(bytes);
  if (block_bytes < bytes)
    throw std::bad_alloc();
  auto* block = static_cast<char*>(Common::Shared_block_pool::take(block_bytes));
  return ::new (block) Shared_room(block_bytes, block + record, block + block_bytes);
}

void Shared_room::close() noexcept
{
  next_ = end_;
  // No other thread holds a piece yet: the maker's hold goes without a
  // locked step.
  const std::uint32_t left = parts_.load(std::memory_order_relaxed) - 1;
  if (left == 0)
    give_back_();
  else
    parts_.store(left, std::memory_order_release);
}

void Shared_room::give_back_() noexcept
{
  const std::size_t block_bytes = block_bytes_;
  this->~Shared_room();
  Common::Shared_block_pool::give(this, block_bytes);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
