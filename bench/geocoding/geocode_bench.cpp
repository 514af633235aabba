// The parser's two searches beside the tools a user would reach for
// instead, over the generated search town (about 17,000 records of street,
// city and a point in a metre projection):
// - 1,000 nearest-record queries against SQLite's R*Tree finding the
//   records inside the same square and keeping the nearest; both read the
//   same records and the answer's coordinates, the parser also builds the
//   candidate;
// - the same over the address town's 50,000 house segments (20 m lines),
//   the peer measuring to each segment in the square as the parser does;
// - 1,000 clean "street city" addresses parsed, looked up in the index's
//   dictionaries, joined and scored, against SQLite FTS5 token queries for
//   the same words over a table of the same records (FTS5 cannot parse, so
//   this bounds what parsing and scoring cost);
// - 1,000 clean "house prefix name type city zip" addresses over a city of
//   1,000,000 houses, parsed by a grammar of six components, five of them
//   looked up in the index, against FTS5 queries of the six words, each in
//   its column, over a table of the same records; apart, and interleaved
//   in one loop with each side held to the record the address names; and
//   interleaved the same way over the committed address town (50,000
//   houses) with the clean queries of address_town_forward.txt. The
//   city is too large to commit: tools/address_town.py --city writes it
//   once into the build folder (the benchmark's build depends on it), or
//   into the folder GAVLIN_BENCH_CITY_DIR names, beside the town's table
//   for FTS5 (tools/address_town.py --town-records); without them these
//   skip.
#include "engine/configuration.h"
#include "engine/index/data_manager.h"
#include "engine/index/geometry_storage.h"
#include "engine/index/memory_manager_impl.h"
#include "engine/parser.h"
#include "engine/regexp.h"
#include "engine/result_evaluator.h"
#include "engine/virtual_value.h"
#include "storage/plain_file.h"

#include "geometry/multi_path.h"
#include "geometry/point.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

std::string data(const std::string& name)
{
  return std::string(GAVLIN_GEOCODING_TEST_DATA) + "/" + name;
}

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

// One component of an address: a symbol looked up in the index, or a
// pattern read as it stands.
struct Component {
  const char* name;
  double weight;
  const wchar_t* pattern; // null: indexed
};

// Address = the components in order, joined by the named search S, whose
// candidates are the address's. Datasource fields named like a component
// read that component; those of indexed ones have a dictionary.
void add_address_grammar(Halvenn_configuration& config, const std::vector<Component>& components,
                         const std::vector<const char*>& fields)
{
  auto& symbols = config.grammar().symbols;
  auto symbol = [&symbols](const std::string& name, std::uint8_t type) -> Symbol& {
    symbols.push_back(std::make_unique<Symbol>());
    symbols.back()->name = name;
    symbols.back()->type = type;
    return *symbols.back();
  };
  Symbol& top = symbol("Top", Symbol::non_terminal);
  Symbol& input = symbol("Address", Symbol::input);
  Symbol& address = symbol("Addr", Symbol::non_terminal);
  std::vector<const Symbol*> parts;
  std::vector<Symbol*> by_component;
  for (const Component& c : components) {
    Symbol& part = symbol(c.name, c.pattern ? Symbol::terminal : Symbol::non_terminal);
    if (c.pattern)
      part.pattern = std::make_unique<Regexp>(c.pattern, 0);
    else
      part.indexed = true;
    parts.push_back(&part);
    by_component.push_back(&part);
  }
  Field_impl field;
  field.name = "Address";
  config.address_inputs().push_back(field);
  config.grammar().start = &top;
  auto alternative = [](Symbol& owner, std::vector<const Symbol*> in) -> Alternative& {
    owner.alternatives = std::make_unique<Alternative>();
    owner.alternatives->initialize(static_cast<std::uint32_t>(in.size()), std::string(), false);
    for (std::size_t i = 0; i < in.size(); ++i) {
      owner.alternatives->states[i + 1].symbol = in[i];
      owner.alternatives->states[i + 1].weight = 1.0;
    }
    return *owner.alternatives;
  };
  Alternative& read = alternative(address, parts);
  for (std::size_t i = 0; i < components.size(); ++i)
    read.states[i + 1].weight = components[i].weight;
  Alternative& whole = alternative(top, {&input, &address});
  whole.states[2].search_name = "S";
  whole.states.back().evaluator = own(std::make_unique<Result_evaluator>(
      "StreetAddress", new Virtual_value_search("S", false), nullptr));
  Mapping_schema& schema = config.mapping_schema();
  for (std::uint32_t i = 0; i < fields.size(); ++i) {
    Mapping_schema::Datasource_field f;
    f.name = fields[i];
    f.mapped = true;
    for (std::size_t c = 0; c < components.size(); ++c)
      if (f.name == components[c].name)
        f.symbol = by_component[c];
    const bool indexed = f.symbol && f.symbol->indexed;
    schema.datasource_fields.push_back(std::move(f));
    if (indexed) {
      Mapping_schema::Dictionary_info info;
      info.field_index = i;
      info.indexed = true;
      schema.dictionaries.push_back(info);
    }
  }
}

std::unique_ptr<Parser> town_parser()
{
  auto file = std::make_shared<Plain_file>();
  file->initialize(data("locb_only_schema.locb"));
  auto config = std::make_shared<Halvenn_configuration>(file, nullptr);
  config->mapping_schema().reverse_geocodings["Address"].searches_index = true;
  add_address_grammar(*config, {{"Street", 1.0, nullptr}, {"City", 1.0, nullptr}},
                      {"Street", "City", "Zip", "Shape", "Alias", "Side"});
  Data_manager_impl::Parameters p;
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = data("search_town.lox");
  p.field_positions = {{"Street", 0}, {"City", 1},  {"Zip", 2},
                       {"Shape", 3},  {"Alias", 4}, {"Side", 5}};
  auto dm = std::make_shared<Data_manager_impl>();
  dm->initialize(p);
  return std::make_unique<Parser>(config, dm);
}

// The nearest record of each point within the search distance; the peer
// hands out the coordinates it compared, so the answer's geometry is read
// too.
void run_find_location(benchmark::State& state, Parser& parser,
                       const std::vector<Geometry::Point_2D>& points)
{
  Candidate_list out;
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const Geometry::Point_2D& q : points) {
      out.clear();
      parser.find_location(Geometry::Point(q.x, q.y), search_distance, search_distance, "Address",
                           out);
      found += out.size();
      if (!out.empty())
        benchmark::DoNotOptimize(out.front()->get_geometry());
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}

const std::vector<Geometry::Point_2D>& query_points()
{
  static const std::vector<Geometry::Point_2D> points = [] {
    std::vector<Geometry::Point_2D> out;
    for (const Town_point& q : queries())
      out.emplace_back(q.x, q.y);
    return out;
  }();
  return points;
}

void BM_parser_find_location(benchmark::State& state)
{
  run_find_location(state, *town_parser(), query_points());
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

// The address town's house segments, as the storage gives them.
struct Segment {
  Geometry::Point_2D a, b;
};

std::shared_ptr<Data_manager_impl> address_town_data()
{
  Data_manager_impl::Parameters p;
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = data("address_town.lox");
  p.field_positions = {{"Name", 0}, {"Prefix", 1}, {"Type", 2}, {"City", 3},
                       {"Zip", 4},  {"House", 5},  {"Shape", 6}};
  auto dm = std::make_shared<Data_manager_impl>();
  dm->initialize(p);
  return dm;
}

const std::vector<Segment>& town_segments()
{
  static const std::vector<Segment> segments = [] {
    // The storage reads through its data manager's file.
    const auto dm = address_town_data();
    const auto storage = dm->get_geometry_storage(0);
    std::vector<Segment> out;
    for (std::uint32_t i = 0; i < storage->count(); ++i) {
      const auto g = storage->get_geometry(i);
      const auto& line = static_cast<const Geometry::Multi_path&>(*g);
      out.push_back({line.get_xy(0), line.get_xy(1)});
    }
    return out;
  }();
  return segments;
}

// Points near random segments, so that most queries find one.
const std::vector<Geometry::Point_2D>& segment_queries()
{
  static const std::vector<Geometry::Point_2D> q = [] {
    std::mt19937 random(1396);
    const auto& segments = town_segments();
    std::uniform_int_distribution<std::size_t> pick(0, segments.size() - 1);
    std::uniform_real_distribution<double> jitter(-40.0, 40.0);
    std::vector<Geometry::Point_2D> out;
    for (int i = 0; i < 1000; ++i) {
      const Segment& s = segments[pick(random)];
      out.emplace_back(s.a.x + jitter(random), s.a.y + jitter(random));
    }
    return out;
  }();
  return q;
}

void BM_parser_find_location_segments(benchmark::State& state)
{
  auto file = std::make_shared<Plain_file>();
  file->initialize(data("locb_only_schema.locb"));
  auto config = std::make_shared<Halvenn_configuration>(file, nullptr);
  config->mapping_schema().reverse_geocodings["Address"].searches_index = true;
  add_address_grammar(*config, {{"Name", 1.0, nullptr}},
                      {"Name", "Prefix", "Type", "City", "Zip", "House", "Shape"});
  run_find_location(state, *std::make_unique<Parser>(config, address_town_data()),
                    segment_queries());
}
BENCHMARK(BM_parser_find_location_segments)->Unit(benchmark::kMillisecond);

// The city's folder: GAVLIN_BENCH_CITY_DIR, else the one the build writes.
std::string city_file(const std::string& name)
{
  const char* folder = std::getenv("GAVLIN_BENCH_CITY_DIR");
#ifdef GAVLIN_BENCH_CITY_DIR_DEFAULT
  if (folder == nullptr)
    folder = GAVLIN_BENCH_CITY_DIR_DEFAULT;
#endif
  return std::string(folder ? folder : ".") + "/" + name;
}

bool city_missing(benchmark::State& state)
{
  if (std::ifstream(city_file("address_city_queries.txt")))
    return false;
  state.SkipWithError(
      "no 1,000,000-address city: cmake --build --preset release --target bench_geocoding_city, "
      "or set GAVLIN_BENCH_CITY_DIR to a folder tools/address_town.py --city wrote");
  return true;
}

struct City_address {
  std::string text;
  std::uint32_t record;
};

// The addresses of a query file, lines "text | ... | record ..." (text and
// record first): those whose middle fields, the components misspelled,
// are empty.
std::vector<City_address> read_addresses(const std::string& path)
{
  std::vector<City_address> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
      const auto bar = line.find(" | ", at);
      fields.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos)
        break;
      at = bar + 3;
    }
    if (fields.size() < 2 || std::any_of(fields.begin() + 1, fields.end() - 1,
                                         [](const std::string& f) { return !f.empty(); }))
      continue;
    out.push_back({fields.front(), static_cast<std::uint32_t>(std::stoul(fields.back()))});
  }
  return out;
}

const std::vector<City_address>& city_addresses()
{
  static const std::vector<City_address> a = read_addresses(city_file("address_city_queries.txt"));
  return a;
}

// The clean queries of the committed address town, each with the record
// its best answer names.
const std::vector<City_address>& town_addresses()
{
  static const std::vector<City_address> a = read_addresses(data("address_town_forward.txt"));
  return a;
}

bool town_records_missing(benchmark::State& state)
{
  if (std::ifstream(city_file("address_town_records.txt")))
    return false;
  state.SkipWithError("no table of the address town: cmake --build --preset release --target "
                      "bench_geocoding_town_records, or set GAVLIN_BENCH_CITY_DIR to a folder "
                      "tools/address_town.py --town-records wrote");
  return true;
}

// The grammar of six components over an index of the town's layout (the
// city's, or the committed address town's).
std::unique_ptr<Parser> city_parser(const std::string& index)
{
  auto file = std::make_shared<Plain_file>();
  file->initialize(data("locb_only_schema.locb"));
  auto config = std::make_shared<Halvenn_configuration>(file, nullptr);
  config->properties()->set_property("MaxCandidates", Variant(200));
  config->properties()->set_property("MaxPerfectCandidates", Variant(20));
  add_address_grammar(*config,
                      {{"House", 1.0, L"[0-9]+"},
                       {"Prefix", 0.5, nullptr},
                       {"Name", 2.0, nullptr},
                       {"Type", 0.5, nullptr},
                       {"City", 1.0, nullptr},
                       {"Zip", 1.0, nullptr}},
                      {"Name", "Prefix", "Type", "City", "Zip", "House", "Shape"});
  Data_manager_impl::Parameters p;
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = index;
  p.field_positions = {{"Name", 0}, {"Prefix", 1}, {"Type", 2}, {"City", 3},
                       {"Zip", 4},  {"House", 5},  {"Shape", 6}};
  auto dm = std::make_shared<Data_manager_impl>();
  dm->initialize(p);
  return std::make_unique<Parser>(config, dm);
}

void BM_parser_find_address_city(benchmark::State& state)
{
  if (city_missing(state))
    return;
  const auto parser = city_parser(city_file("address_city.lox"));
  Candidate_list out;
  std::size_t found = 0, named = 0;
  for (auto _ : state) {
    found = named = 0;
    for (const City_address& a : city_addresses()) {
      parser->find_address({{"Address", a.text}}, true, false, nullptr, out);
      found += out.empty() ? 0 : 1;
      for (const auto& c : out)
        if (c->get_original_record() && c->get_original_record()->get_id() == a.record) {
          ++named;
          break;
        }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  state.counters["named"] = static_cast<double>(named);
}
BENCHMARK(BM_parser_find_address_city)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_SQLITE
// Each text through the prepared MATCH query, every row read; "found"
// counts the texts that matched a row.
void run_fts5_queries(benchmark::State& state, sqlite3_stmt* query,
                      const std::vector<std::string>& texts)
{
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
}

// The town's records in an FTS5 table of street and city, and its
// addresses as MATCH texts: the street in the street column, the city in
// the city column, as phrases.
struct Town_fts5 {
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  std::vector<std::string> texts;
  Town_fts5()
  {
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE VIRTUAL TABLE records USING fts5(street, city)", nullptr, nullptr,
                 nullptr);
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
    sqlite3_prepare_v2(db, "SELECT rowid FROM records WHERE records MATCH ?1 ORDER BY rank", -1,
                       &query, nullptr);
    for (const Town_point& a : addresses())
      texts.push_back("street:\"" + a.street + "\" AND city:\"" + a.city + "\"");
  }
  ~Town_fts5()
  {
    sqlite3_finalize(query);
    sqlite3_close(db);
  }
  // Whether some matched row is a record of exactly that street and city.
  bool names(const std::string& text, const Town_point& a)
  {
    sqlite3_bind_text(query, 1, text.c_str(), -1, SQLITE_STATIC);
    bool named = false;
    while (sqlite3_step(query) == SQLITE_ROW) {
      const Town_point& row = town_points()[static_cast<std::size_t>(sqlite3_column_int(query, 0))];
      named = named || (row.street == a.street && row.city == a.city);
    }
    sqlite3_reset(query);
    return named;
  }
};

void BM_peer_sqlite_fts5_tokens(benchmark::State& state)
{
  Town_fts5 fts5;
  run_fts5_queries(state, fts5.query, fts5.texts);
}

// The parser and FTS5 over the town, interleaved address by address in one
// loop; the parser's best candidate and some row FTS5 matches must be a
// record of the address's street and city, else the run stops with an
// error. The counters give each side's time per address and the ratio.
void BM_town_parser_and_fts5_interleaved(benchmark::State& state)
{
  const auto parser = town_parser();
  Town_fts5 fts5;
  const std::vector<Town_point>& list = addresses();
  using Clock = std::chrono::steady_clock;
  Clock::duration engine{}, peer{};
  Candidate_list out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Town_point& a = list[i];
      const auto t0 = Clock::now();
      parser->find_address({{"Address", a.street + " " + a.city}}, true, false, nullptr, out);
      const auto t1 = Clock::now();
      const bool fts5_named = fts5.names(fts5.texts[i], a);
      const auto t2 = Clock::now();
      engine += t1 - t0;
      peer += t2 - t1;
      bool parser_named = false;
      if (!out.empty() && out.front()->get_original_record()) {
        const Town_point& row = town_points()[out.front()->get_original_record()->get_id()];
        parser_named = row.street == a.street && row.city == a.city;
      }
      if (!parser_named || !fts5_named) {
        state.SkipWithError((std::string(parser_named ? "FTS5" : "the parser") + " missed " +
                             a.street + " " + a.city)
                                .c_str());
        return;
      }
    }
  }
  const double queries = static_cast<double>(state.iterations()) * static_cast<double>(list.size());
  const auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / queries;
  };
  state.counters["parser_us"] = us(engine);
  state.counters["fts5_us"] = us(peer);
  state.counters["fts5_over_parser"] = us(peer) / us(engine);
}
BENCHMARK(BM_town_parser_and_fts5_interleaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peer_sqlite_fts5_tokens)->Unit(benchmark::kMillisecond);

// A table's records (one a line, as tools/address_town.py writes them) in
// an FTS5 table of six columns, and the addresses as MATCH texts: each word
// of the address as a phrase in its own column.
struct City_fts5 {
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  std::vector<std::string> texts;
  City_fts5(const std::string& records, const std::vector<City_address>& addresses)
  {
    static const char* const columns[] = {"house", "prefix", "name", "type", "city", "zip"};
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE VIRTUAL TABLE records USING fts5(house, prefix, name, type, city, zip)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO records(rowid, house, prefix, name, type, city, zip) VALUES(?, "
                       "?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    std::ifstream in(records);
    int row = 0;
    for (std::string line; std::getline(in, line); ++row) {
      sqlite3_bind_int(insert, 1, row);
      std::stringstream cut(line);
      int k = 2;
      for (std::string cell; std::getline(cut, cell, '\t') && k <= 7; ++k)
        sqlite3_bind_text(insert, k, cell.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Unranked: over a million rows, ordering by rank scores every row that
    // holds a common word (a prefix, a type) and costs FTS5 some 20 times
    // more, which would flatter the parser.
    sqlite3_prepare_v2(db, "SELECT rowid FROM records WHERE records MATCH ?1", -1, &query, nullptr);
    for (const City_address& a : addresses) {
      std::stringstream words(a.text);
      std::string text;
      std::string word;
      for (int k = 0; k < 6 && words >> word; ++k)
        text += std::string(k ? " AND " : "") + columns[k] + ":\"" + word + "\"";
      texts.push_back(text);
    }
  }
  ~City_fts5()
  {
    sqlite3_finalize(query);
    sqlite3_close(db);
  }
  // Whether the rows the text matches include the record.
  bool names(const std::string& text, std::uint32_t record)
  {
    sqlite3_bind_text(query, 1, text.c_str(), -1, SQLITE_STATIC);
    bool named = false;
    while (sqlite3_step(query) == SQLITE_ROW)
      named = named || static_cast<std::uint32_t>(sqlite3_column_int(query, 0)) == record;
    sqlite3_reset(query);
    return named;
  }
};

void BM_peer_sqlite_fts5_city(benchmark::State& state)
{
  if (city_missing(state))
    return;
  City_fts5 fts5(city_file("address_city_records.txt"), city_addresses());
  run_fts5_queries(state, fts5.query, fts5.texts);
}
BENCHMARK(BM_peer_sqlite_fts5_city)->Unit(benchmark::kMillisecond);

// The parser and FTS5 interleaved address by address in one loop, so that
// both meet the same cache and machine load; each side is held to the
// record the address names (the parser's best candidate, among the rows
// FTS5 matches) and the run stops with an error when either misses. The
// counters give each side's time per address and the ratio.
void run_parser_and_fts5_interleaved(benchmark::State& state, Parser& parser, City_fts5& fts5,
                                     const std::vector<City_address>& addresses)
{
  using Clock = std::chrono::steady_clock;
  Clock::duration engine{}, peer{};
  Candidate_list out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      const City_address& a = addresses[i];
      const auto t0 = Clock::now();
      parser.find_address({{"Address", a.text}}, true, false, nullptr, out);
      const auto t1 = Clock::now();
      const bool fts5_named = fts5.names(fts5.texts[i], a.record);
      const auto t2 = Clock::now();
      engine += t1 - t0;
      peer += t2 - t1;
      const bool parser_named = !out.empty() && out.front()->get_original_record() &&
                                out.front()->get_original_record()->get_id() == a.record;
      if (!parser_named || !fts5_named) {
        state.SkipWithError(
            (std::string(parser_named ? "FTS5" : "the parser") + " missed the record of " + a.text)
                .c_str());
        return;
      }
    }
  }
  const double queries =
      static_cast<double>(state.iterations()) * static_cast<double>(addresses.size());
  const auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / queries;
  };
  state.counters["addresses"] = static_cast<double>(addresses.size());
  state.counters["parser_us"] = us(engine);
  state.counters["fts5_us"] = us(peer);
  state.counters["fts5_over_parser"] = us(peer) / us(engine);
}

// Over the city of 1,000,000 houses.
void BM_city_parser_and_fts5_interleaved(benchmark::State& state)
{
  if (city_missing(state))
    return;
  const auto parser = city_parser(city_file("address_city.lox"));
  City_fts5 fts5(city_file("address_city_records.txt"), city_addresses());
  run_parser_and_fts5_interleaved(state, *parser, fts5, city_addresses());
}
BENCHMARK(BM_city_parser_and_fts5_interleaved)->Unit(benchmark::kMillisecond);

// Over the committed address town (50,000 houses), its clean queries.
void BM_town_parser_and_fts5_forward_interleaved(benchmark::State& state)
{
  if (town_records_missing(state))
    return;
  const auto parser = city_parser(data("address_town.lox"));
  City_fts5 fts5(city_file("address_town_records.txt"), town_addresses());
  run_parser_and_fts5_interleaved(state, *parser, fts5, town_addresses());
}
BENCHMARK(BM_town_parser_and_fts5_forward_interleaved)->Unit(benchmark::kMillisecond);

// An R*Tree of the boxes; for each point the rows in the square around it,
// keeping the nearest by measure(row id, point), the first among equals.
template <typename Measure>
void run_rtree_nearest(benchmark::State& state, const std::vector<std::array<double, 4>>& boxes,
                       const std::vector<Geometry::Point_2D>& points, Measure measure)
{
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE boxes USING rtree(id, minx, maxx, miny, maxy)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO boxes VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    sqlite3_bind_int(insert, 1, static_cast<int>(i));
    for (int k = 0; k < 4; ++k)
      sqlite3_bind_double(insert, k + 2, boxes[i][static_cast<std::size_t>(k)]);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* near = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT id FROM boxes WHERE maxx >= ?1 AND minx <= ?2 AND maxy >= ?3 AND miny <= ?4", -1,
      &near, nullptr);
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const Geometry::Point_2D& q : points) {
      sqlite3_bind_double(near, 1, q.x - search_distance);
      sqlite3_bind_double(near, 2, q.x + search_distance);
      sqlite3_bind_double(near, 3, q.y - search_distance);
      sqlite3_bind_double(near, 4, q.y + search_distance);
      double best = search_distance;
      int best_id = -1;
      while (sqlite3_step(near) == SQLITE_ROW) {
        const int id = sqlite3_column_int(near, 0);
        const double d = measure(id, q);
        if (d <= best && (best_id < 0 || d < best)) {
          best = d;
          best_id = id;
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

// The points' coordinates are read from memory beside the tree.
void BM_peer_sqlite_rtree_nearest(benchmark::State& state)
{
  const auto& points = town_points();
  std::vector<std::array<double, 4>> boxes;
  for (const Town_point& p : points)
    boxes.push_back({p.x, p.x, p.y, p.y});
  run_rtree_nearest(state, boxes, query_points(), [&points](int id, const Geometry::Point_2D& q) {
    const Town_point& p = points[static_cast<std::size_t>(id)];
    return std::hypot(p.x - q.x, p.y - q.y);
  });
}
BENCHMARK(BM_peer_sqlite_rtree_nearest)->Unit(benchmark::kMillisecond);

// So are the segments'.
void BM_peer_sqlite_rtree_nearest_segments(benchmark::State& state)
{
  const auto& segments = town_segments();
  std::vector<std::array<double, 4>> boxes;
  for (const Segment& s : segments)
    boxes.push_back({std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), std::min(s.a.y, s.b.y),
                     std::max(s.a.y, s.b.y)});
  run_rtree_nearest(
      state, boxes, segment_queries(), [&segments](int id, const Geometry::Point_2D& q) {
        const Segment& s = segments[static_cast<std::size_t>(id)];
        const Geometry::Point_2D d = s.b - s.a;
        const double t = std::max(
            0.0, std::min(1.0, ((q.x - s.a.x) * d.x + (q.y - s.a.y) * d.y) / d.sqr_length()));
        return std::hypot(s.a.x + t * d.x - q.x, s.a.y + t * d.y - q.y);
      });
}
BENCHMARK(BM_peer_sqlite_rtree_nearest_segments)->Unit(benchmark::kMillisecond);
#endif

#endif

} // namespace
