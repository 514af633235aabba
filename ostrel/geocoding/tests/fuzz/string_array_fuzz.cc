// Fuzz target: bytes decoded as a string array, raw or compressed.
#include "storage/array_deserializer.h"
#include "storage/bit_stream.h"

#include "../index_test_support.h"

#include <stdexcept>

using namespace Wexo_ostrel::Geocoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Bit_stream bits(
      std::make_shared<index_test::Memory_stream>(std::vector<unsigned char>(data, data + size)));
  try {
    std::unique_ptr<std::uint16_t[]> strings;
    std::uint32_t bytes = 0;
    std::uint32_t count = deserialize_string_array(bits, strings, &bytes);
    // Every position must point at a terminated string inside the buffer.
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t unit = strings[i];
      while (unit < bytes / 2 && strings[unit] != 0)
        ++unit;
      if (unit >= bytes / 2)
        __builtin_trap();
    }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
