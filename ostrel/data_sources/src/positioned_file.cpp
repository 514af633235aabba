// Positioned reads through pread and one read-ahead window.
#include "data_sources/positioned_file.h"

#include "common/positioned_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

namespace {

// Up to most bytes at the position, at least least of them; the count
// read, or -1 when the file ends (or fails) before least bytes.
std::int64_t pread_range(int fd, char* out, std::size_t least, std::size_t most,
                         std::int64_t position)
{
  const std::size_t done = Common::read_at(fd, out, most, position);
  return done >= least ? static_cast<std::int64_t>(done) : -1;
}

} // namespace

Positioned_file::~Positioned_file()
{
  close();
}

bool Positioned_file::open(const std::string& path)
{
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::int64_t>(info.st_size);
  return true;
}

File_identity Positioned_file::identity() const
{
  File_identity identity;
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0)
    return identity;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::int64_t>(info.st_size);
  identity.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                         static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return identity;
}

void Positioned_file::close()
{
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  size_ = 0;
  window_length_ = 0;
  window_start_ = 0;
  next_size_ = jump_size;
  file_reads_ = 0;
}

bool Positioned_file::in_file_(std::int64_t position, std::size_t count) const
{
  return fd_ >= 0 && position >= 0 &&
         static_cast<std::uint64_t>(count) <= static_cast<std::uint64_t>(size_) &&
         position <= size_ - static_cast<std::int64_t>(count);
}

bool Positioned_file::fill_window_(std::int64_t position, std::size_t count)
{
  // Reading on from the window's end doubles the window, up to its largest
  // size, so that a scan makes few calls; a jump (a searched row) starts
  // again small and reads little more than it needs. A record that begins
  // in the window and runs past its end reads on too: records seldom end
  // where a window does, and taking that read for a jump kept a scan's
  // window at its smallest.
  const std::int64_t window_end = window_start_ + static_cast<std::int64_t>(window_length_);
  const bool reading_on = window_length_ > 0 && position >= window_start_ &&
                          position - window_end < static_cast<std::int64_t>(next_size_);
  next_size_ = reading_on ? std::min(window_size, 2 * next_size_) : jump_size;
  const std::size_t wanted = std::max(count, next_size_);
  const std::size_t length = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(wanted), size_ - position));
  window_.resize(window_size);
  window_length_ = 0;
  // A file cut short since it was opened gives what it still has.
  const std::int64_t got = pread_range(fd_, window_.data(), count, length, position);
  if (got < 0)
    return false;
  window_start_ = position;
  window_length_ = static_cast<std::size_t>(got);
  return true;
}

bool Positioned_file::read(std::int64_t position, void* out, std::size_t count)
{
  if (!in_file_(position, count))
    return false;
  if (count == 0)
    return true;
  const std::int64_t end = position + static_cast<std::int64_t>(count);
  if (position >= window_start_ &&
      end <= window_start_ + static_cast<std::int64_t>(window_length_)) {
    std::memcpy(out, window_.data() + (position - window_start_), count);
    return true;
  }
  ++file_reads_;
  if (count >= window_size / 2)
    return pread_range(fd_, static_cast<char*>(out), count, count, position) >= 0;
  if (!fill_window_(position, count))
    return false;
  std::memcpy(out, window_.data(), count);
  return true;
}

const char* Positioned_file::view_outside_window_(std::int64_t position, std::size_t count,
                                                  std::vector<char>& spill)
{
  // The checks and the file reads are read's; only the copy out of the
  // window is left out.
  if (!in_file_(position, count))
    return nullptr;
  if (count == 0) {
    spill.resize(1);
    return spill.data();
  }
  ++file_reads_;
  if (count >= window_size / 2) {
    spill.resize(count);
    return pread_range(fd_, spill.data(), count, count, position) >= 0 ? spill.data() : nullptr;
  }
  return fill_window_(position, count) ? window_.data() : nullptr;
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
