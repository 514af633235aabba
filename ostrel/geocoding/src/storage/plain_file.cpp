// Plain_file over std::ifstream in binary mode.
#include "storage/plain_file.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geocoding {

void Plain_file::initialize(const std::string& path)
{
  file_.close();
  file_.clear();
  file_.open(path, std::ios::in | std::ios::binary);
  if (!file_.is_open())
    throw Common::File_not_found_exception("", Common::component_geocoding);
  file_.seekg(0, std::ios::end);
  size_ = static_cast<long long>(file_.tellg());
  file_.seekg(0, std::ios::beg);
  at_end_ = false;
}

int Plain_file::read(void* buffer, unsigned int count)
{
  if (!file_.is_open() || at_end_ || count == 0)
    return 0;
  file_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
  auto got = static_cast<int>(file_.gcount());
  if (got < static_cast<int>(count)) {
    // Cut short by the end: the stream stays usable and keeps a position
    // (the end), and is_eof says where it is.
    file_.clear();
    file_.seekg(0, std::ios::end);
    at_end_ = true;
  }
  return got;
}

void Plain_file::set_position(long long position)
{
  if (!file_.is_open())
    return;
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(position), std::ios::beg);
  at_end_ = false;
}

long long Plain_file::get_position()
{
  if (!file_.is_open())
    return -1;
  return static_cast<long long>(file_.tellg());
}

void Plain_file::close()
{
  file_.close();
  size_ = -1;
}

bool Plain_file::is_open()
{
  return file_.is_open();
}

bool Plain_file::is_eof()
{
  return !file_.is_open() || at_end_;
}

long long Plain_file::size()
{
  return file_.is_open() ? size_ : -1;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
