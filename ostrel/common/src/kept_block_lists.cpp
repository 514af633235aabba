// The waiting lists: only list edits and the count happen under the lock;
// blocks are made and freed by their owners outside it.
#include "common/kept_block_lists.h"

#include <new>
#include <type_traits>

namespace Wexo_ostrel {
namespace Common {

// Keeps unused blocks on singly linked lists, one per size class, with the link written into the
// block itself. take() pops a block, keep() pushes one as long as the byte total stays within
// limit_, and release() hands the blocks to the caller's function. One mutex guards the heads and
// the total.
static_assert(std::is_trivially_destructible_v<Kept_block_lists>,
              "the lists must outlive every static object that frees a block");

void* Kept_block_lists::take(std::size_t size) noexcept
{
  Waiting*& head = heads_[index_(size)];
  const std::lock_guard<std::mutex> hold(lock_);
  Waiting* const block = head;
  if (block == nullptr)
    return nullptr;
  head = block->next;
  bytes_ -= size;
  return block;
}

bool Kept_block_lists::keep(void* block, std::size_t size) noexcept
{
  Waiting*& head = heads_[index_(size)];
  const std::lock_guard<std::mutex> hold(lock_);
  if (bytes_ + size > limit_)
    return false;
  bytes_ += size;
  head = new (block) Waiting{head};
  return true;
}

std::size_t Kept_block_lists::bytes() const noexcept
{
  const std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}

void Kept_block_lists::release(void (*free)(void* block, std::size_t size)) noexcept
{
  std::array<Waiting*, most_sizes> heads;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    heads = heads_;
    heads_.fill(nullptr);
    bytes_ = 0;
  }
  for (unsigned index = 0; index < sizes_; ++index)
    for (Waiting* block = heads[index]; block;) {
      // Read before free(), because the link lives inside the block.
      Waiting* const next = block->next;
      // Sizes double per index: list 3 holds blocks of smallest_ * 8 bytes.
      free(block, smallest_ << index);
      block = next;
    }
}

} // namespace Common
} // namespace Wexo_ostrel
