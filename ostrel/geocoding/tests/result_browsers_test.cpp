// The result browsers: what each delivers from a table of inputs, their
// behaviour past the end, clones, and the order of scored hits against an
// independent oracle (tools/search_result_order_cases.py).
#include "engine/result_browsers.h"

#include "index_test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Scores are compared exactly, without a tolerance. A NaN score never equals itself, so lists
// holding one have to be checked by id; 0.0 and -0.0 count as equal.
struct Delivered {
  std::uint32_t id;
  bool exact;
  double score;
  bool operator==(const Delivered& o) const
  {
    return id == o.id && exact == o.exact && score == o.score;
  }
};

// googletest uses this to print the elements when two lists differ.
std::ostream& operator<<(std::ostream& os, const Delivered& d)
{
  return os << "(" << d.id << (d.exact ? " exact " : " ") << d.score << ")";
}

// Drains the browser, then asks once more past the end.
std::vector<Delivered> drain(Search_results& browser)
{
  std::vector<Delivered> out;
  // Declared once outside the loop: a browser that writes only the id leaves exact and score at
  // their defaults, which is what ids() expects.
  Search_result_item item;
  while (browser.next(&item))
    out.push_back({item.id, item.exact, item.score});
  // Marker values no case delivers, so a write by the failing next() is noticed.
  item = {4242, true, 7.0};
  EXPECT_FALSE(browser.next(&item));
  EXPECT_EQ(4242u, item.id) << "next() at the end wrote the item";
  return out;
}

// Expected elements for browsers that carry ids only: not exact, score 0.
std::vector<Delivered> ids(std::initializer_list<std::uint32_t> list)
{
  std::vector<Delivered> out;
  for (std::uint32_t id : list)
    out.push_back({id, false, 0.0});
  return out;
}

// make is a plain function pointer, so the case lambdas cannot capture and must return exactly
// this pointer type. Each call builds a fresh browser, which keeps the tests from sharing a
// cursor.
struct Browser_case {
  const char* name;
  std::shared_ptr<Search_results> (*make)();
  std::vector<Delivered> expected;
};

// googletest finds this by its name and prints the case as its label instead of a dump of its
// bytes.
void PrintTo(const Browser_case& c, std::ostream* os)
{
  *os << c.name;
}

class Search_browsers : public ::testing::TestWithParam<Browser_case> {};

TEST_P(Search_browsers, deliver_restart_and_clone)
{
  const Browser_case& c = GetParam();
  std::shared_ptr<Search_results> browser = c.make();
  EXPECT_EQ(!c.expected.empty(), browser->has_results());
  EXPECT_EQ(c.expected, drain(*browser));
  // For these browsers has_results() tells whether there are elements at all, not whether some are
  // left, so the answer at the end is the same as at the start.
  EXPECT_EQ(!c.expected.empty(), browser->has_results()) << "consuming removed elements";
  browser->reset();
  EXPECT_EQ(c.expected, drain(*browser));

  // A clone starts at the first element, whatever its origin's cursor, and
  // moving it leaves the origin where it was.
  browser->reset();
  Search_result_item first;
  // False for the empty cases, where nothing may be put back in front of the rest below.
  const bool had_first = browser->next(&first);
  std::shared_ptr<Search_results> copy = browser->clone();
  EXPECT_EQ(c.expected, drain(*copy));
  std::vector<Delivered> rest = drain(*browser);
  // With 1, 2, 5, 6, 7 the origin gave 1 before cloning and 2, 5, 6, 7 after it; joined they must
  // be the full list, whatever the clone did meanwhile.
  if (had_first)
    rest.insert(rest.begin(), Delivered{first.id, first.exact, first.score});
  EXPECT_EQ(c.expected, rest);
}

// Batches of every size, each followed by one single next(), must give the
// same elements in the same order; at the end a batch is 0 and writes
// nothing.
TEST_P(Search_browsers, batches_and_single_steps_share_one_cursor)
{
  const Browser_case& c = GetParam();
  std::shared_ptr<Search_results> browser = c.make();
  for (const std::size_t capacity :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{256}}) {
    SCOPED_TRACE(capacity);
    browser->reset();
    std::vector<Delivered> out;
    // One item more than the capacity: the last keeps its marker and reveals a write past the end.
    std::vector<Search_result_item> batch(capacity + 1, Search_result_item{4242, true, 7.0});
    for (;;) {
      // Fresh items, as a caller's own would be: the simple browser writes
      // only the id.
      std::fill(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(capacity),
                Search_result_item{});
      const std::size_t count = browser->next_batch(batch.data(), capacity);
      ASSERT_LE(count, capacity);
      EXPECT_EQ(4242u, batch[capacity].id) << "wrote past the capacity";
      for (std::size_t k = 0; k < count; ++k)
        out.push_back({batch[k].id, batch[k].exact, batch[k].score});
      // The single step between batches proves the shared cursor. For 1, 2, 5, 6, 7 and capacity 2
      // the reads are 1 2, then 5, then 6 7, then the end.
      Search_result_item item;
      const bool more = browser->next(&item);
      if (more)
        out.push_back({item.id, item.exact, item.score});
      // Fewer items than asked for is allowed only at the end, so a caller may stop at a short
      // batch without asking again.
      if (count < capacity) {
        EXPECT_FALSE(more) << "a short batch before the end";
        break;
      }
      // The list ended exactly with a full batch, which only the next call can tell.
      if (!more)
        break;
    }
    // The marker goes back into the first place, because the earlier batches have overwritten it.
    batch[0] = {4242, true, 7.0};
    EXPECT_EQ(0u, browser->next_batch(batch.data(), capacity));
    EXPECT_EQ(4242u, batch[0].id) << "a batch at the end wrote an item";
    EXPECT_EQ(c.expected, out);
  }
}

// Both ends are included. last must stay below 0xFFFFFFFF: there id <= last would hold forever, as
// ++id wraps to 0.
std::vector<Delivered> id_span(std::uint32_t first, std::uint32_t last)
{
  std::vector<Delivered> out;
  for (std::uint32_t id = first; id <= last; ++id)
    out.push_back({id, false, 0.0});
  return out;
}

std::vector<Delivered> concatenated(std::vector<Delivered> a, const std::vector<Delivered>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The final reset() sorts the ids and drops repeats; without it they would come as appended.
// Returning the base pointer lets the case lambdas convert to the function pointer in
// Browser_case.
std::shared_ptr<Search_results> simple_of(std::initializer_list<std::uint32_t> list)
{
  auto b = std::make_shared<Search_browser_simple>();
  for (std::uint32_t id : list)
    b->append(id);
  b->reset();
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Result_browsers, Search_browsers,
    ::testing::Values(
        Browser_case{"ranges_in_order_of_first_id",
                     [] {
                       // Whole ranges are ordered by their first id, so {1, 2} is delivered before
                       // {5, 7}.
                       return Search_browser_range::create({{5, 7}, {1, 2}});
                     },
                     ids({1, 2, 5, 6, 7})},
        Browser_case{"overlapping_ranges_not_merged",
                     [] {
                       // Ranges are not a set: 2 and 3 lie in both and come twice.
                       return Search_browser_range::create({{1, 3}, {2, 4}});
                     },
                     ids({1, 2, 3, 2, 3, 4})},
        Browser_case{"no_ranges", [] { return Search_browser_range::create({}); }, {}},
        Browser_case{"reversed_range_delivers_nothing_and_stops_nothing",
                     [] {
                       // Ordered by first id, the reversed {9, 3} falls between {4, 4} and {20,
                       // 21}. It has to be stepped over, not taken for the end.
                       return Search_browser_range::create({{9, 3}, {20, 21}, {4, 4}});
                     },
                     ids({4, 20, 21})},
        Browser_case{"only_reversed_ranges",
                     [] {
                       // The list of ranges is not empty, yet has_results() must be false, as no
                       // range holds an id.
                       return Search_browser_range::create({{9, 3}});
                     },
                     {}},
        Browser_case{"range_ending_at_the_largest_id",
                     [] {
                       // Stepping past 0xFFFFFFFF wraps to 0, so the end of this range cannot be
                       // found by waiting for an id above its last.
                       return Search_browser_range::create({{0xFFFFFFFEu, 0xFFFFFFFFu}, {3, 3}});
                     },
                     ids({3, 0xFFFFFFFEu, 0xFFFFFFFFu})},
        Browser_case{"long_ranges_span_many_batches",
                     [] {
                       // 302 + 701 = 1003 elements. At capacity 256 that is three full batches
                       // with a single step after each, 771 elements, and then a short batch of
                       // 232. The second batch starts at 257 and crosses from 301 to 1000.
                       return Search_browser_range::create({{1000, 1700}, {0, 300}, {301, 301}});
                     },
                     concatenated(id_span(0, 301), id_span(1000, 1700))},
        Browser_case{"vector_keeps_the_best_score_per_id",
                     [] {
                       // Id 4 comes once, with 0.8 rather than 0.5, and follows id 2 because
                       // higher scores go first.
                       return Search_browser_vector::create(std::vector<Search_result_item>{
                           {4, false, 0.5}, {2, false, 0.9}, {4, false, 0.8}});
                     },
                     {{2, false, 0.9}, {4, false, 0.8}}},
        Browser_case{"vector_exact_first_on_equal_scores",
                     [] {
                       // On equal scores exactness decides before the id: 9 leads, then 1 and 3 in
                       // ascending order.
                       return Search_browser_vector::create(std::vector<Search_result_item>{
                           {3, false, 0.7}, {9, true, 0.7}, {1, false, 0.7}});
                     },
                     {{9, true, 0.7}, {1, false, 0.7}, {3, false, 0.7}}},
        Browser_case{"vector_of_ids",
                     [] {
                       // Plain ids all rank alike, so they come in ascending order and the second
                       // 3 is dropped.
                       return Search_browser_vector::create(std::vector<std::uint32_t>{3, 1, 3});
                     },
                     ids({1, 3})},
        Browser_case{
            "empty_vector",
            [] { return Search_browser_vector::create(std::vector<Search_result_item>{}); },
            {}},
        Browser_case{"simple_sorted_without_repeats",
                     [] {
                       return simple_of({9, 2, 9, 5});
                     },
                     ids({2, 5, 9})},
        Browser_case{"empty_simple", [] { return simple_of({}); }, {}}),
    [](const ::testing::TestParamInfo<Browser_case>& info) {
      // The name becomes part of the test's name, so it must be unique and use only letters,
      // digits and underscores.
      return std::string(info.param.name);
    });

TEST(Result_browsers, simple_browser_writes_only_the_id_and_sorts_again_after_an_append)
{
  Search_browser_simple b;
  b.append(9);
  b.append(2);
  // Values unlike the defaults, so that a write to exact or score would be seen.
  Search_result_item item{0, true, 0.25};
  // Not yet reset: the ids come as appended.
  ASSERT_TRUE(b.next(&item));
  EXPECT_EQ(9u, item.id);
  EXPECT_TRUE(item.exact);
  EXPECT_EQ(0.25, item.score);
  b.append(5);
  b.append(2);
  // Sorts the appended 9, 2, 5, 2 and removes the repeat, although reading had already begun; the
  // cursor returns to the first id.
  b.reset();
  EXPECT_EQ(ids({2, 5, 9}), drain(b));
}

TEST(Result_browsers, match_browser_orders_longest_first_and_clones_its_records)
{
  std::vector<Match_result_item> items;
  // Each match gets records of its own that reveal its length: 7 goes with the ids 70 to 72.
  for (std::uint32_t length : {3u, 7u, 5u})
    items.push_back({length, Search_browser_range::create({{length * 10, length * 10 + 2}})});
  std::shared_ptr<Match_results> browser = Match_browser_vector::create(items);
  EXPECT_TRUE(browser->has_results());

  std::shared_ptr<Match_results> copy = browser->clone();
  std::vector<std::uint32_t> lengths;
  Match_result_item m;
  while (copy->next(&m)) {
    lengths.push_back(m.end_position);
    // Drain the clone's records: the origin's must not move.
    EXPECT_EQ(3u, drain(*m.records).size());
  }
  EXPECT_EQ((std::vector<std::uint32_t>{7, 5, 3}), lengths);
  EXPECT_FALSE(copy->next(&m));

  lengths.clear();
  while (browser->next(&m)) {
    lengths.push_back(m.end_position);
    Search_result_item first;
    ASSERT_TRUE(m.records->next(&first));
    // Still the first record, such as 70 for length 7, although the clone's records were drained:
    // clone() must copy the record browsers too, not just share them.
    EXPECT_EQ(m.end_position * 10, first.id);
  }
  EXPECT_EQ((std::vector<std::uint32_t>{7, 5, 3}), lengths);
  // next() hands out the item's own records browser.
  browser->reset();
  // reset() rewinds the matches but not their records. The loop above already took 70 from this
  // one, so the next record is 71.
  ASSERT_TRUE(browser->next(&m));
  Search_result_item second;
  ASSERT_TRUE(m.records->next(&second));
  EXPECT_EQ(71u, second.id);

  EXPECT_FALSE(Match_browser_vector::create({})->has_results());
}

TEST(Result_browsers, range_browser_moves_its_ranges_and_place)
{
  Search_browser_range a;
  a.set_ranges({{1, 3}});
  Search_result_item item;
  ASSERT_TRUE(a.next(&item));
  // The cursor moves along with the ranges: 1 was taken before the move and is not delivered
  // again.
  Search_browser_range b(std::move(a));
  EXPECT_EQ(ids({2, 3}), drain(b));
}

// Each word is id:score:exact, while the item's order is id, exact, score. "4:0.5:1" becomes {4,
// true, 0.5}; the first and last colon bound the score.
std::vector<Search_result_item> parse_items(const std::string& text)
{
  std::vector<Search_result_item> items;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    const auto a = word.find(':');
    const auto b = word.rfind(':');
    items.push_back({static_cast<std::uint32_t>(std::stoul(word.substr(0, a))),
                     word.substr(b + 1) == "1",
                     std::strtod(word.substr(a + 1, b - a - 1).c_str(), nullptr)});
  }
  return items;
}

TEST(Result_browsers, vector_order_agrees_with_the_oracle_on_random_lists)
{
  gzFile file = gzopen(index_test::data_path("search_result_order.txt.gz").c_str(), "rb");
  ASSERT_NE(nullptr, file);
  std::string line;
  std::vector<char> buffer(1 << 16);
  int lists = 0;
  int long_lists = 0;
  while (gzgets(file, buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
    // gzgets() stops when the buffer is full, so a long line arrives in pieces. They are gathered
    // until the newline appears, and line is emptied only after its list was checked.
    line += buffer.data();
    if (line.empty() || line.back() != '\n')
      continue;
    line.pop_back();
    // The input list stands before the bar and the expected order after it.
    const auto bar = line.find('|');
    ASSERT_NE(std::string::npos, bar);
    const std::vector<Search_result_item> input = parse_items(line.substr(0, bar));
    std::vector<Delivered> expected;
    for (const Search_result_item& e : parse_items(line.substr(bar + 1)))
      expected.push_back({e.id, e.exact, e.score});
    auto browser = Search_browser_vector::create(input);
    ASSERT_EQ(expected, drain(*browser)) << "list " << lists;
    ++lists;
    if (input.size() >= 256)
      ++long_lists;
    line.clear();
  }
  gzclose(file);
  // Guards against a file that ends early, which the loop alone would pass without complaint. The
  // second count makes sure that long lists were among them.
  EXPECT_EQ(10000, lists);
  EXPECT_GT(long_lists, 50);
}

TEST(Result_browsers, vector_order_ranks_zero_signs_alike_and_nan_first)
{
  // The same ranks must hold for a short and a long list. For size 8 the order is 7, then 0, 1, 4,
  // 6 with 0.5, then 2, 5 and 3.
  for (std::size_t size : {8u, 600u}) {
    SCOPED_TRACE(size);
    std::vector<Search_result_item> items;
    for (std::uint32_t id = 0; id < size; ++id)
      items.push_back({id, false, 0.5});
    items[5] = {5, false, -0.0};
    items[2] = {2, false, 0.0};
    // NaN compares false with everything, so a plain score comparison gives no consistent order
    // for sorting; it needs a fixed rank, here ahead of all numbers.
    items[7] = {7, false, std::nan("")};
    items[3] = {3, false, -1.0};
    auto browser = Search_browser_vector::create(items);
    const std::vector<Delivered> out = drain(*browser);
    ASSERT_EQ(size, out.size());
    EXPECT_EQ(7u, out.front().id);
    EXPECT_EQ(3u, out.back().id);
    // 0.0 and -0.0 tie, so the smaller id 2 goes before 5. Ranking by sign would give the same
    // order here only if 0.0 were put first.
    EXPECT_EQ(2u, out[size - 3].id);
    EXPECT_EQ(5u, out[size - 2].id);
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
