// Large blocks on huge pages where the system gives them on request.
#include "common/huge_page_block.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Wexo_ostrel {
namespace Common {

void* allocate_huge_page_block(std::size_t bytes, std::size_t alignment)
{
  void* block = nullptr;
  if (bytes >= huge_page_bytes) {
    block = std::aligned_alloc(huge_page_bytes,
                               (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes);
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

void free_huge_page_block(void* block) noexcept
{
  std::free(block);
}

} // namespace Common
} // namespace Wexo_ostrel
