// The huge page size is read once from the kernel's transparent huge page
// settings; a system without them (or with them switched off) gets no
// mappings from here, since plain calloc already maps large blocks.
#include "zeroed_pages.h"

#include <cstdint>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Wexo_ostrel {
namespace Platform {

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {

std::size_t read_huge_page_size()
{
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  if (!std::getline(enabled, modes) || modes.find("[never]") != std::string::npos)
    return 0;
  std::ifstream size_file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  unsigned long long size = 0;
  if (!(size_file >> size))
    return 0;
  const long page = sysconf(_SC_PAGESIZE);
  // Only a power of two of whole pages can be aligned to.
  if (page <= 0 || size < static_cast<unsigned long long>(page) || (size & (size - 1)) != 0)
    return 0;
  return static_cast<std::size_t>(size);
}

std::size_t huge_page_size()
{
  static const std::size_t size = read_huge_page_size();
  return size;
}

std::size_t mapped_length(std::size_t bytes)
{
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* map_zeroed_pages(std::size_t bytes)
{
  const std::size_t huge = huge_page_size();
  if (huge == 0 || bytes < huge)
    return nullptr;
  const std::size_t length = mapped_length(bytes);
  if (length > SIZE_MAX - huge)
    return nullptr;
  // Map one huge page more than needed and trim both ends, so the block
  // starts on a huge page boundary.
  void* raw = mmap(nullptr, length + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + huge - 1) & ~static_cast<std::uintptr_t>(huge - 1);
  const std::size_t head = aligned - start, tail = huge - head;
  if (head != 0)
    munmap(raw, head);
  if (tail != 0)
    munmap(reinterpret_cast<void*>(aligned + length), tail);
  // Advice only: without it the block still works, in small pages.
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void unmap_zeroed_pages(void* block, std::size_t bytes)
{
  if (block)
    munmap(block, mapped_length(bytes));
}

#else

void* map_zeroed_pages(std::size_t)
{
  return nullptr;
}

void unmap_zeroed_pages(void*, std::size_t) {}

#endif

}  // namespace Platform
}  // namespace Wexo_ostrel
