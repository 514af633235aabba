// Blocks for the large arrays read at random (search caches and queues,
// dictionary words, parse-tree chunks): on small pages nearly every read of
// such an array also misses the address translation cache, so from 2 MiB
// on a block starts on a huge-page boundary and is asked to live on huge
// pages. Smaller blocks, and systems that give no huge pages, are served
// as by malloc.
#pragma once

#include <cstddef>
#include <new>

namespace Wexo_ostrel {
namespace Common {

// The size from which a block is put on huge pages.
constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

// A block of at least one byte, aligned to alignment (a power of two no
// larger than huge_page_bytes and a multiple of the pointer size) below
// huge_page_bytes and to a huge page from there on; released with
// std::free. Throws std::bad_alloc.
void* allocate_huge_page_block(std::size_t bytes,
                               std::size_t alignment = alignof(std::max_align_t));

// The standard allocator form, for containers of such arrays. Alignment:
// of blocks below huge_page_bytes.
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
  void deallocate(T* block, std::size_t) noexcept;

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

// Gives a block of allocate_huge_page_block back.
void free_huge_page_block(void* block) noexcept;

template <typename T, std::size_t Alignment>
void Huge_page_allocator<T, Alignment>::deallocate(T* block, std::size_t) noexcept
{
  free_huge_page_block(block);
}

} // namespace Common
} // namespace Wexo_ostrel
