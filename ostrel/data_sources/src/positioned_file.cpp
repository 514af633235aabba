// Positioned reads through pread and one read-ahead window.
#include "data_sources/positioned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

namespace {

// All count bytes at the position, retrying interrupted and short reads.
bool pread_all(int fd, char* out, std::size_t count, std::int64_t position)
{
  while (count > 0) {
    const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    out += got;
    count -= static_cast<std::size_t>(got);
    position += got;
  }
  return true;
}

}  // namespace

Positioned_file::~Positioned_file() { close(); }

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

void Positioned_file::close()
{
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  size_ = 0;
  window_length_ = 0;
  window_start_ = 0;
}

bool Positioned_file::read(std::int64_t position, void* out, std::size_t count)
{
  if (fd_ < 0 || position < 0 || static_cast<std::uint64_t>(count) > static_cast<std::uint64_t>(size_) ||
      position > size_ - static_cast<std::int64_t>(count))
    return false;
  if (count == 0)
    return true;
  const std::int64_t end = position + static_cast<std::int64_t>(count);
  if (position >= window_start_ && end <= window_start_ + static_cast<std::int64_t>(window_length_)) {
    std::memcpy(out, window_.data() + (position - window_start_), count);
    return true;
  }
  if (count >= window_size / 2)
    return pread_all(fd_, static_cast<char*>(out), count, position);
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(window_size), size_ - position));
  window_.resize(window_size);
  window_length_ = 0;
  if (!pread_all(fd_, window_.data(), length, position))
    return false;
  window_start_ = position;
  window_length_ = length;
  std::memcpy(out, window_.data(), count);
  return true;
}

}  // namespace Shape_file
}  // namespace Data_sources
}  // namespace Wexo_ostrel
