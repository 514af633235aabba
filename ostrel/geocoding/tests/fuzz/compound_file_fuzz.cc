// Fuzz target: bytes opened as a compound index file, then everything it
// lists read, storages included.
#include "geocoding/geocode_exceptions.h"
#include "storage/stream_factory.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace Wexo_ostrel::Geocoding;

namespace {

void read_everything(Stream_factory& storage, int depth)
{
  std::string name;
  bool is_storage = false;
  unsigned char buffer[4096];
  int listed = 0;
  for (bool more = storage.get_first(&is_storage, nullptr, &name); more && listed < 1000;
       more = storage.get_next(&is_storage, nullptr, &name), ++listed) {
    if (auto stream = storage.open_file(name))
      while (stream->read(buffer, sizeof buffer) > 0) {
      }
    if (is_storage && depth < 3)
      if (auto inner = storage.open_storage(name))
        read_everything(*inner, depth + 1);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char path[] = "/tmp/compound_fuzz_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  try {
    auto storage = Stream_factory::open_stream_factory(path);
    read_everything(*storage, 0);
  } catch (const Unsupported_file_format_exception&) {
  }
  unlink(path);
  return 0;
}
