// Level-2 dictionaries read back from items the test-data writer made: the
// worked example, random keys against a dictionary of tuples with wildcard
// expansion, the absence cache and its sizes.
#include "engine/index/level2_dictionary.h"

#include "geocoding/geocode_exceptions.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using index_test::data_path;

// Reads the whole file into memory and hands back a new bit stream over it. Reading moves a
// stream's position, so each dictionary or field read below asks for its own.
std::shared_ptr<Bit_stream> stream_of(const std::string& name)
{
  return std::make_shared<Bit_stream>(
      std::make_shared<index_test::Memory_stream>(index_test::read_file(data_path(name))));
}

// A dictionary file stores indexes into this map rather than the field numbers themselves: indexes
// 1 and 0, as in the worked example, come out as fields 51 and 50.
const std::vector<std::uint32_t> field_map = {50, 51, 52};
constexpr std::uint32_t any = any_component;

TEST(Level2_dictionary, the_worked_example)
{
  // The absence cache may only change speed, so the same expectations run with it off and on.
  for (bool cache : {false, true}) {
    SCOPED_TRACE(cache);
    Dictionary_l2_impl d;
    d.initialize(stream_of("l2_example.l2d"), field_map, cache);
    EXPECT_EQ(10u, d.num_keys());
    ASSERT_EQ(2u, d.num_fields());
    EXPECT_EQ(51u, d.get_field(0));
    EXPECT_EQ(50u, d.get_field(1));
    // An index past the last field yields 0 instead of failing.
    EXPECT_EQ(0u, d.get_field(2));
    // The lookup of a single id does not expand wildcards: (any, 4) is not found although (0, 4)
    // holds id 7.
    const struct {
      std::uint32_t a, b;
      bool found;
      std::uint32_t id;
    } cases[] = {{0, 8, true, 8},  {0, 4, true, 7},  {1, 6, true, 0},   {0, 5, false, 0},
                 {2, 4, false, 0}, {3, 4, false, 0}, {any, 4, false, 0}};
    for (const auto& c : cases) {
      const std::uint32_t key[] = {c.a, c.b};
      // The marker value shows that a failed lookup leaves the caller's id untouched; a default of
      // 0 would look like the real id of (1, 6).
      std::uint32_t id = 12345;
      EXPECT_EQ(c.found, d.find(key, &id)) << c.a << "," << c.b;
      EXPECT_EQ(c.found ? c.id : 12345u, id);
    }
    // The vector lookup does expand wildcards and returns ids in key order, not sorted by id: (0,
    // 4), (0, 8) and (1, 6) give 7, 8, 0.
    const struct {
      std::uint32_t a, b;
      std::vector<std::uint32_t> ids;
    } partial[] = {
        {any, any, {7, 8, 0}}, {0, any, {7, 8}}, {any, 6, {0}}, {2, any, {}}, {3, any, {}}};
    for (const auto& c : partial) {
      const std::uint32_t key[] = {c.a, c.b};
      std::vector<std::uint32_t> ids;
      EXPECT_EQ(!c.ids.empty(), d.find(key, ids));
      EXPECT_EQ(c.ids, ids);
    }
    // Ids already in the vector stay and count as found.
    const std::uint32_t absent[] = {0, 5};
    std::vector<std::uint32_t> ids = {99};
    EXPECT_TRUE(d.find(absent, ids));
    EXPECT_EQ(std::vector<std::uint32_t>{99}, ids);
  }
}

// A dictionary with a single component answers every lookup here with not found, the wildcard
// included.
TEST(Level2_dictionary, one_component_finds_nothing)
{
  Dictionary_l2_impl d;
  d.initialize(stream_of("l2_one_component.l2d"), field_map, true);
  const std::uint32_t key[] = {0};
  std::uint32_t id = 0;
  std::vector<std::uint32_t> ids;
  EXPECT_FALSE(d.find(key, &id));
  EXPECT_FALSE(d.find(key, ids));
  const std::uint32_t all[] = {any};
  EXPECT_FALSE(d.find(all, ids));
}

TEST(Level2_dictionary, random_keys_agree_with_a_dictionary_of_tuples)
{
  Dictionary_l2_impl d;
  d.initialize(stream_of("l2_random.l2d"), field_map, true);
  EXPECT_EQ((std::vector<std::uint32_t>{52, 51, 50}),
            (std::vector<std::uint32_t>{d.get_field(0), d.get_field(1), d.get_field(2)}));
  // Each line holds three key components, a bar and the expected ids; nothing after the bar means
  // the key is absent.
  std::ifstream in(data_path("l2_random_queries.txt"));
  std::string line;
  int queries = 0;
  for (int round = 0; round < 2; ++round) {
    // Reading to the end leaves the fail bit set, and seekg does nothing while it is set, so clear
    // must come first or the second round would read no lines.
    in.clear();
    in.seekg(0);
    while (std::getline(in, line)) {
      const auto bar = line.find('|');
      std::istringstream q(line.substr(0, bar)), e(line.substr(bar + 1));
      std::uint32_t key[3];
      q >> key[0] >> key[1] >> key[2];
      std::vector<std::uint32_t> want;
      for (std::uint32_t v; e >> v;)
        want.push_back(v);
      std::vector<std::uint32_t> ids;
      // The second round meets the absence cache.
      ASSERT_EQ(!want.empty(), d.find(key, ids)) << line;
      ASSERT_EQ(want, ids) << line;
      // Only keys without a wildcard can go through the single-id lookup, which must give the
      // first of the listed ids.
      if (key[0] != any && key[1] != any && key[2] != any) {
        std::uint32_t id = 0;
        ASSERT_EQ(!want.empty(), d.find(key, &id)) << line;
        if (!want.empty()) {
          EXPECT_EQ(want[0], id);
        }
      }
      ++queries;
    }
  }
  // Two rounds of 1000 lines. Without this count a query file that failed to open would let the
  // test pass with nothing compared.
  EXPECT_EQ(2000, queries);
}

TEST(Level2_dictionary, absence_cache_sizes_and_slots)
{
  // A request is rounded up to the next available size, so 12504 gives 25013. Zero gets the
  // smallest size, and 4000000 is held to 3000017.
  const struct {
    std::uint32_t n, size;
  } sizes[] = {{12503, 12503}, {12504, 25013}, {0, 12503}, {4000000, 3000017}, {2500009, 2500009}};
  for (const auto& s : sizes)
    EXPECT_EQ(s.size, Sparse_array::cache_size_for(s.n)) << s.n;

  Dictionary_l2_impl cached;
  cached.initialize(stream_of("l2_example.l2d"), field_map, true);
  EXPECT_EQ(12503u, cached.sparse_array().cache_size());
  Dictionary_l2_impl plain;
  plain.initialize(stream_of("l2_example.l2d"), field_map, false);
  // With the cache off a single slot remains.
  EXPECT_EQ(1u, plain.sparse_array().cache_size());
  EXPECT_LT(plain.mc_get_unajustable_mem() + 12503u * 4, cached.mc_get_unajustable_mem());

  // The slot of a key is the product of its components (0 counting as 1):
  // the absent (1, 4) and the present (0, 4) share slot 4.
  std::vector<std::uint32_t> ids;
  const std::uint32_t absent[] = {1, 4};
  const std::uint32_t present[] = {0, 4};
  EXPECT_FALSE(cached.find(absent, ids));
  EXPECT_FALSE(cached.find(absent, ids)); // from the cache
  EXPECT_TRUE(cached.find(present, ids));
  EXPECT_EQ(std::vector<std::uint32_t>{7}, ids);
  // Ids already present count as found, so the 7 left from the previous lookup would turn the next
  // expected miss into a hit.
  ids.clear();
  EXPECT_FALSE(cached.find(absent, ids)); // searched again: the slot was last found
  EXPECT_TRUE(cached.find(present, ids));
  EXPECT_EQ(std::vector<std::uint32_t>{7}, ids);
}

// The file opens and an exact key is found along one path. Expanding twelve wildcards would
// revisit shared nodes once for each parent, multiplying the work at every level, so that lookup
// must throw.
TEST(Level2_dictionary, nodes_shared_by_many_parents_are_a_malformed_file)
{
  Dictionary_l2_impl d;
  d.initialize(stream_of("l2_shared_nodes.l2d"), field_map, false);
  std::uint32_t key[12] = {};
  key[11] = 7;
  // Starting from 99 proves that the 0 was written by the lookup.
  std::uint32_t id = 99;
  EXPECT_TRUE(d.find(key, &id));
  EXPECT_EQ(0u, id);
  std::fill(key, key + 12, any);
  std::vector<std::uint32_t> ids;
  EXPECT_THROW(d.find(key, ids), Unsupported_file_format_exception);
}

TEST(Level2_dictionary, a_field_index_outside_the_map_is_a_malformed_file)
{
  Dictionary_l2_impl d;
  // The map has one entry, so only index 0 is valid; the 7 is a field number, not an index. The
  // example's first stored index is 1 and must be refused rather than read past the end.
  EXPECT_THROW(d.initialize(stream_of("l2_example.l2d"), {7}, false),
               Unsupported_file_format_exception);
  std::vector<std::uint32_t> fields;
  auto stream = stream_of("l2_example.l2d");
  EXPECT_THROW(Dictionary_l2_impl::get_fields(*stream, {7}, fields),
               Unsupported_file_format_exception);
  // The failed call may already have consumed part of the stream, so the successful read starts on
  // a new one.
  stream = stream_of("l2_example.l2d");
  Dictionary_l2_impl::get_fields(*stream, field_map, fields);
  EXPECT_EQ((std::vector<std::uint32_t>{51, 50}), fields);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
