// Plain_file over a POSIX file descriptor. Every read names its position
// (pread): the index readers jump between segments of the file for almost
// every read, so a buffered stream would pay a seek, a read of its whole
// buffer and a copy each time for a few kilobytes it then throws away.
#include "storage/plain_file.h"

#include "common/exception.h"
#include "common/positioned_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Wexo_ostrel {
namespace Geocoding {

Plain_file::~Plain_file()
{
  close();
}

void Plain_file::initialize(const std::string& path)
{
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw Common::File_not_found_exception("", Common::component_geocoding);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    throw Common::File_not_found_exception("", Common::component_geocoding);
  }
  fd_ = fd;
  size_ = static_cast<long long>(info.st_size);
  position_ = 0;
  at_end_ = false;
}

int Plain_file::read(void* buffer, unsigned int count)
{
  if (fd_ < 0 || at_end_ || count == 0)
    return 0;
  const auto got = static_cast<unsigned int>(Common::read_at(fd_, buffer, count, position_));
  position_ += got;
  if (got < count) {
    // Cut short by the end: the file stays usable and keeps a position
    // (the end), and is_eof says where it is.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    position_ = end >= 0 ? static_cast<long long>(end) : position_;
    at_end_ = true;
  }
  return static_cast<int>(got);
}

void Plain_file::set_position(long long position)
{
  if (fd_ < 0)
    return;
  // A position before the start is refused like a failed seek: the next
  // read finds nothing and leaves the file at its end.
  position_ = position;
  at_end_ = false;
}

long long Plain_file::get_position()
{
  if (fd_ < 0 || position_ < 0)
    return -1;
  return position_;
}

void Plain_file::close()
{
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  size_ = -1;
  position_ = 0;
}

bool Plain_file::is_open()
{
  return fd_ >= 0;
}

bool Plain_file::is_eof()
{
  return fd_ < 0 || at_end_;
}

long long Plain_file::size()
{
  return fd_ >= 0 ? size_ : -1;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
