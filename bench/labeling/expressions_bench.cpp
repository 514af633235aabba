// Where clauses, LIKE patterns and label expressions beside SQLite doing
// the same work on an in-memory table (statement prepared once). Our side
// evaluates attribute maps built once, as a data source hands them over;
// the rows cycle through 4096 distinct maps so that the maps of a million
// rows need not all be in memory.
#include "labeling/label_expression.h"
#include "labeling/where_clause.h"
#include "labeling/where_clause_nodes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

namespace L = Wexo_ostrel::Labeling;
using Wexo_ostrel::Map_renderer::Variant;

namespace {

constexpr int rows = 1000000;
// The rows are 244 full cycles of the 4096 plus 576 more. Both sides pick row i as i % distinct,
// so they work on the same sequence.
constexpr int distinct = 4096;

struct Row {
  double pop;
  double area;
  std::string name;
  std::string type;
};

// Built once from a fixed seed and shared by the attribute maps and the SQLite table, so both
// sides see the same values. It stays alive until the program ends, which the pointers bound in
// database rely on.
const std::vector<Row>& table_rows()
{
  static const std::vector<Row> data = [] {
    std::mt19937 rng(82);
    const char* const words[] = {"Santa", "Ana", "Sand", "Lake", "Road", "Island", "Fjord", "Ward"};
    const char* const types[] = {"city", "town", "village", "hamlet"};
    std::vector<Row> r;
    for (int i = 0; i < distinct; ++i) {
      std::string name = std::string(words[rng() % 8]) + " " + words[rng() % 8];
      // POP is a whole number from 0 to 4999 and AREA runs from 0 to 499.5 in halves, so the
      // bounds of the where clause fall inside both ranges.
      r.push_back({static_cast<double>(rng() % 5000), static_cast<double>(rng() % 1000) / 2.0, name,
                   types[rng() % 4]});
    }
    return r;
  }();
  return data;
}

// The keys must match the names used in where_text and expression_text. ELEV is computed from the
// area with the same factor that database binds.
const std::vector<L::Attribute_map>& maps()
{
  static const std::vector<L::Attribute_map> data = [] {
    std::vector<L::Attribute_map> m;
    for (const Row& r : table_rows())
      m.push_back({{"POP", Variant(r.pop)},
                   {"AREA", Variant(r.area)},
                   {"NAME", Variant(r.name)},
                   {"TYPE", Variant(r.type)},
                   {"ELEV", Variant(r.area * 3.7)}});
    return m;
  }();
  return data;
}

// Fills the table on the first call and keeps the connection open for the rest of the process.
// Callers fetch it before their timed loop, so the million inserts are not measured.
sqlite3* database()
{
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d,
                 "PRAGMA case_sensitive_like=ON;"
                 "CREATE TABLE t(pop REAL, area REAL, name TEXT, type TEXT, elev REAL);",
                 nullptr, nullptr, nullptr);
    // One transaction surrounds all the inserts; otherwise each would be committed on its own,
    // which is far slower.
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO t VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
    const auto& data = table_rows();
    for (int i = 0; i < rows; ++i) {
      const Row& r = data[static_cast<std::size_t>(i % distinct)];
      sqlite3_bind_double(insert, 1, r.pop);
      sqlite3_bind_double(insert, 2, r.area);
      // SQLITE_STATIC tells SQLite not to copy the text, which is valid because the strings belong
      // to the static table and do not change.
      sqlite3_bind_text(insert, 3, r.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, r.type.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_double(insert, 5, r.area * 3.7);
      sqlite3_step(insert);
      // A statement must be reset before it can be bound and run again. Old bindings survive the
      // reset, but all five are overwritten in each round.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// AND binds tighter than OR, and the AND after BETWEEN belongs to the range. A row with POP 7 and
// AREA 450 therefore counts through the IN list. This text and where_sql must be changed together.
const char* const where_text = "POP > 1000 AND AREA BETWEEN 10 AND 400 OR POP IN (5, 7, 9)";
const char* const where_sql =
    "SELECT count(*) FROM t WHERE pop > 1000 AND area BETWEEN 10 AND 400 OR pop IN (5, 7, 9)";

void where_clause_ours(benchmark::State& state)
{
  // The expression is set once outside the loop, as the SQLite statement is prepared once.
  L::Where_clause w;
  w.set_expression(where_text);
  const auto& m = maps();
  for (auto _ : state) {
    int count = 0;
    for (int i = 0; i < rows; ++i)
      count += w.eval(m[static_cast<std::size_t>(i % distinct)]);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// Expects a query returning a single row with an integer. One step then scans the whole table, and
// the reset makes the next step run the query again.
void sqlite_count(benchmark::State& state, const char* sql)
{
  sqlite3* db = database();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  for (auto _ : state) {
    sqlite3_step(stmt);
    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  state.SetItemsProcessed(state.iterations() * rows);
}

void where_clause_sqlite(benchmark::State& state)
{
  sqlite_count(state, where_sql);
}

// "%an%" finds "Santa Ana", "S%d" finds "Sand Island", and "_a%d Is%" finds "Ward Island" but not
// "Road Island", whose second letter is o. The benchmark argument indexes this array, so
// DenseRange below must follow its length.
const char* const like_patterns[] = {"%an%", "S%d", "_a%d Is%"};

void like_ours(benchmark::State& state)
{
  const std::string pattern = like_patterns[state.range(0)];
  const auto& data = table_rows();
  for (auto _ : state) {
    int count = 0;
    for (int i = 0; i < rows; ++i)
      count += L::attempt_like_match(pattern, data[static_cast<std::size_t>(i % distinct)].name,
                                     false, 0);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void like_sqlite(benchmark::State& state)
{
  // The pattern is pasted between single quotes, so it must not contain one itself.
  const std::string sql =
      std::string("SELECT count(*) FROM t WHERE name LIKE '") + like_patterns[state.range(0)] + "'";
  sqlite_count(state, sql.c_str());
}

const char* const expression_text =
    "[NAME] CONCAT \" \" CONCAT ROUND([ELEV], 2) CONCAT UCASE([TYPE])";
// There is no space before the type: name "Sand Lake", elevation 37 and type "city" give "Sand
// Lake 37.00CITY".
const char* const expression_sql =
    "SELECT name || ' ' || printf('%.2f', elev) || upper(type) FROM t";

void expression_ours(benchmark::State& state)
{
  L::Label_expression_ e(expression_text);
  const auto& m = maps();
  // Summing the lengths makes use of every result string, so none of the evaluations can be
  // dropped.
  for (auto _ : state) {
    std::size_t length = 0;
    for (int i = 0; i < rows; ++i)
      length +=
          e.eval(m[static_cast<std::size_t>(i % distinct)]).value_as_const_string_ref().size();
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// This query returns a row for each table row, so it steps until the rows run out instead of using
// sqlite_count, which steps once.
void expression_sqlite(benchmark::State& state)
{
  sqlite3* db = database();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, expression_sql, -1, &stmt, nullptr);
  for (auto _ : state) {
    std::size_t length = 0;
    // Asking for the byte count without the terminator matches the size() summed on the other
    // side.
    while (sqlite3_step(stmt) == SQLITE_ROW)
      length += static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(length);
  }
  sqlite3_finalize(stmt);
  state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(where_clause_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(where_clause_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(like_ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(like_sqlite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(expression_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(expression_sqlite)->Unit(benchmark::kMillisecond);
