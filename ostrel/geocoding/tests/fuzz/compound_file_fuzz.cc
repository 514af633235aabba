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

// Storages list root items by id, so a small file can list itself at
// every level: the walk stops after reading this many bytes in all, which
// keeps each input's work proportional to its size.
long long budget = 0;

void read_everything(Stream_factory& storage, int depth)
{
  std::string name;
  bool is_storage = false;
  unsigned char buffer[4096];
  int listed = 0;
  for (bool more = storage.get_first(&is_storage, nullptr, &name); more && listed < 1000;
       more = storage.get_next(&is_storage, nullptr, &name), ++listed) {
    if (budget <= 0)
      return;
    if (auto stream = storage.open_file(name))
      for (int n; budget > 0 && (n = stream->read(buffer, sizeof buffer)) > 0;)
        budget -= n;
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
  budget = 64 * static_cast<long long>(size) + (1 << 20);
  try {
    auto storage = Stream_factory::open_stream_factory(path);
    read_everything(*storage, 0);
  } catch (const Unsupported_file_format_exception&) {
  }
  unlink(path);
  return 0;
}
