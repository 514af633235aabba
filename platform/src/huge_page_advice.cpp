// The kernel's transparent huge page mode and size are read once. Only in
// the on-request mode is there anything to do: with huge pages always on,
// large blocks get them unasked, and marking a range back afterwards would
// take them away from it for good.
#include "huge_page_advice.h"

#include <cstdint>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Wexo_ostrel {
namespace Platform {

#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)

namespace {

std::size_t read_advised_huge_page_size()
{
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  if (!std::getline(enabled, modes) || modes.find("[madvise]") == std::string::npos)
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

// The huge page size when huge pages come on request only, else 0.
std::size_t advised_huge_page_size()
{
  static const std::size_t size = read_advised_huge_page_size();
  return size;
}

// The whole huge pages inside the block, as [begin, end).
bool whole_huge_pages(void* block, std::size_t bytes, std::uintptr_t& begin, std::uintptr_t& end)
{
  const std::size_t huge = advised_huge_page_size();
  if (huge == 0 || !block || bytes < huge)
    return false;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t mask = ~static_cast<std::uintptr_t>(huge - 1);
  begin = (start + huge - 1) & mask;
  end = (start + bytes) & mask;
  return begin < end;
}

} // namespace

bool advise_huge_pages(void* block, std::size_t bytes)
{
  std::uintptr_t begin = 0, end = 0;
  if (!whole_huge_pages(block, bytes, begin, end))
    return false;
  return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
}

void withdraw_huge_page_advice(void* block, std::size_t bytes)
{
  std::uintptr_t begin = 0, end = 0;
  if (whole_huge_pages(block, bytes, begin, end))
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_NOHUGEPAGE);
}

#else

bool advise_huge_pages(void*, std::size_t)
{
  return false;
}

void withdraw_huge_page_advice(void*, std::size_t) {}

#endif

} // namespace Platform
} // namespace Wexo_ostrel
