// Read-only file mappings over mmap, so that large index and bundle files
// are paged in on demand instead of read whole.
#include "common/memory_mapped_file.h"

#include "common/exception.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Wexo_ostrel {
namespace Common {

const unsigned char* Memory_mapped_file::open(const std::string& path, std::int64_t offset,
                                              std::int64_t length)
{
  if (descriptor_ != -1)
    throw Exists_exception("Memory_mapped_file::open(): is already mapped to another file",
                           component_common);
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ == -1)
    throw File_exception("Memory_mapped_file::open(): cannot open file", component_common);
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0)
    throw File_exception("Memory_mapped_file::open(): cannot get file stats", component_common);

  // Pages past the end of the file cannot be read (touching them faults), so
  // the range must lie inside the file.
  const std::int64_t file_size = status.st_size;
  if (offset < 0 || length < 0 || offset > file_size || length > file_size - offset ||
      (length == 0 && offset == file_size)) {
    close();
    return nullptr;
  }
  const std::int64_t page = ::sysconf(_SC_PAGESIZE);
  const std::int64_t r = offset % page;
  const std::int64_t start = offset - r;
  const std::int64_t wanted = length != 0 ? length : file_size - offset;
  const std::int64_t map_length = wanted + r;

  void* mapping = ::mmap(nullptr, static_cast<std::size_t>(map_length), PROT_READ, MAP_SHARED,
                         descriptor_, static_cast<off_t>(start));
  if (mapping == MAP_FAILED)
    throw File_exception("Memory_mapped_file::open(): cannot map file", component_common);
  mapping_ = mapping;
  mapped_length_ = static_cast<std::size_t>(map_length);
  size_ = static_cast<std::size_t>(wanted);
  return static_cast<const unsigned char*>(mapping) + r;
}

void Memory_mapped_file::close()
{
  if (mapping_ != nullptr)
    ::munmap(mapping_, mapped_length_);
  mapping_ = nullptr;
  mapped_length_ = 0;
  size_ = 0;
  if (descriptor_ != -1)
    ::close(descriptor_);
  descriptor_ = -1;
}

} // namespace Common
} // namespace Wexo_ostrel
