// An allocator for the large arrays a network search reads at random (the
// relaxations it caches, its listings by edge): on small pages nearly every
// read of such an array would also miss the address translation cache, so
// from 2 MB on a block is asked to live on huge pages. Smaller blocks, and
// systems that give no huge pages, are served as by malloc.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

// A block of bytes (at least one), on huge pages from 2 MB on and aligned
// to alignment (a power of two no larger than 2 MB, a multiple of the
// pointer size) below; released with std::free.
inline void* allocate_huge_page_block(std::size_t bytes,
                                      std::size_t alignment = alignof(std::max_align_t))
{
  constexpr std::size_t huge_page = std::size_t{2} << 20;
  void* block = nullptr;
  if (bytes >= huge_page) {
    block = std::aligned_alloc(huge_page, (bytes + huge_page - 1) / huge_page * huge_page);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only: without huge pages the block is read as well.
    if (block != nullptr)
      madvise(block, bytes, MADV_HUGEPAGE);
#endif
  } else {
    bytes = bytes == 0 ? 1 : bytes;
    block = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
  }
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

// Alignment: of blocks below 2 MB (a power of two, at least the pointer
// size); those from 2 MB on start on a huge page.
template <typename T, std::size_t Alignment = alignof(std::max_align_t)>
struct Huge_page_allocator {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = Huge_page_allocator<U, Alignment>;
  };

  Huge_page_allocator() = default;
  template <typename U>
  Huge_page_allocator(const Huge_page_allocator<U, Alignment>&) noexcept
  {
  }

  T* allocate(std::size_t count)
  {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_alloc();
    constexpr std::size_t alignment = alignof(T) < Alignment ? Alignment : alignof(T);
    return static_cast<T*>(allocate_huge_page_block(count * sizeof(T), alignment));
  }
  void deallocate(T* block, std::size_t) noexcept { std::free(block); }

  template <typename U>
  bool operator==(const Huge_page_allocator<U, Alignment>&) const noexcept
  {
    return true;
  }
  template <typename U>
  bool operator!=(const Huge_page_allocator<U, Alignment>&) const noexcept
  {
    return false;
  }
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
