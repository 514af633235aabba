// The data-access layer's read path over bare SQLite: 1,000,000 rows of
// five typed columns and an integer id read through a Cursor and its
// Bound_row_values, beside the bare sqlite3_prepare_v2 / sqlite3_step /
// sqlite3_column_* loop over the same statement and file; a query filter
// with three search envelopes over an R*Tree, beside the same SQL written
// and bound by hand; and the order of 1,000,000 pairs of text Row_values,
// beside strcasecmp over the same strings (in a vector of their own, and
// where the values keep them).
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=cursor --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"
#include "geodatabase/database.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/row_value.h"
#include "geodatabase/sqlite_database.h"

#include "bench_file.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Also the number of text pairs. The SQL in bench_file writes the same million out as a literal,
// so the two have to change together or the item rates are wrong.
constexpr int row_count = 1000000;

// One geodatabase file for the whole run: a million typed rows, and points
// on a 500 x 500 grid with their R*Tree.
geodatabase_bench::Bench_file& bench_file()
{
  // Made on the first call and shared by the cursor benchmarks that read from it, so those must
  // leave the tables as they are. SQLite fills them itself by counting: the typed rows get ids 1
  // to 1,000,000, with b = i * 1048576 far beyond 32 bits. The points count from 0, so i = 1234
  // becomes id 1235 at x = 1234 % 500 = 234 and y = 1234 / 500 = 2. A point's box in the R*Tree
  // has equal minimum and maximum.
  static geodatabase_bench::Bench_file file(
      "create table GDB_Items(ObjectID integer primary key);"
      "create table t(oid integer primary key, a int32, b int64, c float64, d text,"
      " e realdate);"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000)"
      " insert into t select i, i % 65536, i * 1048576, i * 0.5,"
      " 'a street name ' || (i % 977), 2459000.5 + (i % 3650) / 10.0 from n;"
      "create table p(oid integer primary key, x real, y real);"
      "create virtual table rtree_p using rtree(id, minx, maxx, miny, maxy);"
      "with recursive n(i) as (select 0 union all select i + 1 from n where i < 249999)"
      " insert into p select i + 1, i % 500, i / 500 from n;"
      "insert into rtree_p select oid, x, x, y, y from p;");
  return file;
}

// Both read benchmarks run this text. The bare loop reads by position, 0 for oid to 5 for e, so a
// change in the order of the columns has to be followed there; the cursor goes by name.
constexpr char typed_query[] = "select oid, a, b, c, d, e from t";

void BM_cursor_read_ours(benchmark::State& state)
{
  Database& db = bench_file().db();
  for (auto _ : state) {
    // The second argument names the column that get_id() reads. The query is made inside the timed
    // loop, as the bare side prepares its statement there.
    Cursor cursor = db.query(typed_query, std::string("oid"));
    // The names are looked up once per pass, not once per row: the references stay bound to their
    // columns, and reading one after next() gives the value of the new row.
    const Bound_row_value& a = cursor["a"];
    const Bound_row_value& b = cursor["b"];
    const Bound_row_value& c = cursor["c"];
    const Bound_row_value& d = cursor["d"];
    const Bound_row_value& e = cursor["e"];
    double sum = 0;
    while (cursor.next()) {
      const long long id = cursor.get_id();
      // The declared type picks the conversion from the bound value; with auto, the line would not
      // convert at all and the column would not be read as a number.
      const int va = a;
      const long long vb = b;
      const double vc = c;
      const std::string vd = d;
      const Common::Date_time ve = e;
      sum += static_cast<double>(id) + va + static_cast<double>(vb) + vc +
             static_cast<double>(vd.size()) + static_cast<double>(ve.to_unix_milliseconds());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_cursor_read_ours)->Unit(benchmark::kMillisecond);

// Same statement, file and sum as BM_cursor_read_ours, with the conversions written out, so the
// difference in time is that of the Cursor and its bound values.
void BM_cursor_read_bare_sqlite(benchmark::State& state)
{
  sqlite3* handle = bench_file().handle();
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, typed_query, -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const long long id = sqlite3_column_int64(statement, 0);
      const int va = sqlite3_column_int(statement, 1);
      const long long vb = sqlite3_column_int64(statement, 2);
      const double vc = sqlite3_column_double(statement, 3);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 4));
      // Copied because SQLite keeps the text only until the next step; the cursor's side makes a
      // string for each row as well.
      const std::string vd(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 4)));
      const Common::Date_time ve =
          Common::Date_time::from_julian_date(sqlite3_column_double(statement, 5));
      sum += static_cast<double>(id) + va + static_cast<double>(vb) + vc +
             static_cast<double>(vd.size()) + static_cast<double>(ve.to_unix_milliseconds());
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_cursor_read_bare_sqlite)->Unit(benchmark::kMillisecond);

// Three areas of 40 x 40 grid points each.
std::vector<Geometry::Envelope> three_areas()
{
  // The bounds lie halfway between grid points, so no point falls on an edge: 10.5 to 50.5 takes
  // in 11 to 50, which is 40 values. The areas do not overlap, so the query finds 3 * 40 * 40 =
  // 4,800 rows and the union has no duplicates to drop.
  return {Geometry::Envelope(10.5, 10.5, 50.5, 50.5),
          Geometry::Envelope(200.5, 300.5, 240.5, 340.5),
          Geometry::Envelope(400.5, 50.5, 440.5, 90.5)};
}

// Used by both sides: one runs the filter, the other compares its handwritten SQL with the text
// the filter makes.
Query_filter three_area_filter()
{
  Query_filter filter("oid, x", "", "");
  filter.set_search_envelopes(three_areas());
  filter.set_spindex_name_("rtree_p");
  return filter;
}

void BM_cursor_three_envelope_filter_ours(benchmark::State& state)
{
  Database& db = bench_file().db();
  const Query_filter filter = three_area_filter();
  std::size_t rows = 0;
  for (auto _ : state) {
    auto command = db.create_database_command_();
    // The filter is built once outside the loop, but its SQL is written anew in each pass, so that
    // cost counts here; the bare benchmark has its text ready before the timing.
    command->set_sql(filter.get_sql_("p", "oid", "", "", ""));
    command->set_oid_field("oid");
    // Hands the search to the command, and so comes after the SQL is set and before prepare; the
    // cursor then takes over the prepared command.
    filter.configure_spatial_filter_(*command);
    command->prepare(Database_command::Type::query, nullptr);
    Cursor cursor(command);
    const Bound_row_value& x = cursor["x"];
    rows = 0;
    double sum = 0;
    while (cursor.next()) {
      sum += static_cast<double>(cursor.get_id()) + static_cast<double>(x);
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_cursor_three_envelope_filter_ours)->Unit(benchmark::kMicrosecond);

void BM_cursor_three_envelope_filter_bare_sqlite(benchmark::State& state)
{
  sqlite3* handle = bench_file().handle();
  // The same text, written out by hand.
  const std::string sql =
      "select oid, x from p where rowid in (select _rowid_ from \"rtree_p\" where maxx >= :xmin1 "
      "and minx <= :xmax1 and maxy >= :ymin1 and miny <= :ymax1 union select _rowid_ from "
      "\"rtree_p\" where maxx >= :xmin2 and minx <= :xmax2 and maxy >= :ymin2 and miny <= :ymax2 "
      "union select _rowid_ from \"rtree_p\" where maxx >= :xmin3 and minx <= :xmax3 and maxy >= "
      ":ymin3 and miny <= :ymax3) ";
  // Stops the run if the filter's SQL differs from the handwritten text by even a space, so that
  // the two benchmarks time the same statement. A change to what get_sql_ writes has to be
  // repeated above.
  if (sql != three_area_filter().get_sql_("p", "oid", "", "", ""))
    std::abort();
  const std::vector<Geometry::Envelope> areas = three_areas();
  std::size_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    for (int k = 0; k < 3; ++k) {
      // Named parameters are numbered by first appearance, four to an area in the order xmin,
      // xmax, ymin, ymax: the second area, k = 1, has numbers 5 to 8 and the third 9 to 12.
      sqlite3_bind_double(statement, 4 * k + 1, areas[k].get_xmin());
      sqlite3_bind_double(statement, 4 * k + 2, areas[k].get_xmax());
      sqlite3_bind_double(statement, 4 * k + 3, areas[k].get_ymin());
      sqlite3_bind_double(statement, 4 * k + 4, areas[k].get_ymax());
    }
    rows = 0;
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      sum += static_cast<double>(sqlite3_column_int64(statement, 0)) +
             sqlite3_column_double(statement, 1);
      ++rows;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_cursor_three_envelope_filter_bare_sqlite)->Unit(benchmark::kMicrosecond);

// Street-name-like texts of 4 to 24 letters in mixed case; every tenth
// pair differs only in letter case.
const std::vector<std::string>& texts()
{
  static const std::vector<std::string> made = [] {
    // The fixed seed gives the same texts in each run, so times from different runs compare the
    // same work.
    std::mt19937 random(28);
    std::vector<std::string> v(2 * static_cast<std::size_t>(row_count));
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Pairs are the entries 2n and 2n + 1, so i = 1, 21, 41 and so on is the second text of
      // every tenth pair and v[i - 1] its first.
      if (i % 20 == 1) {
        v[i] = v[i - 1];
        for (char& ch : v[i])
          ch = static_cast<char>(ch ^ 0x20);
        continue;
      }
      // The remainder is 0 to 20, which gives the lengths 4 to 24.
      const std::size_t length = 4 + random() % 21;
      for (std::size_t k = 0; k < length; ++k) {
        const char letter = static_cast<char>('a' + random() % 26);
        // About one letter in three becomes a capital.
        v[i] += random() % 3 == 0 ? static_cast<char>(letter - 'a' + 'A') : letter;
      }
    }
    return v;
  }();
  return made;
}

std::vector<Row_value> text_values()
{
  std::vector<Row_value> values;
  // Room for all two million values at once, so that none is moved while the vector fills.
  values.reserve(texts().size());
  for (const std::string& text : texts())
    values.emplace_back(text);
  return values;
}

void BM_cursor_text_order_ours(benchmark::State& state)
{
  const std::vector<Row_value> values = text_values();
  for (auto _ : state) {
    int less = 0;
    // Steps by two, so each text is compared once, with its partner, which makes row_count
    // comparisons per pass.
    for (std::size_t i = 0; i < values.size(); i += 2)
      less += values[i] < values[i + 1];
    benchmark::DoNotOptimize(less);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_cursor_text_order_ours)->Unit(benchmark::kMillisecond);

void BM_cursor_text_order_strcasecmp(benchmark::State& state)
{
  // Made by the first call if no benchmark has asked for the texts yet, and so fetched before the
  // timed loop.
  const std::vector<std::string>& strings = texts();
  for (auto _ : state) {
    int less = 0;
    // Texts that differ only in case compare as 0 and are not counted as less.
    for (std::size_t i = 0; i < strings.size(); i += 2)
      less += strcasecmp(strings[i].c_str(), strings[i + 1].c_str()) < 0;
    benchmark::DoNotOptimize(less);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_cursor_text_order_strcasecmp)->Unit(benchmark::kMillisecond);

// The same comparison reading the texts where the values keep them: what
// the order costs beyond the memory it reads.
void BM_cursor_text_order_strcasecmp_in_values(benchmark::State& state)
{
  const std::vector<Row_value> values = text_values();
  for (auto _ : state) {
    int less = 0;
    // Walks the same pairs as the other two, but goes through the Row_values to reach each text,
    // so it touches the values' memory as BM_cursor_text_order_ours does.
    for (std::size_t i = 0; i < values.size(); i += 2)
      less += strcasecmp(values[i].get_text_().c_str(), values[i + 1].get_text_().c_str()) < 0;
    benchmark::DoNotOptimize(less);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_cursor_text_order_strcasecmp_in_values)->Unit(benchmark::kMillisecond);

} // namespace
