// Fuzz target: bytes opened as a relationship (field indexes, then the link
// array as a compressed storage), every id's links drained and counted.
#include "engine/index/relationship.h"

#include "../index_test_support.h"

#include <exception>

using namespace Wexo_ostrel::Geocoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  auto bits = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes));
  try {
    Relationship_impl r;
    r.initialize(bits, {0, 1, 2, 3});
    for (std::uint32_t id = 0; id < r.num_ids() && id < 2000; ++id) {
      auto links = r.get_links(id);
      Search_result_item item;
      for (int n = 0; n < 100000 && links->next(&item); ++n) {
      }
      links->clone()->has_results();
    }
  } catch (const std::exception&) {
    // Refusing a damaged item is the expected outcome.
  }
  return 0;
}
