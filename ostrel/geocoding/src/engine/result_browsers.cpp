// The result browsers' iteration and copies.
#include "engine/result_browsers.h"

#include "engine/search_result_order.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geocoding {

// Delivers record ids and dictionary matches to callers that pull them singly or in batches, from
// inclusive ranges, ordered lists or a list filled by appending. The data is put in order when it
// is set, or at reset() for the appended list, and a cursor then walks it and stops at the end.
// The range browser's position is a range index with the next and last id; enter_range_ sets all
// three together, so single steps and batches can be mixed. Clones hold their own data and start
// from the beginning, however far the source has been read.
Search_browser_range::Search_browser_range(Search_browser_range&& other) noexcept
    : ranges_(std::move(other.ranges_)), range_index_(other.range_index_), next_id_(other.next_id_),
      last_id_(other.last_id_)
{
  // The source must have no ranges left when reset() looks at them; it then rests in the end
  // state, with both ids at no_id, instead of keeping a position in ranges it gave away.
  other.ranges_.clear();
  other.reset();
}

void Search_browser_range::set_ranges(std::vector<Id_range> ranges)
{
  // next_batch computes last - next + 1 in unsigned arithmetic, so a reversed range such as {7, 3}
  // would look like an enormous run of ids if it stayed in the list.
  ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                              [](const Id_range& r) { return r.first > r.second; }),
               ranges.end());
  std::sort(ranges.begin(), ranges.end(),
            [](const Id_range& a, const Id_range& b) { return a.first < b.first; });
  ranges_ = std::move(ranges);
  reset();
}

void Search_browser_range::reset()
{
  enter_range_(0);
}

bool Search_browser_range::next_at_range_end_(Search_result_item* item)
{
  // Equal ids alone do not mean a last id is waiting: they also rest at no_id after the end, and a
  // range may really finish at that value. The range index tells the two apart.
  if (range_index_ >= ranges_.size())
    return false;
  // Stepping to the next range instead of the next id, so that a range
  // ending at the largest id does not wrap around to 0.
  *item = {last_id_, false, 0.0};
  // Comes after the item is written, since it replaces last_id_. With ranges {3, 4} and {9, 9},
  // the 4 is delivered here, both ids become 9, and the next call takes this path again.
  enter_range_(range_index_ + 1);
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define GAVLIN_FILL_IDS_AVX2 1
namespace {

// Two items to a 32-byte store, where the processor has them.
__attribute__((target("avx2"))) std::size_t fill_ids_avx2(Search_result_item* out,
                                                          std::uint32_t first, std::size_t count)
{
  // The sum is unsigned, so ids above 0x7FFFFFFF cause no signed overflow; the cast only passes
  // the bits on to the intrinsic.
  const auto id = [first](std::uint32_t k) { return static_cast<int>(first + k); };
  __m256i a = _mm256_setr_epi32(id(0), 0, 0, 0, id(1), 0, 0, 0);
  __m256i b = _mm256_setr_epi32(id(2), 0, 0, 0, id(3), 0, 0, 0);
  __m256i c = _mm256_setr_epi32(id(4), 0, 0, 0, id(5), 0, 0, 0);
  __m256i d = _mm256_setr_epi32(id(6), 0, 0, 0, id(7), 0, 0, 0);
  // Only the two id lanes step; the other lanes add zero, which keeps the flag and the score of
  // both items zero.
  const __m256i eight = _mm256_setr_epi32(8, 0, 0, 0, 8, 0, 0, 0);
  std::size_t k = 0;
  // Writes whole groups of eight and leaves the remainder to the caller: for a count of 13 it
  // writes 8 items and returns 8.
  for (; k + 8 <= count; k += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 2), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 4), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 6), d);
    a = _mm256_add_epi32(a, eight);
    b = _mm256_add_epi32(b, eight);
    c = _mm256_add_epi32(c, eight);
    d = _mm256_add_epi32(d, eight);
  }
  return k;
}

} // namespace
#endif

void Search_browser_range::fill_ids_(Search_result_item* out, std::uint32_t first,
                                     std::size_t count)
{
#if defined(__SSE2__)
  // An unscored item is its id followed by zero bytes (false, +0.0), so
  // each one is a single 16-byte store.
  static_assert(sizeof(Search_result_item) == 16 && offsetof(Search_result_item, id) == 0,
                "an item is an id and zero bytes in 16 bytes");
#if defined(GAVLIN_FILL_IDS_AVX2)
  // The processor is asked once, at the first call, and the answer is kept for later calls.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && count >= 8) {
    const std::size_t done = fill_ids_avx2(out, first, count);
    out += done;
    first += static_cast<std::uint32_t>(done);
    count -= done;
  }
#endif
  // This load zeroes the upper 12 bytes, and the additions below work lane by lane without
  // carrying into a neighbour, so the bytes after the id stay zero throughout.
  __m128i item = _mm_cvtsi32_si128(static_cast<int>(first));
  const __m128i one = _mm_cvtsi32_si128(1);
  const __m128i four = _mm_cvtsi32_si128(4);
  __m128i* to = reinterpret_cast<__m128i*>(out);
  std::size_t k = 0;
  if (count >= 4) {
    // Four items in flight, each stepping by four.
    __m128i a = item;
    __m128i b = _mm_add_epi32(a, one);
    __m128i c = _mm_add_epi32(b, one);
    __m128i d = _mm_add_epi32(c, one);
    for (; k + 4 <= count; k += 4) {
      _mm_storeu_si128(to + k, a);
      _mm_storeu_si128(to + k + 1, b);
      _mm_storeu_si128(to + k + 2, c);
      _mm_storeu_si128(to + k + 3, d);
      a = _mm_add_epi32(a, four);
      b = _mm_add_epi32(b, four);
      c = _mm_add_epi32(c, four);
      d = _mm_add_epi32(d, four);
    }
    item = a;
  }
  // Finishes what the wider loops left, at most three items. A count of 13 is thus written as 8 +
  // 4 + 1 with AVX2, or as 4 + 4 + 4 + 1 without it.
  for (; k < count; ++k) {
    _mm_storeu_si128(to + k, item);
    item = _mm_add_epi32(item, one);
  }
#else
  for (std::size_t k = 0; k < count; ++k)
    out[k] = {first + static_cast<std::uint32_t>(k), false, 0.0};
#endif
}

std::size_t Search_browser_range::next_batch(Search_result_item* items, std::size_t capacity)
{
  std::size_t count = 0;
  // One call may cross several ranges, so a count below capacity means that the ranges are
  // exhausted.
  while (count < capacity && range_index_ < ranges_.size()) {
    // 64 bits: a range may hold every 32-bit id.
    const std::uint64_t left = std::uint64_t{last_id_} - next_id_ + 1;
    const std::uint64_t room = capacity - count;
    const std::uint64_t take = left < room ? left : room;
    Search_result_item* out = items + count;
    fill_ids_(out, next_id_, static_cast<std::size_t>(take));
    count += static_cast<std::size_t>(take);
    // For the range {5, 9} and room for 3 items, left is 5 and next_id_ moves to 8; the next call
    // takes the remaining 2 and enters the following range. A used-up range must be left this way,
    // because adding to next_id_ would step past last_id_ and could wrap to 0.
    if (take == left)
      enter_range_(range_index_ + 1);
    else
      next_id_ += static_cast<std::uint32_t>(take);
  }
  return count;
}

// An index past the last range is allowed and gives the end state, which is also how an empty
// browser starts.
void Search_browser_range::enter_range_(std::size_t index)
{
  range_index_ = index;
  const bool inside = index < ranges_.size();
  next_id_ = inside ? ranges_[index].first : no_id;
  last_id_ = inside ? ranges_[index].second : no_id;
}

std::shared_ptr<Search_results> Search_browser_range::clone() const
{
  auto copy = std::make_shared<Search_browser_range>();
  copy->ranges_ = ranges_;
  copy->reset();
  return copy;
}

std::shared_ptr<Search_results> Search_browser_range::create(std::vector<Id_range> ranges)
{
  auto browser = std::make_shared<Search_browser_range>();
  browser->set_ranges(std::move(ranges));
  return browser;
}

void Search_browser_vector::set_array(std::vector<Search_result_item> items)
{
  order_search_results(items);
  items_ = std::move(items);
  reset();
}

void Search_browser_vector::set_array(const std::vector<std::uint32_t>& ids)
{
  // Only the ids are filled in; the other overload then orders the items and removes repeated ids.
  std::vector<Search_result_item> items(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
    items[i].id = ids[i];
  set_array(std::move(items));
}

bool Search_browser_vector::next(Search_result_item* item)
{
  if (cursor_ >= items_.size())
    return false;
  *item = items_[cursor_++];
  return true;
}

std::size_t Search_browser_vector::next_batch(Search_result_item* items, std::size_t capacity)
{
  const std::size_t left = cursor_ < items_.size() ? items_.size() - cursor_ : 0;
  const std::size_t take = left < capacity ? left : capacity;
  std::copy_n(items_.begin() + static_cast<std::ptrdiff_t>(cursor_), take, items);
  cursor_ += take;
  return take;
}

std::shared_ptr<Search_results> Search_browser_vector::clone() const
{
  // The items are already ordered, so they are copied without passing through set_array again, and
  // the new cursor stands at 0.
  auto copy = std::make_shared<Search_browser_vector>();
  copy->items_ = items_;
  return copy;
}

std::shared_ptr<Search_results> Search_browser_vector::create(std::vector<Search_result_item> items)
{
  auto browser = std::make_shared<Search_browser_vector>();
  browser->set_array(std::move(items));
  return browser;
}

std::shared_ptr<Search_results> Search_browser_vector::create(const std::vector<std::uint32_t>& ids)
{
  auto browser = std::make_shared<Search_browser_vector>();
  browser->set_array(ids);
  return browser;
}

void Search_browser_simple::reset()
{
  // Sorting has to come before unique(), which removes only neighbouring duplicates: 5, 2, 5
  // becomes 2, 5. Later resets skip this work until another append clears the flag.
  if (!sorted_) {
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    sorted_ = true;
  }
  cursor_ = 0;
}

bool Search_browser_simple::next(Search_result_item* item)
{
  if (cursor_ >= ids_.size())
    return false;
  item->id = ids_[cursor_++];
  return true;
}

std::shared_ptr<Search_results> Search_browser_simple::clone() const
{
  // The source is not sorted by being cloned; the copy starts with its flag unset, so its own
  // reset() orders its ids.
  auto copy = std::make_shared<Search_browser_simple>();
  copy->ids_ = ids_;
  copy->reset();
  return copy;
}

void Match_browser_vector::set_array(std::vector<Match_result_item> items)
{
  // A stable sort keeps matches with the same end position in the order they were given, while
  // longer matches come first.
  std::stable_sort(items.begin(), items.end(),
                   [](const Match_result_item& a, const Match_result_item& b) {
                     return a.end_position > b.end_position;
                   });
  items_ = std::move(items);
  reset();
}

bool Match_browser_vector::next(Match_result_item* item)
{
  if (cursor_ >= items_.size())
    return false;
  *item = items_[cursor_++];
  return true;
}

std::shared_ptr<Match_results> Match_browser_vector::clone() const
{
  auto copy = std::make_shared<Match_browser_vector>();
  copy->items_.reserve(items_.size());
  // A match without a record browser stays null in the copy.
  for (const Match_result_item& item : items_)
    copy->items_.push_back({item.end_position, item.records ? item.records->clone() : nullptr});
  return copy;
}

std::shared_ptr<Match_results> Match_browser_vector::create(std::vector<Match_result_item> items)
{
  auto browser = std::make_shared<Match_browser_vector>();
  browser->set_array(std::move(items));
  return browser;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
