// File_stream over C stdio: the engine reads tile bundles, caches and
// indexes through the Stream interface, and stdio gives buffered 64-bit
// seeks on every target.
#include "common/file_stream.h"
#include "common/positioned_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Wexo_ostrel {
namespace Common {

// Gives positioned reads and writes on one file, plus a few helpers for paths. The file is opened
// through stdio, but reading and writing work on its descriptor at the offset kept in position_,
// which the seeks set and each transfer moves on. length_ is measured once on opening and then
// grows only with writes past the end. If no file was opened, the calls answer -1 or 0 instead of
// throwing.
const char* const File_stream::native_separator = "/";
const char* const File_stream::alt_separator = "\\";

File_stream::File_stream(const std::string& path, int mode)
{
  const char* c_mode = nullptr;
  switch (mode) {
  case mode_read:
    c_mode = "rb";
    break;
  case mode_read_write:
    c_mode = "r+b";
    break;
  // Creating empties a file that already exists, while mode_read_write needs the file to be there.
  case mode_create:
    c_mode = "w+b";
    break;
  default:
    return;
  }
  file_ = std::fopen(path.c_str(), c_mode);
  if (file_ == nullptr)
    return;
  writable_ = mode != mode_read;
  // Fully buffered; the buffer may only be set before the stream is used.
  std::setvbuf(file_, nullptr, _IOFBF, 8192);
  const off_t end = ::lseek(fileno(file_), 0, SEEK_END);
  // A descriptor that cannot seek counts as length 0.
  length_ = end < 0 ? 0 : static_cast<std::int64_t>(end);
  ::lseek(fileno(file_), 0, SEEK_SET);
  position_ = 0;
}

File_stream::~File_stream()
{
  if (file_ != nullptr)
    std::fclose(file_);
}

void File_stream::flush()
{
  if (file_ != nullptr)
    std::fflush(file_);
}

std::int64_t File_stream::seek(std::int64_t offset, Seek_origin origin)
{
  if (file_ == nullptr || offset == -1)
    return -1;
  std::int64_t target = position_;
  switch (origin) {
  case seek_begin:
    target = offset;
    break;
  case seek_current:
    target = position_ + offset;
    break;
  case seek_end:
    // The offset counts backwards from the end: with length 100, an offset of 10 leads to 90.
    target = length_ - offset;
    break;
  default:
    break;
  }
  if (::lseek(fileno(file_), static_cast<off_t>(target), SEEK_SET) < 0) {
    // After a failed seek the position is -1, and reads and writes return 0 until a later seek
    // succeeds.
    position_ = -1;
    return -1;
  }
  position_ = target;
  return position_;
}

std::int64_t File_stream::position() const
{
  return file_ != nullptr ? position_ : -1;
}

std::int64_t File_stream::length() const
{
  return file_ != nullptr ? length_ : -1;
}

int File_stream::read_data(void* buffer, int count)
{
  if (file_ == nullptr || count <= 0 || position_ < 0)
    return 0;
  const int total =
      static_cast<int>(read_at(fileno(file_), buffer, static_cast<std::size_t>(count), position_));
  position_ += total;
  ::lseek(fileno(file_), static_cast<off_t>(position_), SEEK_SET);
  return total;
}

int File_stream::write_data(const void* data, int count)
{
  if (file_ == nullptr || !writable_ || count <= 0 || position_ < 0)
    return 0;
  const auto* in = static_cast<const char*>(data);
  int total = 0;
  while (total < count) {
    const ssize_t n = ::pwrite(fileno(file_), in + total, static_cast<size_t>(count - total),
                               static_cast<off_t>(position_ + total));
    // A signal may interrupt the call before any byte is written, so the same part is tried again.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return 0;
    total += static_cast<int>(n);
  }
  position_ += total;
  ::lseek(fileno(file_), static_cast<off_t>(position_), SEEK_SET);
  // Writing 20 bytes at 90 in a file of 100 makes the length 110; writing inside the file leaves
  // it alone.
  if (position_ > length_)
    length_ = position_;
  // A success flag, not the number of bytes.
  return 1;
}

namespace {

bool is_separator(char c)
{
  return c == '/' || c == '\\';
}

} // namespace

std::string File_stream::combine_path(const std::string& directory, const std::string& name)
{
  if (directory.empty())
    return name;
  if (name.empty())
    return directory;
  const bool directory_ends = is_separator(directory.back());
  const bool name_starts = is_separator(name.front());
  if (!directory_ends && !name_starts)
    return directory + native_separator + name;
  // One of the two separators is dropped: "a/" and "/b" give "a/b".
  if (directory_ends && name_starts)
    return directory + name.substr(1);
  return directory + name;
}

bool File_stream::file_exists(const std::string& path)
{
  if (path.empty())
    return false;
  // Existing here means that the file can be opened for reading.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  std::fclose(file);
  return true;
}

bool File_stream::file_delete(const std::string& path)
{
  return !path.empty() && std::remove(path.c_str()) == 0;
}

} // namespace Common
} // namespace Wexo_ostrel
