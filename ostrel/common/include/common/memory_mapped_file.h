// A read-only, shared mapping of a file range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class Memory_mapped_file {
public:
  Memory_mapped_file() = default;
  Memory_mapped_file(const Memory_mapped_file&) = delete;
  Memory_mapped_file& operator=(const Memory_mapped_file&) = delete;
  ~Memory_mapped_file() { close(); }

  // Maps length bytes from offset (length 0: to the end of the file) and
  // returns the address of the byte at the offset. A range that does not lie
  // inside the file gives null and maps nothing. Raises Exists_exception when
  // a file is already open, File_exception when the file cannot be opened,
  // examined or mapped.
  const unsigned char* open(const std::string& path, std::int64_t offset, std::int64_t length = 0);
  // Unmaps and closes.
  void close();

  // The number of bytes readable from the address open returned.
  std::size_t size() const { return size_; }

private:
  int descriptor_ = -1;
  void* mapping_ = nullptr;
  std::size_t mapped_length_ = 0;
  std::size_t size_ = 0;
};

} // namespace Common
} // namespace Wexo_ostrel
