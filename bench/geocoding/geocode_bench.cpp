// The parser's reverse search beside the tool a user would reach for
// instead: 1,000 nearest-record queries over the generated search town
// (about 17,000 points in a metre projection), against SQLite's R*Tree
// finding the records inside the same square and keeping the nearest.
// Both read the same records; the parser also builds the candidate.
//
// The forward search over a generated million-address index waits for the
// configuration writer: a grammar over such an index cannot yet be written.
#include "engine/configuration.h"
#include "engine/index/data_manager.h"
#include "engine/index/memory_manager_impl.h"
#include "engine/parser.h"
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
        out.push_back({std::stod(cells[4]), std::stod(cells[5])});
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
      out.push_back({p.x + jitter(random), p.y + jitter(random)});
    }
    return out;
  }();
  return q;
}

constexpr double search_distance = 50.0;

std::unique_ptr<Parser> town_parser()
{
  auto file = std::make_shared<Plain_file>();
  file->initialize(data("locb_only_schema.locb"));
  auto config = std::make_shared<Halvenn_configuration>(file, nullptr);
  config->mapping_schema().reverse_geocodings["Address"].searches_index = true;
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
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_parser_find_location)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_SQLITE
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
