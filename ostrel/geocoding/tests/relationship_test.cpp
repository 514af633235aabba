// Relationships and reverse relationships read back from items the
// test-data writer made, and the damaged items they must refuse or survive.
#include "engine/index/relationship.h"
#include "engine/index/relationship_reverse.h"

#include "geocoding/geocode_exceptions.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using index_test::data_path;
using index_test::Memory_stream;
using index_test::read_file;

// Takes the bytes by value, so the stream owns its copy and a test may build an item in a local
// vector.
std::shared_ptr<Bit_stream> stream_of(std::vector<unsigned char> bytes)
{
  return std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(std::move(bytes)));
}

std::shared_ptr<Bit_stream> stream_of(const std::string& name)
{
  return stream_of(read_file(data_path(name)));
}

// Items store positions in this map rather than the numbers themselves. links.rel reads back as
// 42, 40, so it holds positions 2 and 0; a map with fewer than three entries cannot serve it.
const std::vector<std::uint32_t> field_map = {40, 41, 42};

// Reads from wherever the browser stands, not from its start, so a partly read browser yields only
// its remaining ids. One item is reused throughout: links must leave exact and score at their
// defaults.
std::vector<std::uint32_t> ids_of(Search_results& browser)
{
  std::vector<std::uint32_t> ids;
  Search_result_item item;
  while (browser.next(&item)) {
    EXPECT_FALSE(item.exact);
    EXPECT_EQ(0.0, item.score);
    ids.push_back(item.id);
  }
  // The end has to be stable: asking again must not restart the list or run past it.
  EXPECT_FALSE(browser.next(&item));
  return ids;
}

// Appends the lowest byte first, whatever the host's byte order: 0x40000000 becomes 00 00 00 40.
void put_uint32(std::vector<unsigned char>& bytes, std::uint32_t v)
{
  for (int k = 0; k < 4; ++k)
    bytes.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

TEST(Relationship, lists_read_back_in_all_three_entry_forms)
{
  Relationship_impl r;
  r.initialize(stream_of("links.rel"), field_map);
  EXPECT_EQ(2u, r.num_fields());
  EXPECT_EQ(42u, r.get_field(0));
  EXPECT_EQ(40u, r.get_field(1));
  // Line n lists the ids linked to id n, and an empty line means an id without links.
  std::ifstream expected(data_path("links_expected.txt"));
  std::string line;
  std::uint32_t id = 0;
  for (; std::getline(expected, line); ++id) {
    std::istringstream in(line);
    std::vector<std::uint32_t> want;
    for (std::uint32_t v; in >> v;)
      want.push_back(v);
    // The browser is held in a variable because ids_of() takes a reference.
    auto links = r.get_links(id);
    ASSERT_EQ(want, ids_of(*links)) << "id " << id;
  }
  // After the loop id equals the number of lines read. Together with the next check this also
  // fails when the expectation file is absent, since the loop would then have compared nothing.
  EXPECT_EQ(id, r.num_ids());
  ASSERT_GT(id, 400u);
  // The writer's example list.
  auto links = r.get_links(0);
  // A single id, the run 100 to 102 and two more ids: the later tests step through this same list.
  EXPECT_EQ((std::vector<std::uint32_t>{7, 100, 101, 102, 16, 17}), ids_of(*links));
}

TEST(Relationship, has_results_counts_once_and_leaves_a_run_in_progress_alone)
{
  Relationship_impl r;
  r.initialize(stream_of("links.rel"), field_map);
  auto links = r.get_links(0);
  Search_result_item item;
  ASSERT_TRUE(links->next(&item));
  ASSERT_TRUE(links->next(&item));
  EXPECT_EQ(100u, item.id);
  // Counting passes over the run that next() is in.
  EXPECT_TRUE(links->has_results());
  // The second call answers false although 101, 102, 16 and 17 are still to come. So has_results()
  // cannot serve as a loop condition here; only next() tells whether ids remain.
  EXPECT_FALSE(links->has_results());
  ASSERT_TRUE(links->next(&item));
  EXPECT_EQ(101u, item.id);

  // A clone starts over; its origin keeps its place.
  auto copy = links->clone();
  EXPECT_EQ((std::vector<std::uint32_t>{7, 100, 101, 102, 16, 17}), ids_of(*copy));
  // 7, 100 and 101 were taken before, so exactly three ids are left; draining the clone must not
  // have moved this cursor.
  EXPECT_EQ((std::vector<std::uint32_t>{102, 16, 17}), ids_of(*links));
  links->reset();
  // reset() also renews the answer that the first has_results() call used up.
  EXPECT_TRUE(links->has_results());

  auto empty = r.get_links(1);
  EXPECT_FALSE(empty->has_results());
  EXPECT_TRUE(ids_of(*empty).empty());
}

TEST(Relationship, ids_and_fields_outside_the_relationship)
{
  Relationship_impl r;
  r.initialize(stream_of("links.rel"), field_map);
  // num_ids() is the first id past the end. An unknown id gives an empty browser, not a null
  // pointer or an exception.
  auto none = r.get_links(r.num_ids());
  EXPECT_FALSE(none->has_results());
  EXPECT_TRUE(ids_of(*none).empty());
  // For the largest id, id + 1 wraps to 0, so a bounds check written that way would let it
  // through.
  EXPECT_TRUE(ids_of(*r.get_links(0xFFFFFFFFu)).empty());
  try {
    r.get_field(2);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("Field position is out of range", e.what());
  }

  // Without fields the link array starts at byte 8.
  Relationship_impl bare;
  bare.initialize(stream_of("links_no_fields.rel"), field_map);
  EXPECT_EQ(0u, bare.num_fields());
  EXPECT_EQ(2u, bare.num_ids());
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2}), ids_of(*bare.get_links(0)));
}

TEST(Relationship, a_field_index_outside_the_field_map_is_a_malformed_file)
{
  Relationship_impl r;
  // Two entries allow positions 0 and 1, but the item's first field is at position 2. The check is
  // on the map's size, not on the values in it.
  EXPECT_THROW(r.initialize(stream_of("links.rel"), {7, 8}), Unsupported_file_format_exception);
  std::vector<std::uint32_t> fields;
  auto stream = stream_of("links.rel");
  EXPECT_THROW(Relationship_impl::get_fields(*stream, {1}, fields),
               Unsupported_file_format_exception);
  // A field count the item cannot hold.
  std::vector<unsigned char> bytes;
  put_uint32(bytes, 0);
  // Multiplied by four this count is 0 in 32-bit arithmetic, so a size check done in that width
  // would accept an item of just eight bytes.
  put_uint32(bytes, 0x40000000);
  EXPECT_THROW(r.initialize(stream_of(bytes), field_map), Unsupported_file_format_exception);
}

// Both calls stand inside the expectation, so either may report the damage. The browser is never
// advanced, which means the error must come before the first next().
TEST(Relationship, damaged_link_lists_are_refused_not_walked)
{
  for (const char* name : {"links_run_count0.rel", "links_run_cut.rel", "links_position_past.rel",
                           "links_count_past.rel", "links_ids_past.rel"}) {
    SCOPED_TRACE(name);
    Relationship_impl r;
    EXPECT_THROW(
        {
          r.initialize(stream_of(name), field_map);
          r.get_links(0);
        },
        Unsupported_file_format_exception);
  }
}

// Field 0 holds 32-bit numbers, field 1 64-bit numbers and field 2 text. Numbers can also be read
// as decimal text, but a number overload refuses a field of another kind.
TEST(Relationship_reverse, values_read_back_through_every_overload)
{
  Relationship_reverse_impl r;
  r.initialize(stream_of("records.rev"), field_map);
  ASSERT_EQ(3u, r.num_fields());
  EXPECT_EQ(120u, r.num_records());
  EXPECT_EQ(41u, r.get_field(0));
  EXPECT_EQ(40u, r.get_field(1));
  EXPECT_EQ(42u, r.get_field(2));
  const auto narrow = index_test::pattern_values(21, 120, 32);
  const auto wide = index_test::pattern_values(22, 120, 64);
  for (std::uint32_t record = 0; record < 120; ++record) {
    SCOPED_TRACE(record);
    // The presets show whether a refused read touched its output: 7 and "old" must survive a false
    // answer.
    std::uint32_t v32 = 7;
    std::uint64_t v64 = 7;
    std::wstring text = L"old";
    ASSERT_TRUE(r.get_value(record, 0, &v32));
    EXPECT_EQ(narrow[record], v32);
    // A 32-bit value is not widened for the caller; the 64-bit overload answers false.
    EXPECT_FALSE(r.get_value(record, 0, &v64));
    EXPECT_EQ(7u, v64);
    ASSERT_TRUE(r.get_value(record, 0, &text));
    EXPECT_EQ(std::to_wstring(narrow[record]), text);

    ASSERT_TRUE(r.get_value(record, 1, &v64));
    EXPECT_EQ(wide[record], v64);
    ASSERT_TRUE(r.get_value(record, 1, &text));
    EXPECT_EQ(std::to_wstring(wide[record]), text);

    // Set again because the successful read of field 0 replaced the 7.
    v32 = 7;
    EXPECT_FALSE(r.get_value(record, 2, &v32));
    EXPECT_EQ(7u, v32);
    ASSERT_TRUE(r.get_value(record, 2, &text));
    EXPECT_EQ(L"R" + std::to_wstring(record), text);
  }
}

// These are 2^32 - 1 and 2^64 - 1, of 10 and 20 digits. The short results "0" and "10" go into a
// longer old string, so leftover or appended characters would show.
TEST(Relationship_reverse, the_largest_numbers_as_text)
{
  Relationship_reverse_impl r;
  r.initialize(stream_of("records_largest.rev"), field_map);
  const struct {
    std::uint32_t record, field;
    const wchar_t* text;
  } cases[] = {{0, 0, L"4294967295"}, {1, 0, L"0"}, {0, 1, L"18446744073709551615"}, {1, 1, L"10"}};
  for (const auto& c : cases) {
    std::wstring text = L"old text";
    ASSERT_TRUE(r.get_value(c.record, c.field, &text));
    EXPECT_EQ(c.text, text);
  }
}

TEST(Relationship_reverse, fields_and_records_outside_the_item_answer_false)
{
  Relationship_reverse_impl r;
  r.initialize(stream_of("records.rev"), field_map);
  std::uint32_t v32 = 7;
  std::wstring text = L"old";
  // Records run from 0 to 119 and fields from 0 to 2, so 120 and 3 are the first positions
  // outside.
  EXPECT_FALSE(r.get_value(120, 0, &v32));
  EXPECT_FALSE(r.get_value(0, 3, &v32));
  EXPECT_FALSE(r.get_value(0xFFFFFFFFu, 2, &text));
  EXPECT_FALSE(r.get_value(0, 0xFFFFFFFFu, &text));
  EXPECT_EQ(7u, v32);
  EXPECT_EQ(L"old", text);
  try {
    r.get_field(3);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("field index is out of range", e.what());
  }
}

TEST(Relationship_reverse, memory_limit_is_shared_evenly)
{
  Relationship_reverse_impl r;
  r.initialize(stream_of("records.rev"), field_map);
  // Each of the three fields gets 1000 / 3 = 333, and the sum 999 is what both calls report, not
  // the 1000 asked for.
  EXPECT_EQ(999u, r.mc_set_adjustable_mem_limit(1000));
  EXPECT_EQ(999u, r.mc_get_adjustable_mem_limit());
  EXPECT_GT(r.mc_get_unajustable_mem(), 15u);

  // Without fields there is nothing to share: the limit stays 0.
  std::vector<unsigned char> bytes;
  for (std::uint32_t v : {0u, 0u, 0u, 0u})
    put_uint32(bytes, v);
  Relationship_reverse_impl empty;
  empty.initialize(stream_of(bytes), field_map);
  EXPECT_EQ(0u, empty.num_fields());
  // With no fields the even share would be a division by zero, so this case needs its own answer.
  EXPECT_EQ(0u, empty.mc_set_adjustable_mem_limit(1000));
  EXPECT_EQ(0u, empty.mc_get_adjustable_mem_limit());
}

TEST(Relationship_reverse, malformed_headers_are_refused)
{
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"records_count_mismatch.rev", "Invalid file"},
               {"records_type3.rev", "Invalid file format"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Relationship_reverse_impl r;
    try {
      r.initialize(stream_of(c.file), field_map);
      FAIL() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(c.message, e.what());
    }
  }
  Relationship_reverse_impl r;
  // The item's third field is at position 2, which a map of two entries does not have.
  EXPECT_THROW(r.initialize(stream_of("records.rev"), {0, 1}), Unsupported_file_format_exception);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
