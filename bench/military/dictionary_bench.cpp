// The dictionary reader's hot paths beside bare SQLite in the same process:
// content lookups by key through the statement cache against one statement
// prepared by hand and run in a bind/step/reset loop; a paged search with
// two keywords and a class filter against its statement run by hand; and
// the keyword ranking against a plain C++ count of the same tokens in an
// unordered map. Each pair is checked to give equal output before timing.
#include "cim_rule_engine/dictionary_data_provider.h"
#include "cim_rule_engine/dictionary_search.h"

#include "bare_sqlite.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;

#ifndef GAVLIN_BENCH_MILITARY_DICTIONARY
#define GAVLIN_BENCH_MILITARY_DICTIONARY ""
#endif

// One pass of either side makes this many lookups, and both content benchmarks multiply it by the
// iteration count, so their rate reads as lookups per second.
constexpr int lookups = 100000;
const char* const keyword_one = "word1";
const char* const keyword_two = "friend";
const char* const class_name = "Point Symbol";

std::string dictionary_path()
{
  return GAVLIN_BENCH_MILITARY_DICTIONARY;
}

// Marks the state as skipped when the file can't be opened. A caller must return at once on true,
// before open_provider, which aborts the whole process if the source isn't accepted.
bool dictionary_missing(benchmark::State& state)
{
  if (std::FILE* file = std::fopen(dictionary_path().c_str(), "rb")) {
    std::fclose(file);
    return false;
  }
  state.SkipWithError("no dictionary: build the target bench_military_dictionary");
  return true;
}

std::shared_ptr<rule::Dictionary_data_provider> open_provider()
{
  auto provider = std::make_shared<rule::Dictionary_data_provider>();
  if (!provider->set_database_source(dictionary_path()))
    std::abort();
  return provider;
}

// A bare read-only connection of the peers, on the benchmark's file.
struct Bare_connection : military_bench::Bare_connection {
  Bare_connection() : military_bench::Bare_connection(dictionary_path()) {}
};
using military_bench::column_text;

// Filled on the first call and then shared by both lookup loops, so the two sides ask for the same
// keys in the same order. The length test also drops NULL keys, since length(NULL) is NULL. The
// dictionary must hold at least one such key, because callers take an index modulo the size.
const std::vector<std::string>& keys()
{
  static const std::vector<std::string> all = [] {
    Bare_connection bare;
    sqlite3_stmt* statement =
        bare.prepare("SELECT Key FROM ITEMS WHERE length(Key) > 0 ORDER BY ID");
    std::vector<std::string> found;
    while (sqlite3_step(statement) == SQLITE_ROW)
      found.push_back(column_text(statement, 0));
    sqlite3_finalize(statement);
    return found;
  }();
  return all;
}

// Cycles through the keys: with 300 of them, iteration 301 reads the key at index 1 again. The
// byte total gives the optimizer a result to keep and is the figure compared with bare_lookups.
std::size_t provider_lookups(rule::Dictionary_data_provider& provider)
{
  const auto& all = keys();
  std::size_t bytes = 0;
  for (int i = 0; i < lookups; ++i)
    bytes +=
        provider
            .get_content("CONTENT", "ITEMS", "Key", all[static_cast<std::size_t>(i) % all.size()])
            .size();
  return bytes;
}

std::size_t bare_lookups(sqlite3_stmt* statement)
{
  const auto& all = keys();
  std::size_t bytes = 0;
  for (int i = 0; i < lookups; ++i) {
    const std::string& key = all[static_cast<std::size_t>(i) % all.size()];
    // SQLITE_TRANSIENT has SQLite take its own copy of the key. The parameter index 1 is
    // :filter_value, the only parameter in content_sql.
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW)
      bytes += column_text(statement, 0).size();
    // A statement that has been stepped refuses a new binding until it is reset, so this must come
    // before the next key is bound.
    sqlite3_reset(statement);
  }
  return bytes;
}

const char* const content_sql = "SELECT CONTENT FROM ITEMS WHERE Key = :filter_value";

void BM_content_lookups_provider(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  const auto provider = open_provider();
  Bare_connection bare;
  sqlite3_stmt* statement = bare.prepare(content_sql);
  // This full untimed pass also fills keys() before the loop starts. On a mismatch no return is
  // needed: a skipped state makes the timed loop run zero times.
  if (provider_lookups(*provider) != bare_lookups(statement))
    state.SkipWithError("the two sides read different content");
  sqlite3_finalize(statement);
  for (auto _ : state)
    benchmark::DoNotOptimize(provider_lookups(*provider));
  state.SetItemsProcessed(state.iterations() * lookups);
}

void BM_content_lookups_bare_sqlite(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  Bare_connection bare;
  sqlite3_stmt* statement = bare.prepare(content_sql);
  for (auto _ : state)
    benchmark::DoNotOptimize(bare_lookups(statement));
  sqlite3_finalize(statement);
  state.SetItemsProcessed(state.iterations() * lookups);
}

std::vector<std::string> provider_page(rule::Dictionary_search& search)
{
  // The benchmark hands in the same search object on each iteration, so the previous round's
  // keywords and filter are cleared first.
  search.clear();
  search.add_keyword(keyword_one);
  search.add_keyword(keyword_two);
  search.add_filter("CLASS", class_name);
  std::vector<std::string> page;
  search.search("", 20, 25, page);
  return page;
}

// The statement the search runs, with its values bound by hand.
const char* const search_sql = "SELECT NAME FROM ITEMS WHERE length(Key) > 0 AND (CLASS = (SELECT "
                               "ID FROM CLASSES WHERE NAME = :v1)) AND "
                               "TAGS LIKE :v2 ESCAPE '\\' AND TAGS LIKE :v3 ESCAPE '\\'";

// Named parameters are numbered by first appearance, so values[0] goes to :v1 and so on. The
// keywords are bound in the reverse of the order provider_page adds them. They hold no %, _ or
// backslash, so they enter the LIKE patterns without escaping.
std::vector<std::string> bare_page(sqlite3_stmt* statement)
{
  const std::string values[] = {class_name, std::string("%") + keyword_two + "%",
                                std::string("%") + keyword_one + "%"};
  for (int i = 0; i < 3; ++i)
    sqlite3_bind_text(statement, i + 1, values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  std::vector<std::string> names;
  // Reads all matches and cuts the page out afterwards, as the statement has no LIMIT.
  while (sqlite3_step(statement) == SQLITE_ROW)
    names.push_back(column_text(statement, 0));
  sqlite3_reset(statement);
  // Guards the iterator arithmetic below, which needs more than 20 names. With 30 matches the page
  // is indexes 20 to 29; with 100 it is 20 to 44, the 25 names provider_page asks for.
  if (names.size() <= 20)
    return {};
  return std::vector<std::string>(names.begin() + 20,
                                  names.begin() + std::min<std::size_t>(names.size(), 45));
}

void BM_paged_search_provider(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  rule::Dictionary_search search(open_provider());
  Bare_connection bare;
  sqlite3_stmt* statement = bare.prepare(search_sql);
  const auto page = provider_page(search);
  // An empty page counts as a failure too, so two searches that both find nothing can't pass as
  // equal.
  if (page.empty() || page != bare_page(statement))
    state.SkipWithError("the two sides found different pages");
  sqlite3_finalize(statement);
  for (auto _ : state)
    benchmark::DoNotOptimize(provider_page(search));
}

void BM_paged_search_bare_sqlite(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  Bare_connection bare;
  sqlite3_stmt* statement = bare.prepare(search_sql);
  for (auto _ : state)
    benchmark::DoNotOptimize(bare_page(statement));
  sqlite3_finalize(statement);
}

std::vector<std::string>
provider_ranking(const std::shared_ptr<rule::Dictionary_data_provider>& provider)
{
  rule::Dictionary_search search(provider); // a new search reads the keywords afresh
  // The huge count asks for the whole ranking instead of a page, to match the full list
  // bare_ranking returns.
  return search.available_keywords(0, 1 << 30);
}

// The same tokens counted in an unordered map, ranked by count, then bytes.
std::vector<std::string> bare_ranking(sqlite3_stmt* statement)
{
  std::unordered_map<std::string, std::size_t> counts;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const std::string tags = column_text(statement, 0);
    std::size_t start = 0;
    // Splits at semicolons, strips leading whitespace only and drops blank tokens. "a; b ;;c"
    // gives "a", "b " with its trailing space, and "c".
    while (start < tags.size()) {
      std::size_t end = tags.find(';', start);
      if (end == std::string::npos)
        end = tags.size();
      // The search doesn't stop at end, so for a blank token it lands on the semicolon or beyond;
      // the test against end rejects that.
      const std::size_t first = tags.find_first_not_of(" \t\n\v\f\r", start);
      if (first != std::string::npos && first < end)
        ++counts[tags.substr(first, end - first)];
      start = end + 1;
    }
  }
  sqlite3_reset(statement);
  std::vector<std::pair<std::string, std::size_t>> ranked(counts.begin(), counts.end());
  // Keys are unique, so the tie-break on the text leaves no two entries equal and the result
  // doesn't depend on the map's iteration order. Counts b:2, a:2, c:5 rank as c, a, b.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::vector<std::string> keywords;
  keywords.reserve(ranked.size());
  for (auto& entry : ranked)
    keywords.push_back(std::move(entry.first));
  return keywords;
}

// DISTINCT makes a token's count the number of times it occurs across different TAGS texts, not
// across items: ten items with the same text add one.
const char* const tags_sql = "SELECT DISTINCT TAGS FROM ITEMS";

void BM_keyword_ranking_provider(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  const auto provider = open_provider();
  Bare_connection bare;
  sqlite3_stmt* statement = bare.prepare(tags_sql);
  if (provider_ranking(provider) != bare_ranking(statement))
    state.SkipWithError("the two sides ranked different keywords");
  sqlite3_finalize(statement);
  for (auto _ : state)
    benchmark::DoNotOptimize(provider_ranking(provider));
}

void BM_keyword_ranking_unordered_map(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  Bare_connection bare;
  sqlite3_stmt* statement = bare.prepare(tags_sql);
  for (auto _ : state)
    benchmark::DoNotOptimize(bare_ranking(statement));
  sqlite3_finalize(statement);
}

} // namespace

// Each provider row is registered next to its bare counterpart, so the two run one after the other
// and are listed together.
BENCHMARK(BM_content_lookups_provider)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_content_lookups_bare_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_paged_search_provider)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_paged_search_bare_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_keyword_ranking_provider)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_keyword_ranking_unordered_map)->Unit(benchmark::kMillisecond);
