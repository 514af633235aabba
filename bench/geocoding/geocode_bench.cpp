// The parser's two searches beside the tools a user would reach for
// instead, over the generated search town (about 17,000 records of street,
// city and a point in a metre projection):
// - 1,000 nearest-record queries against SQLite's R*Tree finding the
//   records inside the same square and keeping the nearest; both read the
//   same records and the answer's coordinates, the parser also builds the
//   candidate;
// - 1,000 clean "street city" addresses parsed, looked up in the index's
//   dictionaries, joined and scored, against SQLite FTS5 token queries for
//   the same words over a table of the same records (FTS5 cannot parse, so
//   this bounds what parsing and scoring cost).
// A grammar over a generated million-address index waits for the
// configuration writer; the town is the largest index the tests write.
#include "engine/configuration.h"
#include "engine/index/data_manager.h"
#include "engine/index/memory_manager_impl.h"
#include "engine/parser.h"
#include "engine/result_evaluator.h"
#include "engine/virtual_value.h"
#include "storage/plain_file.h"

#include "geometry/point.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

namespace {

#ifdef GAVLIN_GEOCODING_TEST_DATA

std::string data(const std::string& name) { return std::string(GAVLIN_GEOCODING_TEST_DATA) + "/" + name; }

struct Town_point {
  double x, y;
  std::string street, city;
};

const std::vector<Town_point>& town_points()
{
  static const std::vector<Town_point> points = [] {
    std::vector<Town_point> out;
    std::ifstream in(data("search_town_records.txt"));
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::stringstream cut(line);
      for (std::string cell; std::getline(cut, cell, '\t');)
        cells.push_back(cell);
      if (cells.size() == 6)
        out.push_back({std::stod(cells[4]), std::stod(cells[5]), cells[0], cells[1]});
    }
    return out;
  }();
  return points;
}

// Query points near random records, so that most queries find one.
const std::vector<Town_point>& queries()
{
  static const std::vector<Town_point> q = [] {
    std::mt19937 random(139);
    const auto& points = town_points();
    std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
    std::uniform_real_distribution<double> jitter(-40.0, 40.0);
    std::vector<Town_point> out;
    for (int i = 0; i < 1000; ++i) {
      const Town_point& p = points[pick(random)];
      out.push_back({p.x + jitter(random), p.y + jitter(random), p.street, p.city});
    }
    return out;
  }();
  return q;
}

constexpr double search_distance = 50.0;

// Clean addresses of records that have both a street and a city.
const std::vector<Town_point>& addresses()
{
  static const std::vector<Town_point> a = [] {
    std::mt19937 random(1390);
    const auto& points = town_points();
    std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
    std::vector<Town_point> out;
    while (out.size() < 1000) {
      const Town_point& p = points[pick(random)];
      if (!p.street.empty() && !p.city.empty())
        out.push_back(p);
    }
    return out;
  }();
  return a;
}

// Address = Street City, both looked up in the index and joined by the
// named search S, whose candidates are the address's.
void add_street_city_grammar(Halvenn_configuration& config)
{
  auto& symbols = config.grammar().symbols;
  auto symbol = [&symbols](const char* name, std::uint8_t type) -> Symbol& {
    symbols.push_back(std::make_unique<Symbol>());
    symbols.back()->name = name;
    symbols.back()->type = type;
    return *symbols.back();
  };
  Symbol& top = symbol("Top", Symbol::non_terminal);
  Symbol& input = symbol("Address", Symbol::input);
  Symbol& address = symbol("Addr", Symbol::non_terminal);
  Symbol& street = symbol("Street", Symbol::non_terminal);
  Symbol& city = symbol("City", Symbol::non_terminal);
  street.indexed = city.indexed = true;
  Field_impl field;
  field.name = "Address";
  config.address_inputs().push_back(field);
  config.grammar().start = &top;
  auto alternative = [](Symbol& owner, std::vector<const Symbol*> parts) -> Alternative& {
    owner.alternatives = std::make_unique<Alternative>();
    owner.alternatives->initialize(static_cast<std::uint32_t>(parts.size()), std::string(), false);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      owner.alternatives->states[i + 1].symbol = parts[i];
      owner.alternatives->states[i + 1].weight = 1.0;
    }
    return *owner.alternatives;
  };
  alternative(address, {&street, &city});
  Alternative& whole = alternative(top, {&input, &address});
  whole.states[2].search_name = "S";
  whole.states.back().evaluator =
      own(std::make_unique<Result_evaluator>("StreetAddress", new Virtual_value_search("S", false), nullptr));
  Mapping_schema& schema = config.mapping_schema();
  const char* names[] = {"Street", "City", "Zip", "Shape", "Alias", "Side"};
  Symbol* mapped[] = {&street, &city, nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 6; ++i) {
    Mapping_schema::Datasource_field f;
    f.name = names[i];
    f.mapped = true;
    f.symbol = mapped[i];
    schema.datasource_fields.push_back(std::move(f));
  }
  for (std::uint32_t i : {0u, 1u}) {
    Mapping_schema::Dictionary_info info;
    info.field_index = i;
    info.indexed = true;
    schema.dictionaries.push_back(info);
  }
}

std::unique_ptr<Parser> town_parser()
{
  auto file = std::make_shared<Plain_file>();
  file->initialize(data("locb_only_schema.locb"));
  auto config = std::make_shared<Halvenn_configuration>(file, nullptr);
  config->mapping_schema().reverse_geocodings["Address"].searches_index = true;
  add_street_city_grammar(*config);
  Data_manager_impl::Parameters p;
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = data("search_town.lox");
  p.field_positions = {{"Street", 0}, {"City", 1}, {"Zip", 2}, {"Shape", 3}, {"Alias", 4}, {"Side", 5}};
  auto dm = std::make_shared<Data_manager_impl>();
  dm->initialize(p);
  return std::make_unique<Parser>(config, dm);
}

void BM_parser_find_location(benchmark::State& state)
{
  const auto parser = town_parser();
  Candidate_list out;
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const Town_point& q : queries()) {
      out.clear();
      parser->find_location(Geometry::Point(q.x, q.y), search_distance, search_distance, "Address", out);
      found += out.size();
      // The peer hands out the coordinates it compared; the answer's
      // geometry is read here for the same reason.
      if (!out.empty())
        benchmark::DoNotOptimize(out.front()->get_geometry());
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_parser_find_location)->Unit(benchmark::kMillisecond);

void BM_parser_find_address(benchmark::State& state)
{
  const auto parser = town_parser();
  Candidate_list out;
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const Town_point& a : addresses()) {
      parser->find_address({{"Address", a.street + " " + a.city}}, true, false, nullptr, out);
      found += out.empty() ? 0 : 1;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_parser_find_address)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_SQLITE
void BM_peer_sqlite_fts5_tokens(benchmark::State& state)
{
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE records USING fts5(street, city)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO records(rowid, street, city) VALUES(?, ?, ?)", -1, &insert,
                     nullptr);
  const auto& points = town_points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    sqlite3_bind_int(insert, 1, static_cast<int>(i));
    sqlite3_bind_text(insert, 2, points[i].street.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, points[i].city.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM records WHERE records MATCH ?1 ORDER BY rank", -1, &query,
                     nullptr);
  // Every word of the street in the street column, of the city in the city
  // column, as phrases.
  std::vector<std::string> texts;
  for (const Town_point& a : addresses())
    texts.push_back("street:\"" + a.street + "\" AND city:\"" + a.city + "\"");
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& text : texts) {
      sqlite3_bind_text(query, 1, text.c_str(), -1, SQLITE_STATIC);
      bool any = false;
      while (sqlite3_step(query) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int(query, 0));
        any = true;
      }
      sqlite3_reset(query);
      found += any ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  sqlite3_finalize(query);
  sqlite3_close(db);
}
BENCHMARK(BM_peer_sqlite_fts5_tokens)->Unit(benchmark::kMillisecond);

void BM_peer_sqlite_rtree_nearest(benchmark::State& state)
{
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE points USING rtree(id, minx, maxx, miny, maxy)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO points VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
  const auto& points = town_points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    sqlite3_bind_int(insert, 1, static_cast<int>(i));
    sqlite3_bind_double(insert, 2, points[i].x);
    sqlite3_bind_double(insert, 3, points[i].x);
    sqlite3_bind_double(insert, 4, points[i].y);
    sqlite3_bind_double(insert, 5, points[i].y);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* near = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, minx, miny FROM points WHERE maxx >= ?1 AND minx <= ?2 AND "
                     "maxy >= ?3 AND miny <= ?4",
                     -1, &near, nullptr);
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const Town_point& q : queries()) {
      sqlite3_bind_double(near, 1, q.x - search_distance);
      sqlite3_bind_double(near, 2, q.x + search_distance);
      sqlite3_bind_double(near, 3, q.y - search_distance);
      sqlite3_bind_double(near, 4, q.y + search_distance);
      double best = search_distance;
      int best_id = -1;
      while (sqlite3_step(near) == SQLITE_ROW) {
        const double d = std::hypot(sqlite3_column_double(near, 1) - q.x,
                                    sqlite3_column_double(near, 2) - q.y);
        if (d <= best && (best_id < 0 || d < best)) {
          best = d;
          best_id = sqlite3_column_int(near, 0);
        }
      }
      sqlite3_reset(near);
      found += best_id >= 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  sqlite3_finalize(near);
  sqlite3_close(db);
}
BENCHMARK(BM_peer_sqlite_rtree_nearest)->Unit(benchmark::kMillisecond);
#endif

#endif

} // namespace
