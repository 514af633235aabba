// Ordering hit lists. Both paths rank by the same integer keys, so they
// agree item for item: short lists use comparison sorts, long ones stable
// least-significant-digit radix passes of 11 bits (2048 counters per pass,
// which stay in the first-level cache), skipping every pass whose digit is
// the same for all items.
#include "engine/search_result_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Below this many items the radix passes' counters cost more than sorting.
constexpr std::size_t radix_threshold = 256;

constexpr unsigned digit_bits = 11;
constexpr std::size_t digit_buckets = std::size_t{1} << digit_bits;
constexpr std::uint64_t digit_mask = digit_buckets - 1;

// An unsigned key that orders scores as numbers, descending: the larger
// score has the smaller key. -0.0 counts as 0.0; a NaN sorts first.
std::uint64_t descending_score_key(double score)
{
  if (score == 0.0)
    score = 0.0;
  if (std::isnan(score))
    score = std::numeric_limits<double>::quiet_NaN();
  std::uint64_t bits;
  std::memcpy(&bits, &score, sizeof bits);
  const std::uint64_t ascending = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  return ~ascending;
}

// Whether a ranks before b among items of one id.
bool better(const Search_result_item& a, const Search_result_item& b)
{
  const std::uint64_t ka = descending_score_key(a.score);
  const std::uint64_t kb = descending_score_key(b.score);
  return ka < kb || (ka == kb && a.exact && !b.exact);
}

// Sorts stably by key(item), ascending, over the low key_bits bits.
template <typename Key>
void radix_sort(std::vector<Search_result_item>& items, std::vector<Search_result_item>& scratch,
                unsigned key_bits, Key key)
{
  const std::size_t n = items.size();
  if (n == 0)
    return;
  const unsigned passes = (key_bits + digit_bits - 1) / digit_bits;
  std::vector<std::uint32_t> counts(passes * digit_buckets, 0);
  for (const Search_result_item& item : items) {
    const std::uint64_t k = key(item);
    for (unsigned pass = 0; pass < passes; ++pass)
      ++counts[pass * digit_buckets + ((k >> (pass * digit_bits)) & digit_mask)];
  }
  scratch.resize(n);
  Search_result_item* from = items.data();
  Search_result_item* to = scratch.data();
  for (unsigned pass = 0; pass < passes; ++pass) {
    std::uint32_t* count = &counts[pass * digit_buckets];
    const unsigned shift = pass * digit_bits;
    if (count[(key(from[0]) >> shift) & digit_mask] == n)
      continue;
    std::uint32_t start = 0;
    for (std::size_t b = 0; b < digit_buckets; ++b)
      start += std::exchange(count[b], start);
    for (std::size_t i = 0; i < n; ++i)
      to[count[(key(from[i]) >> shift) & digit_mask]++] = from[i];
    std::swap(from, to);
  }
  if (from != items.data())
    items.swap(scratch);
}

// On items grouped by id: keeps the best item of each id, in place.
void keep_best_per_id(std::vector<Search_result_item>& items)
{
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items.size();) {
    std::size_t best = i;
    std::size_t j = i + 1;
    for (; j < items.size() && items[j].id == items[i].id; ++j)
      if (better(items[j], items[best]))
        best = j;
    items[kept++] = items[best];
    i = j;
  }
  items.resize(kept);
}

} // namespace

void order_search_results(std::vector<Search_result_item>& items)
{
  if (items.size() < radix_threshold) {
    std::sort(items.begin(), items.end(),
              [](const Search_result_item& a, const Search_result_item& b) { return a.id < b.id; });
    keep_best_per_id(items);
    std::sort(items.begin(), items.end(),
              [](const Search_result_item& a, const Search_result_item& b) {
                return better(a, b) || (!better(b, a) && a.id < b.id);
              });
    return;
  }
  std::vector<Search_result_item> scratch;
  radix_sort(items, scratch, 32,
             [](const Search_result_item& item) { return std::uint64_t{item.id}; });
  keep_best_per_id(items);
  // The items are in id order now; stable passes by exactness and then by
  // score leave that order among equals.
  radix_sort(items, scratch, 1,
             [](const Search_result_item& item) { return std::uint64_t{item.exact ? 0u : 1u}; });
  radix_sort(items, scratch, 64,
             [](const Search_result_item& item) { return descending_score_key(item.score); });
}

} // namespace Geocoding
} // namespace Wexo_ostrel
