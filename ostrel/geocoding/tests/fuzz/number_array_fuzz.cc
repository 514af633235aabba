// Fuzz target: bytes decoded as a 32-bit and as a 64-bit number array.
#include "storage/array_deserializer.h"
#include "storage/bit_stream.h"

#include "../index_test_support.h"

#include <stdexcept>

using namespace Wexo_ostrel::Geocoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  // Each pass opens a new stream over the same bytes, so the 64-bit decode starts at the beginning
  // even when the 32-bit decode threw partway. Only std::invalid_argument counts as a refusal;
  // another exception type escapes and ends the run.
  for (int wide = 0; wide < 2; ++wide) {
    Bit_stream bits(std::make_shared<index_test::Memory_stream>(bytes));
    try {
      if (wide) {
        std::unique_ptr<std::uint64_t[]> values;
        deserialize_array<std::uint64_t>(bits, values);
      } else {
        std::unique_ptr<std::uint32_t[]> values;
        deserialize_array<std::uint32_t>(bits, values);
      }
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
