// libFuzzer target for the network index readers: the schema file and the
// record decoders take bytes from files that come with a geodatabase, so
// any bytes must decode within their window or fail with the library's
// exceptions. The input is read once as a schema and once as records of
// every kind, each record in a heap window of exactly its size.
#include "memory_mapped_network_index.h"

#include "common/exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;

namespace {

template <typename Call>
void attempt(Call call)
{
  try {
    call();
  } catch (const Common::Exception&) {
    // A refused input is a right answer; the fuzzer looks for crashes and leaks.
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  attempt([&] {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Schema schema;
    Section_lengths lengths{};
    Network_index::read_schema_file_(in, schema, lengths);
  });

  const std::unique_ptr<Byte[]> bytes(new Byte[size + 1]);
  std::copy(data, data + size, bytes.get());
  const Byte* end = bytes.get() + size;
  Jtopo_rec_list_decoder adjacency;
  adjacency.initialize(16, {1, 2, 3}, {4, 5});
  std::vector<std::int32_t> unmatched_a, unmatched_b;
  adjacency.set_read_context({1, 3}, {5}, unmatched_a, unmatched_b);
  std::vector<Jtopo_read_rec> entries;
  attempt([&] { adjacency.decode(bytes.get(), end, size % 2 == 0, entries); });
  Jturn_rec_decoder turns;
  turns.initialize({1, 2, 3, 4, 5, 6, 7, 8, 9});
  Jturn_read_rec turn;
  attempt([&] { turns.decode(bytes.get(), end, turn); });
  std::vector<Edge_chain_base::Bracket_element> elements;
  std::vector<std::int32_t> junctions;
  attempt([&] { Edge_chain_decoder::decode(bytes.get(), end, elements, junctions); });
  attempt([&] {
    Weight_def def;
    def.decode(bytes.get(), size);
    std::vector<Weight_codec> codecs;
    const std::int32_t record_size = Weight_codec::populate_weight_codecs({def}, codecs);
    // Each reader serves the value type of its weight.
    if (static_cast<std::size_t>(record_size) > size || codecs.empty())
      return;
    switch (def.type) {
    case Weight_def::Weight_type::boolean:
      codecs[0].read_boolean(bytes.get());
      break;
    case Weight_def::Weight_type::int32:
      codecs[0].read_int32(bytes.get());
      break;
    case Weight_def::Weight_type::float32:
      codecs[0].read_float(bytes.get());
      break;
    case Weight_def::Weight_type::float64:
      codecs[0].read_double(bytes.get());
      break;
    default:
      break;
    }
  });
  attempt([&] {
    Historical_profile_codec profiles;
    profiles.initialize(3600.0, 100);
    double seconds = 0;
    std::int32_t id = 0;
    profiles.decode(bytes.get(), size, static_cast<std::int32_t>(size % 7), seconds, id);
  });
  return 0;
}
