// Fuzz target: bytes opened as compressed storages of numbers and of
// strings (after 4 bytes, as the committed storages start), then read at
// many elements under a small cache.
#include "engine/index/compressed_storage.h"
#include "geocoding/geocode_exceptions.h"

#include "../index_test_support.h"

#include <stdexcept>

using namespace Wexo_ostrel::Geocoding;

namespace {

template <typename Storage>
void read_all(const std::vector<unsigned char>& bytes)
{
  auto bits = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes));
  Storage storage;
  try {
    storage.initialize(bits, 4, 2);
    for (std::uint32_t i = 0; i < storage.size() && i < 100000; i += 1 + i / 64)
      storage.at(i);
  } catch (const std::invalid_argument&) {
  } catch (const Unsupported_file_format_exception&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  read_all<Compressed_storage_uint32>(bytes);
  read_all<Compressed_storage_uint64>(bytes);
  read_all<Compressed_storage_string>(bytes);
  return 0;
}
