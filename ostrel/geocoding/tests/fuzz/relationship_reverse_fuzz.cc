// Fuzz target: bytes opened as a reverse relationship (field list, record
// count, compression types and storage positions, then the storages), the
// first records read through every overload.
#include "engine/index/relationship_reverse.h"

#include "../index_test_support.h"

#include <exception>

using namespace Wexo_ostrel::Geocoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  auto bits = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes));
  try {
    Relationship_reverse_impl r;
    r.initialize(bits, {0, 1, 2, 3});
    r.mc_set_adjustable_mem_limit(static_cast<std::uint32_t>(size));
    for (std::uint32_t record = 0; record < r.num_records() && record < 500; ++record) {
      for (std::uint32_t field = 0; field <= r.num_fields() && field < 8; ++field) {
        std::uint32_t narrow = 0;
        std::uint64_t wide = 0;
        std::wstring text;
        r.get_value(record, field, &narrow);
        r.get_value(record, field, &wide);
        r.get_value(record, field, &text);
      }
    }
  } catch (const std::exception&) {
    // Refusing a damaged item is the expected outcome.
  }
  return 0;
}
