// The main road of military symbols beside bare SQLite in the same
// process: 10,000 constructions over 300 distinct identifiers of the
// 20,000-item benchmark dictionary, through the shared dictionary with the
// MIL-STD-2525C engine, against the statements a hand-written reader would
// run for the same output (the central icon query, the piece's content,
// its label rules, each rule's tuple and its two JSON texts), prepared once
// and run in bind/step/reset loops. Warm rows keep the dictionary; cold
// rows open it afresh for every pass, so its engine asks every icon and
// its caches start empty. Each pair is checked to give equal output first.
#include "cim_rule_engine/symbol_dictionary.h"
#include "cim_rule_engine_plugin/standard_rule_engines.h"

#include "bare_sqlite.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;

#ifndef GAVLIN_BENCH_MILITARY_FOLDER
#define GAVLIN_BENCH_MILITARY_FOLDER ""
#endif

constexpr int constructions = 10000;
constexpr std::size_t distinct = 300;

std::string folder()
{
  return std::string(GAVLIN_BENCH_MILITARY_FOLDER) + "/";
}

bool dictionary_missing(benchmark::State& state)
{
  if (std::FILE* file = std::fopen((folder() + "mil2525c.dat").c_str(), "rb")) {
    std::fclose(file);
    return false;
  }
  state.SkipWithError("no dictionary: build the target bench_military_dictionary");
  return true;
}

struct Bare_connection : military_bench::Bare_connection {
  Bare_connection() : military_bench::Bare_connection(folder() + "mil2525c.dat") {}
};
using military_bench::column_text;

// The first 300 point symbols that have label rules.
const std::vector<std::string>& identifiers()
{
  static const std::vector<std::string> all = [] {
    Bare_connection bare;
    sqlite3_stmt* statement = bare.prepare("SELECT Key FROM ITEMS WHERE CLASS = 1 AND length(Key) "
                                           "= 15 AND LabelRules <> '' ORDER BY ID");
    std::vector<std::string> found;
    while (found.size() < distinct && sqlite3_step(statement) == SQLITE_ROW)
      found.push_back(column_text(statement, 0));
    sqlite3_finalize(statement);
    return found;
  }();
  return all;
}

std::shared_ptr<rule::Symbol_dictionary> open_dictionary()
{
  rule::Symbol_dictionary::register_rule_engine("mil2525c", plugin::Mil2525c_rule_engine::create);
  auto dictionary = rule::Symbol_dictionary::get_instance_by_name("mil2525c", folder());
  if (!dictionary)
    std::abort();
  return dictionary;
}

// Every text of the pieces, in order, for the equality check.
std::string dictionary_pass(rule::Symbol_dictionary& dictionary, std::vector<std::string>* out)
{
  const auto& all = identifiers();
  std::size_t bytes = 0;
  rule::Symbol_attributes attributes{{"sic", std::string()}};
  auto& sic = *boost::any_cast<std::string>(&attributes["sic"]);
  for (int i = 0; i < constructions; ++i) {
    sic = all[static_cast<std::size_t>(i) % all.size()];
    for (const auto& piece : dictionary.construct_cim_symbol(attributes)) {
      bytes += piece.second->main_symbol_str().size();
      if (out)
        out->push_back(piece.second->main_symbol_str());
      for (const auto& label : piece.second->labels()) {
        bytes += label.symbol_json.size() + label.placement_json.size();
        if (out) {
          out->push_back(label.symbol_json);
          out->push_back(label.expression);
          out->push_back(label.placement_json);
        }
      }
    }
  }
  return std::to_string(bytes);
}

// The statements of one construction, prepared once.
struct Bare_reader {
  Bare_connection bare;
  sqlite3_stmt* icon = bare.prepare(
      "SELECT Key FROM ITEMS WHERE CLASS = (SELECT ID FROM CLASSES WHERE NAME = 'Point Symbol') "
      "AND Key = ?");
  sqlite3_stmt* content = bare.prepare("SELECT CONTENT FROM ITEMS WHERE Key = ?");
  sqlite3_stmt* labels = bare.prepare("SELECT LabelRules FROM ITEMS WHERE Key = ?");
  sqlite3_stmt* rule =
      bare.prepare("SELECT Symbol, Expression, Placement FROM LabelRules WHERE ID = ?");
  sqlite3_stmt* by_id = bare.prepare("SELECT CONTENT FROM ITEMS WHERE ID = ?");
  ~Bare_reader()
  {
    for (sqlite3_stmt* statement : {icon, content, labels, rule, by_id})
      sqlite3_finalize(statement);
  }

  static std::string scalar(sqlite3_stmt* statement, const std::string& value)
  {
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    std::string text;
    if (sqlite3_step(statement) == SQLITE_ROW)
      text = column_text(statement, 0);
    sqlite3_reset(statement);
    return text;
  }

  std::string pass(std::vector<std::string>* out)
  {
    const auto& all = identifiers();
    std::size_t bytes = 0;
    for (int i = 0; i < constructions; ++i) {
      const std::string& key = all[static_cast<std::size_t>(i) % all.size()];
      bytes += scalar(icon, key.substr(0, 10)).size();
      const std::string json = scalar(content, key);
      bytes += json.size();
      if (out)
        out->push_back(json);
      std::istringstream ids(scalar(labels, key));
      for (std::string id; std::getline(ids, id, ';');) {
        sqlite3_bind_text(rule, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        std::string symbol, expression, placement;
        if (sqlite3_step(rule) == SQLITE_ROW) {
          symbol = column_text(rule, 0);
          expression = column_text(rule, 1);
          placement = column_text(rule, 2);
        }
        sqlite3_reset(rule);
        const std::string symbol_json = scalar(by_id, symbol);
        const std::string placement_json = scalar(by_id, placement);
        bytes += symbol_json.size() + placement_json.size();
        if (out) {
          out->push_back(symbol_json);
          out->push_back(expression);
          out->push_back(placement_json);
        }
      }
    }
    return std::to_string(bytes);
  }
};

bool same_output()
{
  std::vector<std::string> ours, bare;
  {
    const auto dictionary = open_dictionary();
    dictionary_pass(*dictionary, &ours);
  }
  Bare_reader reader;
  reader.pass(&bare);
  return !ours.empty() && ours == bare;
}

void BM_symbols_warm_dictionary(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  if (!same_output()) {
    state.SkipWithError("the two sides read different symbols");
    return;
  }
  const auto dictionary = open_dictionary();
  dictionary_pass(*dictionary, nullptr);
  for (auto _ : state)
    benchmark::DoNotOptimize(dictionary_pass(*dictionary, nullptr));
  state.SetItemsProcessed(state.iterations() * constructions);
}

void BM_symbols_cold_dictionary(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  for (auto _ : state) {
    // Nobody else holds it: each pass opens the file and starts cold.
    const auto dictionary = open_dictionary();
    benchmark::DoNotOptimize(dictionary_pass(*dictionary, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * constructions);
}

void BM_symbols_bare_sqlite(benchmark::State& state)
{
  if (dictionary_missing(state))
    return;
  Bare_reader reader;
  for (auto _ : state)
    benchmark::DoNotOptimize(reader.pass(nullptr));
  state.SetItemsProcessed(state.iterations() * constructions);
}

// Interleaved so that each pair runs under the same machine load.
BENCHMARK(BM_symbols_warm_dictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_symbols_bare_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_symbols_cold_dictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_symbols_bare_sqlite)->Unit(benchmark::kMillisecond);

} // namespace
