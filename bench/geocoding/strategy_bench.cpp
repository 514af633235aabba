// The parser's fuzzy cost model beside the plain code a user would write
// instead: search vectors for every position of a million street-like keys
// (reported per position), and exact grammar-dictionary look-ups of a
// million texts against std::unordered_map over the same upper-cased texts.
#include "engine/grammar_dictionary.h"
#include "engine/search_strategy_impl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Wexo_ostrel::Geocoding;

namespace {

constexpr std::size_t key_count = 1000000;

// Each key joins two to seven fragments, with case and spaces mixed. Short keys repeat often: two
// fragments allow only 576 combinations.
const std::vector<std::wstring>& keys()
{
  static const std::vector<std::wstring> all = [] {
    static const wchar_t* const parts[] = {L"Ma",   L"in", L"OAK",  L"el",  L"M",    L"St",
                                           L"Nor",  L"th", L"PARK", L"Ave", L" ",    L"Hill",
                                           L"ROSE", L"W",  L"Br",   L"ook", L"Lake", L"VIEW",
                                           L"Ced",  L"ar", L"Pine", L"Rid", L"ge",   L"S"};
    std::mt19937 random(135);
    // The upper bound 23 is the last index of parts, so the two must change together.
    std::uniform_int_distribution<int> part(0, 23), count(2, 7);
    std::vector<std::wstring> out;
    out.reserve(key_count);
    while (out.size() < key_count) {
      std::wstring key;
      for (int n = count(random); n > 0; --n)
        key += parts[part(random)];
      out.push_back(key);
    }
    return out;
  }();
  return all;
}

Character_list_item item(const wchar_t* characters, double level)
{
  Character_list_item i;
  i.characters = characters;
  i.level = level;
  return i;
}

// Level and direction are the same for all transitions; only the strings and the type vary.
Transition_item transition(const wchar_t* from, const wchar_t* to, std::uint8_t type)
{
  Transition_item t;
  t.from = from;
  t.to = to;
  t.type = type;
  t.level = 90;
  t.both_directions = true;
  return t;
}

// A default-like table; with substitutions it also carries a few string
// transitions, so every position searches the substitution keys too.
Equivalency_table table(bool substitutions)
{
  Equivalency_table t;
  t.transitions.push_back(transition(L"ao", L"eu", 2));
  t.transitions.push_back(transition(L"ck", L"kq", 2));
  t.transitions.push_back(transition(L"s", L"z", 1));
  // This is the only difference between the two search vector benchmarks, so the gap in their
  // results is the cost of these two entries.
  if (substitutions) {
    t.transitions.push_back(transition(L"st,str", L"street", 1));
    t.transitions.push_back(transition(L"ave", L"avenue", 1));
  }
  t.insignificant_characters.push_back(item(L"aeiouy", 90));
  t.double_characters.push_back(item(L"lstnmr", 90));
  t.last_skip_characters.push_back(item(L"se", 90));
  Penalties_list_item p;
  p.max_penalties = {0, 1, 1, 1, 2, 2, 3};
  p.level = 90;
  t.penalties.push_back(p);
  return t;
}

// One iteration handles a whole key, so the time per iteration is per key, while the item rate is
// per position. A key such as OAK adds three positions.
void search_vectors(benchmark::State& state, bool substitutions)
{
  // Declared before the strategy, which receives its address, and therefore destroyed after it.
  const Equivalency_table t = table(substitutions);
  Search_strategy_impl strategy;
  strategy.initialize(&t, nullptr);
  strategy.set_spelling_sensitivity(80, nullptr);
  const auto& all = keys();
  // One result object serves all calls, so building a fresh one is not part of the measured cost.
  Search_strategy::Vector vector;
  std::size_t next = 0;
  std::int64_t positions = 0;
  for (auto _ : state) {
    const std::wstring& key = all[next];
    // Wraps from the last key to the first, because the library chooses the iteration count and it
    // may exceed the number of keys.
    next = next + 1 == all.size() ? 0 : next + 1;
    const auto length = static_cast<std::uint32_t>(key.size());
    for (std::uint32_t p = 0; p < length; ++p) {
      strategy.get_search_vector(key.c_str(), length, p, vector);
      benchmark::DoNotOptimize(vector.characters.data());
    }
    positions += length;
  }
  state.SetItemsProcessed(positions);
}

void BM_search_vector_per_position(benchmark::State& state)
{
  search_vectors(state, false);
}
BENCHMARK(BM_search_vector_per_position);

void BM_search_vector_per_position_with_substitutions(benchmark::State& state)
{
  search_vectors(state, true);
}
BENCHMARK(BM_search_vector_per_position_with_substitutions);

// The stored texts upper-cased, in a shuffled order: both sides look up
// the same folded texts.
std::wstring upper(const std::wstring& text)
{
  std::wstring out(text);
  for (wchar_t& c : out)
    c = static_cast<wchar_t>(upper_case(static_cast<std::uint32_t>(c)));
  return out;
}

// Every query comes from a stored key, so the map benchmark measures hits only. Repeated keys stay
// in the list and are looked up as often as they were generated.
const std::vector<std::wstring>& queries()
{
  static const std::vector<std::wstring> all = [] {
    std::vector<std::wstring> out;
    out.reserve(key_count);
    for (const std::wstring& k : keys())
      out.push_back(upper(k));
    // The shuffle keeps the look-ups from following the order in which the keys were inserted.
    std::mt19937 random(136);
    std::shuffle(out.begin(), out.end(), random);
    return out;
  }();
  return all;
}

void BM_grammar_dictionary_find(benchmark::State& state)
{
  // The library may call this function several times while it settles on an iteration count. The
  // static builds the dictionary once for all those calls, and it is never deleted, so no time
  // goes into tearing it down at exit.
  static const auto* dictionary = [] {
    auto* d = new Grammar_dictionary<int>();
    // Static, so the address handed to add_string stays valid as long as the dictionary. All texts
    // share this one item.
    static const int item = 1;
    // The keys go in as generated, while the queries are upper-cased; the map below has to
    // upper-case its keys itself.
    for (const std::wstring& k : keys())
      d->add_string(k.c_str(), &item);
    // Runs once, after the last text is added and before the first look-up.
    d->compact();
    return d;
  }();
  const auto& q = queries();
  std::size_t next = 0;
  for (auto _ : state) {
    // Cleared for each look-up, so no result carries over from the one before.
    Grammar_dictionary<int>::Value* v = nullptr;
    benchmark::DoNotOptimize(dictionary->find(q[next].c_str(), &v));
    next = next + 1 == q.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_grammar_dictionary_find);

void BM_unordered_map_find(benchmark::State& state)
{
  // emplace leaves an existing entry alone, so keys that are equal after upper-casing share one
  // entry and the map holds fewer than a million.
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::wstring, int>();
    for (const std::wstring& k : keys())
      m->emplace(upper(k), 1);
    return m;
  }();
  const auto& q = queries();
  std::size_t next = 0;
  for (auto _ : state) {
    // Keeps the returned iterator alive as a result; otherwise the compiler could drop the
    // look-up.
    benchmark::DoNotOptimize(map->find(q[next]));
    next = next + 1 == q.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_unordered_map_find);

} // namespace
