// Dictionary search over a million generated street-like keys beside the
// plain code a user would write instead: exact look-ups and prefix ranges
// against binary search over the sorted key list and against a static
// trie's lookup and predictive search (marisa-trie), and a fuzzy search of
// one edit against a bounded edit-distance scan of every key. Exact
// look-ups also run over stored trees read through their block cache, cold
// and warm: the writer's 3,000-key tree, and the million keys' tree stored
// in memory by the benchmarks' own tree encoder.
#include "engine/index/dictionary.h"
#include "index_encoding.h"
#include "engine/result_browsers.h"
#include "geocoding/character_tables.h"
#include "storage/bit_stream.h"
#include "storage/plain_file.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_MARISA
#include <marisa.h>
#endif

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geocoding;

namespace {

// The key count is the number of distinct keys, not of draws; keys() keeps drawing until it is
// reached.
constexpr std::size_t key_count = 1000000;
constexpr std::size_t query_count = 1000;

const std::vector<std::wstring>& keys()
{
  static const std::vector<std::wstring> sorted = [] {
    // Keys are strings of these 24 pieces, so many share their beginnings, as street names do.
    // None of the pieces contains a Q, which queries() relies on.
    static const wchar_t* const parts[] = {L"MA",   L"IN", L"OAK",  L"EL",  L"M",    L"ST",
                                           L"NOR",  L"TH", L"PARK", L"AVE", L" ",    L"HILL",
                                           L"ROSE", L"W",  L"BR",   L"OOK", L"LAKE", L"VIEW",
                                           L"CED",  L"AR", L"PINE", L"RID", L"GE",   L"S"};
    std::mt19937 random(36);
    // The first range has to cover exactly the 24 pieces; the second gives a key two to seven of
    // them.
    std::uniform_int_distribution<int> part(0, 23), count(2, 7);
    std::set<std::wstring> unique;
    // Counts the set and not the draws, so a repeated key costs another turn and the loop ends
    // with exactly a million. The set also sorts them, the order the binary searches need.
    while (unique.size() < key_count) {
      std::wstring key;
      for (int n = count(random); n > 0; --n)
        key += parts[part(random)];
      unique.insert(key);
    }
    return std::vector<std::wstring>(unique.begin(), unique.end());
  }();
  return sorted;
}

const std::shared_ptr<Dictionary>& dictionary()
{
  // Built from the sorted keys on first use and then shared by the benchmarks that search in
  // memory.
  static const std::shared_ptr<Dictionary> built = build_dictionary(keys());
  return built;
}

// Keys to look up: half of them stored, half with one character changed.
const std::vector<std::wstring>& queries()
{
  static const std::vector<std::wstring> list = [] {
    std::mt19937 random(37);
    std::uniform_int_distribution<std::size_t> pick(0, key_count - 1);
    std::vector<std::wstring> out;
    for (std::size_t q = 0; q < query_count; ++q) {
      std::wstring key = keys()[pick(random)];
      if (q % 2 == 1)
        key[random() % key.size()] = L'Q';
      out.push_back(key);
    }
    return out;
  }();
  return list;
}

// Every key character acceptable at every position, skips and insertions
// allowed, at most one edit, every edit costing 1.
class One_edit_strategy final : public Search_strategy {
public:
  One_edit_strategy()
  {
    // Joins all the keys, sorts the characters and drops repeats, leaving each character in use
    // once. This goes through every character of a million keys, so an instance should be made
    // outside a timed loop.
    for (const std::wstring& k : keys())
      alphabet_ += k;
    std::sort(alphabet_.begin(), alphabet_.end());
    alphabet_.erase(std::unique(alphabet_.begin(), alphabet_.end()), alphabet_.end());
  }
  // The position and text are ignored: the same choices are offered everywhere, and the limit on
  // the penalty alone narrows the search.
  void get_search_vector(const wchar_t*, std::uint32_t, std::uint32_t, Vector& vector) override
  {
    vector.characters = alphabet_;
    vector.skip = true;
    vector.insert = true;
    // Clears what the vector may still hold from earlier use.
    vector.substitutions.clear();
  }
  // Together with costs of 1.0 for each edit this allows a single one; raising either changes the
  // search, and the peer's limit of one edit would no longer match it.
  std::uint32_t get_max_penalty(std::uint32_t) override { return 1; }
  const wchar_t* get_last_skip_chars() override { return L""; }
  double get_cost(wchar_t) override { return 1.0; }
  // Keeping a character is free and replacing it is one edit.
  double get_cost(wchar_t a, wchar_t b) override { return a == b ? 0.0 : 1.0; }
  double get_double_cost(wchar_t) override { return 1.0; }
  void set_skip_stay(bool) override {}
  void set_spelling_sensitivity(double, bool* changed) override
  {
    // The flag is optional, and is set to false because this strategy has no sensitivity to
    // change.
    if (changed)
      *changed = false;
  }

private:
  std::wstring alphabet_;
};

void BM_dictionary_exact_find(benchmark::State& state)
{
  Dictionary& d = *dictionary();
  Exact_search_strategy exact;
  for (auto _ : state) {
    for (const std::wstring& q : queries()) {
      auto found = d.find(q.c_str(), static_cast<std::uint32_t>(q.size()), &exact);
      benchmark::DoNotOptimize(found->has_results());
    }
  }
  // Counts queries, so the rate reported is look-ups per second; the peers below count the same
  // way.
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_dictionary_exact_find)->Unit(benchmark::kMicrosecond);

void BM_peer_sorted_keys_lower_bound(benchmark::State& state)
{
  const std::vector<std::wstring>& list = keys();
  for (auto _ : state) {
    for (const std::wstring& q : queries()) {
      // Gives the first key not less than the query, which is the query itself only if it is
      // stored. The end has to be tested before the key is read.
      auto at = std::lower_bound(list.begin(), list.end(), q);
      benchmark::DoNotOptimize(at != list.end() && *at == q);
    }
  }
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_peer_sorted_keys_lower_bound)->Unit(benchmark::kMicrosecond);

// The keys below a three-character prefix, as an id range walked through.
void BM_dictionary_prefix_range(benchmark::State& state)
{
  // The tree is reached through the implementation class, so this needs build_dictionary to return
  // a Dictionary_impl; with another class the cast would give null.
  auto impl = std::dynamic_pointer_cast<Dictionary_impl>(dictionary());
  Dictionary_tree& tree = *impl->tree();
  std::size_t ids = 0;
  for (auto _ : state) {
    for (const std::wstring& q : queries()) {
      Dictionary_tree::Node_id node = tree.get_root_node();
      bool inside = true;
      // Goes down one child per character, writing the child over its parent, and stops at the
      // first character without a child.
      for (std::size_t i = 0; i < 3 && inside; ++i)
        inside = tree.find_child(node, q[i], node);
      if (!inside)
        continue;
      // The ids below a node form one run, so its first and last id describe every key with the
      // prefix, both ends included. No key text is read to list them.
      auto range = Search_browser_range::create({{tree.get_first(node), tree.get_last(node)}});
      Search_result_item item;
      while (range->next(&item))
        ++ids;
    }
  }
  benchmark::DoNotOptimize(ids);
  // Counts the ids delivered and not the queries, so a prefix with many keys weighs more; the
  // peers report the same unit.
  state.SetItemsProcessed(static_cast<std::int64_t>(ids));
}
BENCHMARK(BM_dictionary_prefix_range)->Unit(benchmark::kMicrosecond);

void BM_peer_sorted_keys_prefix_range(benchmark::State& state)
{
  const std::vector<std::wstring>& list = keys();
  std::size_t ids = 0;
  for (auto _ : state) {
    for (const std::wstring& q : queries()) {
      const std::wstring prefix = q.substr(0, 3);
      auto first = std::lower_bound(list.begin(), list.end(), prefix);
      // Keys with a common prefix lie next to each other in sorted order, so the walk starts at
      // the first and ends at the first key that differs.
      for (auto at = first; at != list.end() && at->compare(0, 3, prefix) == 0; ++at)
        ++ids;
    }
  }
  benchmark::DoNotOptimize(ids);
  state.SetItemsProcessed(static_cast<std::int64_t>(ids));
}
BENCHMARK(BM_peer_sorted_keys_prefix_range)->Unit(benchmark::kMicrosecond);

#ifdef GAVLIN_BENCH_HAVE_MARISA
// The keys are ASCII: the trie holds their bytes.
std::string narrow(const std::wstring& text)
{
  // Converts each character to one byte, which keeps the text intact only while it is ASCII.
  return std::string(text.begin(), text.end());
}

const marisa::Trie& trie()
{
  // Allocated once and never deleted, so it lives as long as the process and no destructor runs at
  // exit.
  static const marisa::Trie* built = [] {
    marisa::Keyset keyset;
    for (const std::wstring& key : keys()) {
      const std::string bytes = narrow(key);
      // The keyset takes its own copy of the bytes, so the temporary string may end with each
      // turn.
      keyset.push_back(bytes.data(), bytes.size());
    }
    auto* t = new marisa::Trie;
    t->build(keyset);
    return t;
  }();
  return *built;
}

const std::vector<std::string>& narrow_queries()
{
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (const std::wstring& q : queries())
      out.push_back(narrow(q));
    return out;
  }();
  return list;
}

void BM_peer_marisa_lookup(benchmark::State& state)
{
  const marisa::Trie& t = trie();
  // One agent serves all queries, which keeps its creation out of the loop. It only points at the
  // query's bytes, so they have to outlive the look-up; here they belong to a static list.
  marisa::Agent agent;
  for (auto _ : state) {
    for (const std::string& q : narrow_queries()) {
      agent.set_query(q.data(), q.size());
      benchmark::DoNotOptimize(t.lookup(agent));
    }
  }
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_peer_marisa_lookup)->Unit(benchmark::kMicrosecond);

void BM_peer_marisa_predictive_search(benchmark::State& state)
{
  const marisa::Trie& t = trie();
  marisa::Agent agent;
  std::size_t ids = 0;
  for (auto _ : state) {
    for (const std::string& q : narrow_queries()) {
      agent.set_query(q.data(), 3);
      // Each call moves on to the next key with the prefix, and the agent remembers the place in
      // between; false means there are no more.
      while (t.predictive_search(agent))
        ++ids;
    }
  }
  benchmark::DoNotOptimize(ids);
  state.SetItemsProcessed(static_cast<std::int64_t>(ids));
}
BENCHMARK(BM_peer_marisa_predictive_search)->Unit(benchmark::kMicrosecond);
#endif

#ifdef GAVLIN_GEOCODING_TEST_DATA
// The writer's 3,000-key tree as stored in an index: a compressed storage of
// 64 words a block, read on demand through its block cache. Cold, every
// look-up starts with an empty cache and decodes each block it reads; warm,
// every block is cached. The same keys in memory, and in marisa-trie, run
// beside them.
struct Stored_streets {
  std::vector<std::wstring> keys;
  std::vector<std::wstring> queries;
  std::shared_ptr<Dictionary_tree> tree;
  std::shared_ptr<Dictionary_impl> stored;
  std::shared_ptr<Dictionary> in_memory;
};

const Stored_streets& stored_streets()
{
  static const Stored_streets built = [] {
    Stored_streets s;
    std::ifstream in(std::string(GAVLIN_GEOCODING_TEST_DATA) + "/dictionary_streets.txt");
    for (std::string line; std::getline(in, line);)
      s.keys.emplace_back(line.begin(), line.end());
    std::mt19937 random(38);
    std::uniform_int_distribution<std::size_t> pick(0, s.keys.size() - 1);
    // Made in the same way as queries(), with every second query changed, but drawn from the keys
    // in the file.
    for (std::size_t q = 0; q < query_count; ++q) {
      std::wstring key = s.keys[pick(random)];
      if (q % 2 == 1)
        key[random() % key.size()] = L'Q';
      s.queries.push_back(key);
    }
    auto file = std::make_shared<Plain_file>();
    file->initialize(std::string(GAVLIN_GEOCODING_TEST_DATA) + "/dictionary_streets.dic");
    auto stream = std::make_shared<Bit_stream>(file);
    // The storage follows 12 bytes of another item.
    stream->set_position(12);
    s.tree = std::make_shared<Dictionary_tree>();
    s.tree->initialize(stream, false);
    s.stored = std::make_shared<Dictionary_impl>();
    s.stored->initialize(s.tree, 0, nullptr);
    // The same keys again without a stored tree, so the difference between the two timings comes
    // from the storage.
    s.in_memory = build_dictionary(s.keys);
    return s;
  }();
  return built;
}

// The body of both the cold and the warm benchmark. They share one static tree, so blocks read by
// an earlier run stay cached for the warm one.
void stored_exact_find(benchmark::State& state, bool cold)
{
  const Stored_streets& s = stored_streets();
  Exact_search_strategy exact;
  Dictionary_tree& tree = *s.tree;
  // The limit a new storage takes holds a thousand blocks: all of this one.
  const std::uint32_t limit = tree.mc_get_adjustable_mem_limit();
  for (auto _ : state) {
    for (const std::wstring& q : s.queries) {
      if (cold) {
        // A limit of zero empties the cache, and the saved limit is put back at once so that the
        // look-up can cache blocks as usual. Both calls are inside the timed loop, so the cold
        // figure includes emptying the cache.
        tree.mc_set_adjustable_mem_limit(0);
        tree.mc_set_adjustable_mem_limit(limit);
      }
      auto found = s.stored->find(q.c_str(), static_cast<std::uint32_t>(q.size()), &exact);
      benchmark::DoNotOptimize(found->has_results());
    }
  }
  state.SetItemsProcessed(state.iterations() * query_count);
}

void BM_dictionary_stored_exact_find_cold_cache(benchmark::State& state)
{
  stored_exact_find(state, true);
}
BENCHMARK(BM_dictionary_stored_exact_find_cold_cache)->Unit(benchmark::kMicrosecond);

void BM_dictionary_stored_exact_find_warm_cache(benchmark::State& state)
{
  stored_exact_find(state, false);
}
BENCHMARK(BM_dictionary_stored_exact_find_warm_cache)->Unit(benchmark::kMicrosecond);

void BM_dictionary_stored_keys_in_memory_exact_find(benchmark::State& state)
{
  const Stored_streets& s = stored_streets();
  Exact_search_strategy exact;
  for (auto _ : state) {
    for (const std::wstring& q : s.queries) {
      auto found = s.in_memory->find(q.c_str(), static_cast<std::uint32_t>(q.size()), &exact);
      benchmark::DoNotOptimize(found->has_results());
    }
  }
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_dictionary_stored_keys_in_memory_exact_find)->Unit(benchmark::kMicrosecond);

#ifdef GAVLIN_BENCH_HAVE_MARISA
void BM_peer_marisa_lookup_stored_keys(benchmark::State& state)
{
  const Stored_streets& s = stored_streets();
  // Static because the library calls a benchmark function several times while it settles on an
  // iteration count; the trie is built in the first call only.
  static const marisa::Trie* t = [&s] {
    marisa::Keyset keyset;
    for (const std::wstring& key : s.keys) {
      const std::string bytes = narrow(key);
      keyset.push_back(bytes.data(), bytes.size());
    }
    auto* built = new marisa::Trie;
    built->build(keyset);
    return built;
  }();
  // Narrowed before the loop, so the conversion is not timed.
  std::vector<std::string> narrow_list;
  for (const std::wstring& q : s.queries)
    narrow_list.push_back(narrow(q));
  marisa::Agent agent;
  for (auto _ : state) {
    for (const std::string& q : narrow_list) {
      agent.set_query(q.data(), q.size());
      benchmark::DoNotOptimize(t->lookup(agent));
    }
  }
  state.SetItemsProcessed(state.iterations() * query_count);
}
BENCHMARK(BM_peer_marisa_lookup_stored_keys)->Unit(benchmark::kMicrosecond);
#endif
#endif

// The million keys' tree as an index stores it, encoded here and read
// through its block cache; every query's answer is checked against the
// in-memory dictionary's once, before anything is timed.
struct Stored_million {
  // Kept beside the tree that reads it so that its size can be reported as well.
  std::shared_ptr<index_encoding::Memory_stream> stream;
  std::shared_ptr<Dictionary_tree> tree;
  std::shared_ptr<Dictionary_impl> stored;
};

// Reads the results to their end, which uses them up. A null pointer gives an empty list, so no
// result object and a result without hits compare as equal.
std::vector<std::uint32_t> ids_of(const std::shared_ptr<Search_results>& found)
{
  std::vector<std::uint32_t> ids;
  Search_result_item item;
  while (found && found->next(&item))
    ids.push_back(item.id);
  return ids;
}

const Stored_million& stored_million()
{
  // Made once and kept for every benchmark that reads it.
  static const Stored_million& built = *[] {
    // Allocated and never deleted, like the tries. If the check below throws, the static stays
    // unset and the next call would start over.
    auto* made = new Stored_million;
    Stored_million& s = *made;
    s.stream = std::make_shared<index_encoding::Memory_stream>(
        index_encoding::encode_dictionary_tree(keys()));
    s.tree = std::make_shared<Dictionary_tree>();
    s.tree->initialize(std::make_shared<Bit_stream>(s.stream), false);
    s.stored = std::make_shared<Dictionary_impl>();
    s.stored->initialize(s.tree, 0, nullptr);
    Exact_search_strategy exact;
    for (const std::wstring& q : queries()) {
      const auto size = static_cast<std::uint32_t>(q.size());
      // Compares whole id lists and not only whether something was found, so the encoded tree also
      // has to number its keys as the dictionary in memory does.
      if (ids_of(s.stored->find(q.c_str(), size, &exact)) !=
          ids_of(dictionary()->find(q.c_str(), size, &exact)))
        throw std::runtime_error(
            "the stored million-key tree answers otherwise than the dictionary in memory");
    }
    return made;
  }();
  return built;
}

void stored_million_exact_find(benchmark::State& state, bool cold)
{
  const Stored_million& s = stored_million();
  Exact_search_strategy exact;
  // Read before the loop, because inside it the limit is zero for a moment and has to return to
  // this value.
  const std::uint32_t limit = s.tree->mc_get_adjustable_mem_limit();
  for (auto _ : state) {
    for (const std::wstring& q : queries()) {
      if (cold) {
        s.tree->mc_set_adjustable_mem_limit(0);
        s.tree->mc_set_adjustable_mem_limit(limit);
      }
      auto found = s.stored->find(q.c_str(), static_cast<std::uint32_t>(q.size()), &exact);
      benchmark::DoNotOptimize(found->has_results());
    }
  }
  // Reports the size of the encoded tree next to the timing.
  state.counters["stored_bytes"] = static_cast<double>(s.stream->size());
  state.SetItemsProcessed(state.iterations() * query_count);
}

void BM_dictionary_stored_million_exact_find_cold_cache(benchmark::State& state)
{
  stored_million_exact_find(state, true);
}
BENCHMARK(BM_dictionary_stored_million_exact_find_cold_cache)->Unit(benchmark::kMicrosecond);

void BM_dictionary_stored_million_exact_find_warm_cache(benchmark::State& state)
{
  stored_million_exact_find(state, false);
}
BENCHMARK(BM_dictionary_stored_million_exact_find_warm_cache)->Unit(benchmark::kMicrosecond);

// Far fewer than the exact queries, since the peer compares each with every key: 20 queries make
// 20 million comparisons per iteration.
constexpr std::size_t fuzzy_queries = 20;

void BM_dictionary_fuzzy_find_one_edit(benchmark::State& state)
{
  Dictionary& d = *dictionary();
  // Made outside the loop, as its constructor goes through all the keys.
  One_edit_strategy strategy;
  for (auto _ : state) {
    for (std::size_t q = 0; q < fuzzy_queries; ++q) {
      const std::wstring& text = queries()[q];
      auto found = d.find(text.c_str(), static_cast<std::uint32_t>(text.size()), &strategy);
      benchmark::DoNotOptimize(found->has_results());
    }
  }
  state.SetItemsProcessed(state.iterations() * fuzzy_queries);
}
BENCHMARK(BM_dictionary_fuzzy_find_one_edit)->Unit(benchmark::kMillisecond);

// Levenshtein distance of at most 1, abandoned as soon as a row exceeds it.
bool within_one_edit(const std::wstring& a, const std::wstring& b, std::vector<unsigned>& row)
{
  // Lengths that differ by two or more need at least two edits. Adding one to a side avoids
  // subtracting unsigned sizes, which would wrap when the other is longer.
  if (a.size() > b.size() + 1 || b.size() > a.size() + 1)
    return false;
  // The caller passes the same buffer for every key, so it is rarely reallocated; what it held
  // before is overwritten.
  row.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = static_cast<unsigned>(j);
  // One row of the distance table is updated in place for each character of a. For OAK against OAQ
  // it starts as 0 1 2 3 and becomes 1 0 1 2, then 2 1 0 1, then 3 2 1 1; the last value is the
  // distance, 1.
  for (std::size_t i = 1; i <= a.size(); ++i) {
    unsigned diagonal = row[0];
    row[0] = static_cast<unsigned>(i);
    unsigned smallest = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const unsigned up = row[j];
      row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
      // Saves the value from the previous row, already overwritten in the row itself, as the
      // diagonal of the next column.
      diagonal = up;
      smallest = std::min(smallest, row[j]);
    }
    // The smallest value of a row never falls in later rows, so once it passes 1 the distance has
    // to as well.
    if (smallest > 1)
      return false;
  }
  // Still needed, as the smallest value may lie in another column: AB against BC ends with the row
  // 2 1 2, a distance of 2.
  return row[b.size()] <= 1;
}

void BM_peer_edit_distance_scan_one_edit(benchmark::State& state)
{
  std::vector<unsigned> row;
  for (auto _ : state) {
    for (std::size_t q = 0; q < fuzzy_queries; ++q) {
      std::size_t hits = 0;
      // Goes over every key without using their order; the length test and the early exit are its
      // only shortcuts.
      for (const std::wstring& k : keys())
        hits += within_one_edit(queries()[q], k, row);
      benchmark::DoNotOptimize(hits);
    }
  }
  state.SetItemsProcessed(state.iterations() * fuzzy_queries);
}
BENCHMARK(BM_peer_edit_distance_scan_one_edit)->Unit(benchmark::kMillisecond);

} // namespace
