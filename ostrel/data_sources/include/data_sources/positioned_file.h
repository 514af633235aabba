// A read-only file read at given positions, with a read-ahead window: the
// shape file readers jump between records, and a stream seek discards its
// buffer every time, which made each row cost several system calls. Rows
// read in order are served from the window. Every read is checked against
// the file's size; a file that shrinks under the reader makes reads fail,
// never return stale or foreign bytes.
//
// Not thread-safe: the window is shared by all reads of one object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

// Which file an open descriptor reads, and as what it stands now: another
// file (a set saved by rename) has another device and inode, a rewrite in
// place another size or modification time.
struct File_identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::int64_t modified_ns = 0;
  bool operator==(const File_identity& other) const
  {
    return device == other.device && inode == other.inode && size == other.size &&
           modified_ns == other.modified_ns;
  }
  bool operator!=(const File_identity& other) const { return !(*this == other); }
};

class Positioned_file {
public:
  Positioned_file() = default;
  ~Positioned_file();
  Positioned_file(const Positioned_file&) = delete;
  Positioned_file& operator=(const Positioned_file&) = delete;

  // Regular files only.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return fd_ >= 0; }
  std::int64_t size() const { return size_; }
  // The open file as it stands now; the default identity when closed or
  // when the file cannot be asked.
  File_identity identity() const;

  // Copies count bytes from the position; false, copying nothing, when
  // they are not all in the file.
  bool read(std::int64_t position, void* out, std::size_t count);
  // The same bytes where they lie, without the copy: in the window, or,
  // for a range too large for it, read into spill. Null where read fails.
  // Valid until the next read or view of this file.
  const char* view(std::int64_t position, std::size_t count, std::vector<char>& spill)
  {
    // Compared as distances into the window: a position near the largest
    // number plus the count would overflow.
    if (position >= window_start_ && count > 0 && count <= window_length_ &&
        static_cast<std::uint64_t>(position - window_start_) <= window_length_ - count)
      return window_.data() + (position - window_start_);
    return view_outside_window_(position, count, spill);
  }

  // The reads made from the file itself since it was opened.
  std::size_t file_reads() const { return file_reads_; }

private:
  // Whether the range can be read at all; an empty range reads nothing.
  bool in_file_(std::int64_t position, std::size_t count) const;
  // Reads the window again to start at the position and hold count bytes.
  bool fill_window_(std::int64_t position, std::size_t count);
  const char* view_outside_window_(std::int64_t position, std::size_t count,
                                   std::vector<char>& spill);

  static constexpr std::size_t window_size = 64 * 1024;
  static constexpr std::size_t jump_size = 1024;

  int fd_ = -1;
  std::int64_t size_ = 0;
  std::vector<char> window_;
  std::int64_t window_start_ = 0;
  std::size_t window_length_ = 0;
  std::size_t next_size_ = jump_size;
  std::size_t file_reads_ = 0;
};

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
