// The scoring and house-number plugins at candidate rate. The score
// calculator compares a million pairs of street names (5 to 30
// characters, most pairs a name and a misspelling of it) beside a plain
// Wagner-Fischer distance over the same pairs (unit costs, the full matrix
// of each pair); MatchHouseToRange places houses in ranges through its
// plugin interface, as a virtual value calls it once per candidate.
#include "engine/plugins/match_house_to_range.h"
#include "engine/plugins/score_calculator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geocoding;

namespace {

constexpr std::size_t pair_count = 1000000;

struct Name_pairs {
  std::vector<std::wstring> texts;
  std::vector<std::wstring> targets;
};

std::wstring street_name(std::mt19937& rng)
{
  static const wchar_t* const syllables[] = {
      L"MA", L"IN",  L"EL", L"OAK", L"SPR", L"ING", L"FIE", L"LD", L"WA", L"SH",  L"ING", L"TON",
      L" ",  L"LIN", L"CO", L"LN",  L"HI",  L"LL",  L"RO",  L"AD", L"ST", L"AVE", L"KE",  L"NN"};
  std::uniform_int_distribution<int> length(5, 30);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(syllables) - 1);
  const std::size_t n = static_cast<std::size_t>(length(rng));
  std::wstring s;
  while (s.size() < n)
    s += syllables[pick(rng)];
  s.resize(n);
  return s;
}

// A misspelling: a few characters changed, dropped or doubled.
std::wstring misspell(std::wstring s, std::mt19937& rng)
{
  std::uniform_int_distribution<int> edits(1, 3);
  for (int e = edits(rng); e > 0 && s.size() > 2; --e) {
    std::uniform_int_distribution<std::size_t> at(0, s.size() - 1);
    const std::size_t i = at(rng);
    switch (rng() % 3) {
    case 0:
      s[i] = static_cast<wchar_t>(L'A' + rng() % 26);
      break;
    case 1:
      s.erase(i, 1);
      break;
    default:
      s.insert(i, 1, s[i]);
      break;
    }
  }
  return s;
}

const Name_pairs& name_pairs()
{
  static const Name_pairs pairs = [] {
    Name_pairs p;
    std::mt19937 rng(140);
    p.texts.reserve(pair_count);
    p.targets.reserve(pair_count);
    for (std::size_t i = 0; i < pair_count; ++i) {
      p.texts.push_back(street_name(rng));
      p.targets.push_back(rng() % 10 < 7 ? misspell(p.texts.back(), rng) : street_name(rng));
    }
    return p;
  }();
  return pairs;
}

void BM_score_calculator_street_names(benchmark::State& state)
{
  const Name_pairs& pairs = name_pairs();
  // As CalculateScore sets it up from a table without items.
  Advanced_score_calculator calculator;
  calculator.set_insignificant_character(L" ", 0.0);
  calculator.set_double_characters(L" ", 0.0);
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t i = 0; i < pair_count; ++i)
      sum += calculator.calculate(pairs.texts[i], pairs.targets[i], nullptr, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(BM_score_calculator_street_names)->Unit(benchmark::kMillisecond);

// The textbook distance: one (n+1) x (m+1) matrix per pair.
std::size_t wagner_fischer(const std::wstring& a, const std::wstring& b)
{
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::size_t> d((n + 1) * (m + 1));
  for (std::size_t i = 0; i <= n; ++i)
    d[i * (m + 1)] = i;
  for (std::size_t j = 0; j <= m; ++j)
    d[j] = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i * (m + 1) + j] = std::min({d[(i - 1) * (m + 1) + j] + 1, d[i * (m + 1) + j - 1] + 1,
                                     d[(i - 1) * (m + 1) + j - 1] + cost});
    }
  return d[n * (m + 1) + m];
}

void BM_peer_wagner_fischer_street_names(benchmark::State& state)
{
  const Name_pairs& pairs = name_pairs();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < pair_count; ++i)
      sum += wagner_fischer(pairs.texts[i], pairs.targets[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(BM_peer_wagner_fischer_street_names)->Unit(benchmark::kMillisecond);

class House_arguments final : public Value_buffer {
public:
  std::uint32_t size() const override { return 4; }
  bool get_value(std::uint32_t index, Variant& out) override
  {
    out = values[index];
    return true;
  }
  const Variant& get_value_ex(std::uint32_t index) const override { return values[index]; }
  Variant values[4];
};

void BM_match_house_to_range(benchmark::State& state)
{
  Plugin_match_house_to_range plugin;
  Property_set_impl settings;
  plugin.initialize(settings, nullptr, {});
  // Houses inside, on the wrong side of and outside their ranges, some with
  // letters, as street candidates of one address search meet them.
  std::vector<House_arguments> calls(64);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const int from = 100 * static_cast<int>(i % 13 + 1);
    const bool letter = i % 4 == 0;
    calls[i].values[0] =
        Variant(std::to_wstring(from + static_cast<int>(i * 7 % 150)) + (letter ? L"A" : L""));
    calls[i].values[1] = Variant(std::to_wstring(from) + (letter ? L"A" : L""));
    calls[i].values[2] = Variant(std::to_wstring(from + 98) + (letter ? L"A" : L""));
    calls[i].values[3] = Variant(i % 3 == 0 ? L"O" : L"E");
  }
  Property_set_impl properties;
  Variant result;
  std::size_t i = 0;
  for (auto _ : state) {
    plugin.calculate(&calls[i++ % calls.size()], &properties, result);
    benchmark::DoNotOptimize(&result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_match_house_to_range);

} // namespace
