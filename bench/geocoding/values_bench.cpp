// The geocoding engine's value helpers beside what a user would reach for
// instead: the case-insensitive comparison against ICU's, property set
// lookups against a plain hash map of wide keys, and a text value read as a
// number against wcstod.
#include "geocoding/gc_stricmp.h"
#include "geocoding/property_set.h"
#include "geocoding/variant.h"

#include <benchmark/benchmark.h>

#include <cwchar>
#include <cwctype>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#endif

using namespace Wexo_ostrel::Geocoding;

namespace {

constexpr std::size_t pair_count = 1000000;
constexpr std::size_t key_count = 10000;

// Street-name-like words, half the pairs equal but for case, so that the
// comparison runs to the end as often as it stops early.
std::vector<std::wstring> make_words(std::size_t count, unsigned seed)
{
  // The words depend only on the seed, so calls with the same count and seed return equal lists.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(3, 16), letter(0, 25), upper(0, 3);
  std::vector<std::wstring> words(count);
  for (auto& w : words) {
    // Words have 3 to 16 letters, and about one letter in four is a capital. All are ASCII, which
    // the conversions further down rely on.
    const int n = length(random);
    for (int i = 0; i < n; ++i)
      w.push_back(static_cast<wchar_t>((upper(random) == 0 ? L'A' : L'a') + letter(random)));
  }
  return words;
}

struct Word_pairs {
  // The order matters: members are initialised as declared, and b starts as a copy of a.
  std::vector<std::wstring> a, b;
  Word_pairs() : a(make_words(pair_count, 1)), b(a)
  {
    std::mt19937 random(2);
    for (std::size_t i = 0; i < b.size(); ++i) {
      // Odd pairs get an unrelated word, which usually differs within the first letters. Even
      // pairs keep the same letters and have about half of them raised to upper case, so the
      // comparison must go through the whole word.
      if (i % 2) {
        b[i] = make_words(1, static_cast<unsigned>(i))[0];
      } else {
        for (auto& c : b[i])
          c = static_cast<wchar_t>(random() % 2 ? std::towupper(c) : c);
      }
    }
  }
};

// Built once, on first use, and shared by both comparison benchmarks.
const Word_pairs& word_pairs()
{
  static const Word_pairs pairs;
  return pairs;
}

void BM_gc_stricmp(benchmark::State& state)
{
  const Word_pairs& p = word_pairs();
  for (auto _ : state) {
    // Counts the pairs whose first word sorts before the second, so that each comparison feeds a
    // result.
    int sum = 0;
    for (std::size_t i = 0; i < pair_count; ++i)
      sum += gc_stricmp(p.a[i], p.b[i]) < 0;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(BM_gc_stricmp)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_ICU
void BM_icu_u_strcasecmp(benchmark::State& state)
{
  const Word_pairs& p = word_pairs();
  std::vector<std::u16string> a, b;
  // Converted before the timed loop, so only the comparison is measured. With ASCII letters each
  // wide character becomes exactly one UTF-16 unit.
  for (std::size_t i = 0; i < pair_count; ++i) {
    a.emplace_back(p.a[i].begin(), p.a[i].end());
    b.emplace_back(p.b[i].begin(), p.b[i].end());
  }
  for (auto _ : state) {
    int sum = 0;
    for (std::size_t i = 0; i < pair_count; ++i)
      sum += u_strcasecmp(reinterpret_cast<const UChar*>(a[i].c_str()),
                          reinterpret_cast<const UChar*>(b[i].c_str()), U_FOLD_CASE_DEFAULT) < 0;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(BM_icu_u_strcasecmp)->Unit(benchmark::kMillisecond);
#endif

// The list is generated anew on each call, but the fixed seed gives both look-up benchmarks the
// same keys.
std::vector<std::wstring> lookup_keys()
{
  return make_words(key_count, 3);
}

void BM_property_set_lookup(benchmark::State& state)
{
  Property_set_impl set;
  std::vector<std::string> keys;
  for (const auto& w : lookup_keys()) {
    // Narrowing character by character loses nothing here, because the words hold only ASCII
    // letters.
    keys.emplace_back(w.begin(), w.end());
    set.set_property(keys.back(), Variant(7));
  }
  Variant value;
  for (auto _ : state) {
    int found = 0;
    // The keys searched are the ones just stored, so this measures successful look-ups.
    for (const auto& k : keys)
      found += set.get_property(k, value);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * key_count);
}
BENCHMARK(BM_property_set_lookup);

void BM_unordered_map_wstring_lookup(benchmark::State& state)
{
  std::unordered_map<std::wstring, Variant> map;
  const auto keys = lookup_keys();
  for (const auto& k : keys)
    map[k] = Variant(7);
  Variant value;
  // One iteration looks up all 10,000 keys; the item count below turns that into a rate per
  // look-up.
  for (auto _ : state) {
    int found = 0;
    for (const auto& k : keys) {
      const auto it = map.find(k);
      if (it != map.end()) {
        // get_property is handed a Variant to fill, so the map side copies its value out too.
        value = it->second;
        ++found;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * key_count);
}
BENCHMARK(BM_unordered_map_wstring_lookup);

// Numbers between minus and plus one million, written with six decimals: 1234.5 becomes
// 1234.500000. The fixed seed gives both benchmarks the same texts.
std::vector<std::wstring> number_texts()
{
  std::mt19937 random(4);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::vector<std::wstring> texts;
  for (int i = 0; i < 10000; ++i)
    texts.push_back(std::to_wstring(value(random)));
  return texts;
}

void BM_variant_text_to_double(benchmark::State& state)
{
  // The variants are built from the texts before timing, so the loop holds only the conversion to
  // double and the sum.
  std::vector<Variant> values;
  for (auto& t : number_texts())
    values.emplace_back(t);
  for (auto _ : state) {
    double sum = 0;
    for (const auto& v : values)
      sum += static_cast<double>(v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_variant_text_to_double);

void BM_wcstod(benchmark::State& state)
{
  // Generated once outside the loop; each pass then parses all 10,000 texts again.
  const auto texts = number_texts();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& t : texts)
      sum += std::wcstod(t.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_wcstod);

} // namespace
