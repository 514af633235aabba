// The result browsers beside the plain code a caller would write instead:
// ordering and draining a million scored hits against std::sort and
// std::unique with the same ranking, and delivering the ids of a thousand
// ranges (in batches or one at a time, through the interface or the
// class) against a nested loop over them.
#include "engine/result_browsers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Wexo_ostrel::Geocoding;

namespace {

constexpr std::size_t hit_count = 1000000;
constexpr std::size_t range_count = 1000;

// Hits as a prefix search brings them: ids with repeats, scores mostly on a
// few steps (so ties are common), one in five exact.
const std::vector<Search_result_item>& hits()
{
  static const std::vector<Search_result_item> items = [] {
    std::mt19937 random(134);
    std::uniform_int_distribution<std::uint32_t> id(0, hit_count - 1);
    std::uniform_int_distribution<int> step(0, 8), kind(0, 9);
    std::uniform_real_distribution<double> any(0.0, 1.0);
    std::vector<Search_result_item> out(hit_count);
    for (auto& item : out) {
      item.id = id(random);
      item.score = kind(random) < 7 ? step(random) / 8.0 : any(random);
      item.exact = kind(random) < 2;
    }
    return out;
  }();
  return items;
}

bool by_id_best_first(const Search_result_item& a, const Search_result_item& b)
{
  if (a.id != b.id)
    return a.id < b.id;
  if (a.score != b.score)
    return a.score > b.score;
  return a.exact && !b.exact;
}

void BM_vector_browser_order_and_drain(benchmark::State& state)
{
  for (auto _ : state) {
    std::vector<Search_result_item> items = hits();
    std::shared_ptr<Search_results> browser = Search_browser_vector::create(std::move(items));
    Search_result_item item;
    while (browser->next(&item))
      benchmark::DoNotOptimize(item);
  }
  state.SetItemsProcessed(state.iterations() * hit_count);
}
BENCHMARK(BM_vector_browser_order_and_drain)->Unit(benchmark::kMillisecond);

// The peer: one comparison sort that puts each id's best hit first, and
// std::unique to keep it; the hits stay in id order.
void BM_peer_std_sort_unique_and_drain(benchmark::State& state)
{
  for (auto _ : state) {
    std::vector<Search_result_item> items = hits();
    std::sort(items.begin(), items.end(), by_id_best_first);
    items.erase(std::unique(items.begin(), items.end(),
                            [](const Search_result_item& a, const Search_result_item& b) {
                              return a.id == b.id;
                            }),
                items.end());
    for (const Search_result_item& item : items)
      benchmark::DoNotOptimize(item);
  }
  state.SetItemsProcessed(state.iterations() * hit_count);
}
BENCHMARK(BM_peer_std_sort_unique_and_drain)->Unit(benchmark::kMillisecond);

std::vector<Id_range> ranges()
{
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> length(1, 1999);
  std::vector<Id_range> out;
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < range_count; ++i) {
    const std::uint32_t n = length(random);
    out.push_back({first, first + n - 1});
    first += n + 3;
  }
  std::shuffle(out.begin(), out.end(), random);
  return out;
}

// Each side hands every id to the benchmark's sink, which forces the item
// into memory.

// Through the interface in batches, as the search contexts read it.
void BM_range_browser_drain_batches(benchmark::State& state)
{
  std::shared_ptr<Search_results> browser = Search_browser_range::create(ranges());
  std::int64_t ids = 0;
  Search_result_item batch[256];
  for (auto _ : state) {
    browser->reset();
    for (std::size_t count; (count = browser->next_batch(batch, 256)) != 0;) {
      for (std::size_t k = 0; k < count; ++k)
        benchmark::DoNotOptimize(batch[k]);
      ids += static_cast<std::int64_t>(count);
    }
  }
  state.SetItemsProcessed(ids);
}
BENCHMARK(BM_range_browser_drain_batches)->Unit(benchmark::kMicrosecond);

// Through the interface one id at a time.
void BM_range_browser_drain(benchmark::State& state)
{
  std::shared_ptr<Search_results> browser = Search_browser_range::create(ranges());
  std::int64_t ids = 0;
  for (auto _ : state) {
    browser->reset();
    Search_result_item item;
    while (browser->next(&item)) {
      benchmark::DoNotOptimize(item);
      ++ids;
    }
  }
  state.SetItemsProcessed(ids);
}
BENCHMARK(BM_range_browser_drain)->Unit(benchmark::kMicrosecond);

// By the browser's own class, as the index reads the browsers it makes.
void BM_range_browser_drain_by_class(benchmark::State& state)
{
  Search_browser_range browser;
  browser.set_ranges(ranges());
  std::int64_t ids = 0;
  for (auto _ : state) {
    browser.reset();
    Search_result_item item;
    while (browser.next(&item)) {
      benchmark::DoNotOptimize(item);
      ++ids;
    }
  }
  state.SetItemsProcessed(ids);
}
BENCHMARK(BM_range_browser_drain_by_class)->Unit(benchmark::kMicrosecond);

// The same ids from the sorted ranges by a nested loop.
void BM_peer_nested_loop_over_ranges(benchmark::State& state)
{
  std::vector<Id_range> sorted = ranges();
  std::sort(sorted.begin(), sorted.end());
  std::int64_t ids = 0;
  for (auto _ : state) {
    for (const Id_range& r : sorted) {
      for (std::uint32_t id = r.first;; ++id) {
        Search_result_item item{id, false, 0.0};
        benchmark::DoNotOptimize(item);
        ++ids;
        if (id == r.second)
          break;
      }
    }
  }
  state.SetItemsProcessed(ids);
}
BENCHMARK(BM_peer_nested_loop_over_ranges)->Unit(benchmark::kMicrosecond);

} // namespace
