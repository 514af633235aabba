// Fuzz target: bytes opened as a level-2 dictionary (with its absence
// cache), looked up with complete and partial keys.
#include "engine/index/level2_dictionary.h"

#include "../index_test_support.h"

#include <exception>

using namespace Wexo_ostrel::Geocoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  auto bits = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes));
  try {
    Dictionary_l2_impl d;
    d.initialize(bits, {0, 1, 2}, size % 2 == 0);
    std::vector<std::uint32_t> key(d.sparse_array().component_count() + 1, 0);
    std::uint32_t id = 0;
    for (std::uint32_t round = 0; round < 4; ++round) {
      for (std::size_t k = 0; k < key.size(); ++k)
        key[k] = round == 3 ? any_component : (round * 7 + static_cast<std::uint32_t>(k) * 3) % 11;
      d.find(key.data(), &id);
      std::vector<std::uint32_t> ids;
      d.find(key.data(), ids);
      d.find(key.data(), ids);
    }
  } catch (const std::exception&) {
    // Refusing a damaged item is the expected outcome.
  }
  return 0;
}
