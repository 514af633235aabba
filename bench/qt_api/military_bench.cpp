// The military symbology classes beside the plain work they stand for:
// SymbolDictionary::findSymbols with two keywords and one filter over a
// generated 20,000-symbol dictionary beside the same statement run through
// bare SQLite on the same file (prepared once, bound, stepped, names
// collected); MessageProcessor::processMessage of 10,000 update messages
// beside the core processor's process_message of the same property sets,
// each on its own message group of one running map. Generating the file,
// the messages and the first drawing of every message are not timed, so
// both processors update graphics they hold. Run pinned to one core:
//   taskset -c 12 build/release/bench/qt_api/military_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "qt_api/group_layer.h"
#include "qt_api/symbols/message_helper.h"
#include "qt_api/symbols/message_processor.h"
#include "qt_api/symbols/symbol_dictionary.h"

#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/group_layer_impl.h"

#include "map_renderer/message_processor_keys.h"
#include "map_renderer/property_set.h"
#include "military_message_test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace rule = Wexo_ostrel::Cim_rule_engine;

constexpr int symbol_count = 20000;
constexpr int message_count = 10000;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "military_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void exec(sqlite3* db, const std::string& sql)
{
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

// Symbol i has the tags a<i % 50>, b<(i / 50) % 40>, a shared word and its
// kind, and the category c<i % 20>: the keywords a07 and b13 with the
// category c17 pick 10 symbols.
void write_dictionary(const std::string& path)
{
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  exec(db,
       "CREATE TABLE CLASSES (ID INTEGER PRIMARY KEY, NAME TEXT);"
       "INSERT INTO CLASSES VALUES (1, 'Point Symbol'), (2, 'Line Symbol'), (3, 'Polygon Symbol');"
       "CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME TEXT, Key TEXT, CATEGORY TEXT, CLASS "
       "INTEGER,"
       " TAGS TEXT, CONTENT TEXT);"
       "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO ITEMS VALUES (?, ?, ?, ?, ?, ?, '{}')", -1, &insert, nullptr);
  char text[128];
  for (int i = 0; i < symbol_count; ++i) {
    sqlite3_bind_int(insert, 1, i + 1);
    std::snprintf(text, sizeof text, "Symbol %d", i);
    sqlite3_bind_text(insert, 2, text, -1, SQLITE_TRANSIENT);
    std::snprintf(text, sizeof text, "K%05d", i);
    sqlite3_bind_text(insert, 3, text, -1, SQLITE_TRANSIENT);
    std::snprintf(text, sizeof text, "c%d", i % 20);
    sqlite3_bind_text(insert, 4, text, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 5, i % 3 + 1);
    std::snprintf(text, sizeof text, "a%02d;b%02d;Generic;%s", i % 50, (i / 50) % 40,
                  i % 3 == 0   ? "Unit"
                  : i % 3 == 1 ? "Route"
                               : "Zone");
    sqlite3_bind_text(insert, 6, text, -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

struct Dictionary_data {
  QTemporaryDir dir;
  std::string file;
  std::unique_ptr<Gavlin::SymbolDictionary> dictionary;
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;

  Dictionary_data()
  {
    file = dir.path().toStdString() + "/bench_dictionary.dat";
    write_dictionary(file);
    // The public dictionary registers the standard's own engine.
    std::rename(file.c_str(), (dir.path().toStdString() + "/mil2525c.dat").c_str());
    file = dir.path().toStdString() + "/mil2525c.dat";
    dictionary = std::make_unique<Gavlin::SymbolDictionary>(Gavlin::SymbolDictionaryType::Mil2525C,
                                                            dir.path());
    if (!dictionary->isValid())
      throw std::runtime_error("the dictionary did not open");
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT NAME FROM ITEMS WHERE length(Key) > 0 AND CATEGORY IN (?)"
                       " AND TAGS LIKE ? ESCAPE '\\' AND TAGS LIKE ? ESCAPE '\\'",
                       -1, &statement, nullptr);
  }
  ~Dictionary_data()
  {
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
};

Dictionary_data& dictionary_data()
{
  application();
  static Dictionary_data data;
  return data;
}

void BM_find_symbols_public(benchmark::State& state)
{
  auto& data = dictionary_data();
  const QStringList keywords{"a07", "b13"};
  const QMap<QString, QStringList> filters{{"CATEGORY", {"c17"}}};
  for (auto _ : state) {
    auto found = data.dictionary->findSymbols(keywords, filters);
    if (found.size() != 10)
      state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_find_symbols_public)->Unit(benchmark::kMicrosecond);

void BM_find_symbols_bare_sqlite(benchmark::State& state)
{
  auto& data = dictionary_data();
  for (auto _ : state) {
    sqlite3_bind_text(data.statement, 1, "c17", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(data.statement, 2, "%a07%", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(data.statement, 3, "%b13%", -1, SQLITE_TRANSIENT);
    std::vector<std::string> names;
    while (sqlite3_step(data.statement) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(data.statement, 0)));
    sqlite3_reset(data.statement);
    if (names.size() != 10)
      state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_find_symbols_bare_sqlite)->Unit(benchmark::kMicrosecond);

// Both processors on one running map, each with its own message group
// (whose graphics layers are public graphics layers, made through the
// group's request callback) and every message drawn once already.
struct Message_data {
  map_renderer_test::Message_environment environment;
  map_renderer_test::Message_dictionary_folder folder;
  map_renderer_test::Running_map running;
  std::unique_ptr<Gavlin::MessageGroupLayer> group = std::make_unique<Gavlin::MessageGroupLayer>();
  std::unique_ptr<Gavlin::MessageProcessor> processor;
  std::unique_ptr<Gavlin::MessageGroupLayer> core_group =
      std::make_unique<Gavlin::MessageGroupLayer>();
  std::shared_ptr<mr::Message_processor> core;
  std::vector<Gavlin::Message> messages;
  std::vector<mr::Property_set> sets;

  Message_data()
  {
    folder.add_types({"unit.json"});
    running.map->add_layer(
        static_cast<Gavlin::Message_group_layer_impl*>(group->getImpl())->core_group());
    auto* core_group_impl = static_cast<Gavlin::Message_group_layer_impl*>(core_group->getImpl());
    running.map->add_layer(core_group_impl->core_group());
    // The other standard: the process keeps one dictionary per type, and
    // the search cases have the first standard's.
    processor =
        std::make_unique<Gavlin::MessageProcessor>(Gavlin::SymbolDictionaryType::App6B, group.get(),
                                                   QString::fromStdString(folder.path()), 1.0);
    core = mr::Message_processor::create(
        mr::Message_processor::App_6b,
        std::dynamic_pointer_cast<mr::Message_processor::Add_graphics_layer_request_callback>(
            core_group_impl->graphics_layer_add_request_callback()),
        nullptr, core_group_impl->core_group(), folder.path(), 1.0);
    for (int i = 0; i < message_count; ++i) {
      const QString id = QStringLiteral("m%1").arg(i);
      messages.push_back(Gavlin::MessageHelper::createUpdateMessage(
          Gavlin::SymbolDictionaryType::App6B, id, "Unit",
          {Gavlin::Point(i % 100 * 10.0, i / 100 * 10.0)},
          {{"uniquedesignation", id}, {"sic", "SFGPUCI----"}}));
      // The set processMessage hands the core: the id first, then the pairs.
      mr::Property_set set;
      set.set_property(mr::Message_processor::msg_id, id.toStdString());
      const auto properties = messages.back().properties();
      for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        set.set_property(it.key().toStdString(), Gavlin::to_core_value(it.value()));
      sets.push_back(std::move(set));
    }
    for (const auto& message : messages)
      processor->processMessage(message);
    for (auto& set : sets)
      core->process_message(set);
  }
};

Message_data& message_data()
{
  application();
  static Message_data data;
  return data;
}

void BM_process_messages_public(benchmark::State& state)
{
  auto& data = message_data();
  for (auto _ : state) {
    int done = 0;
    for (const auto& message : data.messages)
      done += data.processor->processMessage(message) ? 1 : 0;
    if (done != message_count)
      state.SkipWithError("a message was refused");
  }
  state.SetItemsProcessed(state.iterations() * message_count);
}
BENCHMARK(BM_process_messages_public)->Unit(benchmark::kMillisecond);

void BM_process_messages_core(benchmark::State& state)
{
  auto& data = message_data();
  for (auto _ : state) {
    int done = 0;
    for (auto& set : data.sets)
      done += data.core->process_message(set) ? 1 : 0;
    if (done != message_count)
      state.SkipWithError("a message was refused");
  }
  state.SetItemsProcessed(state.iterations() * message_count);
}
BENCHMARK(BM_process_messages_core)->Unit(benchmark::kMillisecond);

} // namespace
