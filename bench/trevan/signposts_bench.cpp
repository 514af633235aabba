// Signpost recognition of a 2,000-record leg with 500 signs (each sign's
// three edges followed by the leg), beside a hand-written sqlite3 loop
// that runs the same three queries and keeps their rows. Both sides give
// the exit names of the signs, checked equal before timing.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Signposts --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "city_network_file.h"
#include "signposts.h"
#include "traversal_result.h"

#include "geodatabase/transportation_network_view.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

namespace gdb = Wexo_ostrel::Geodatabase;
namespace trevan = Wexo_ostrel::Trevan;
using Definition = gdb::Transportation_network_definition;

// Four features per sign: the last sign covers 1997 to 1999 and feature 2000 has none. More signs
// without more records would put some off the leg and fail the count check before timing.
constexpr int record_count = 2000;
constexpr int sign_count = 500;

// These names must match the tables that Signed_city creates after it has passed this definition
// to the city file.
Definition::Directions signpost_directions()
{
  Definition::Directions directions;
  directions.signpost_feature_class_name = "Signs";
  directions.signpost_streets_table_name = "Sign_streets";
  return directions;
}

// OBJECTID goes in first and the given fields follow in order. by_sqlite3 reads SELECT * rows by
// column number, so reordering a field list means changing the numbers there.
void create_table(std::shared_ptr<gdb::Database> db, const std::string& name,
                  const std::vector<std::pair<const char*, gdb::Value_type>>& fields)
{
  gdb::Table_definition table;
  table.set_name(name);
  table.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                  gdb::Create_option::fail_existing);
  for (const auto& [field, type] : fields)
    table.add_field(gdb::Field_definition(field, type, gdb::Field_definition::nullable,
                                          type == gdb::Value_type::text ? 50 : 0),
                    gdb::Create_option::fail_existing);
  gdb::create_table_basic(db, table);
  db->get_catalog_dataset_().create_item({gdb::Item_type::table_item_type, name}, table, nullptr);
}

// The city with the two signpost tables, and a leg over features 1 ..
// 2000 of its first edge source; sign k runs over features 4k - 3 .. 4k - 1.
struct Signed_city {
  Signed_city() : file(0, signpost_directions())
  {
    std::shared_ptr<gdb::Database> db = file.database();
    create_table(db, "Sign_streets",
                 {{"SignpostID", gdb::Value_type::int64},
                  {"Sequence", gdb::Value_type::int32},
                  {"EdgeFCID", gdb::Value_type::int64},
                  {"EdgeFID", gdb::Value_type::int64},
                  {"EdgeFrmPos", gdb::Value_type::float64},
                  {"EdgeToPos", gdb::Value_type::float64}});
    create_table(db, "Signs",
                 {{"ExitName", gdb::Value_type::text},
                  {"Branch0", gdb::Value_type::text},
                  {"Branch0Dir", gdb::Value_type::text},
                  {"Toward0", gdb::Value_type::text}});
    // Needed before the insert below, which writes it into every EdgeFCID. It belongs to source 0,
    // the source the leg's records name.
    fcid = file.network()->get_table_id_for_source(0);
    const std::string signs = std::to_string(sign_count);
    // Crosses signs 1 to 500 with sequences 1 to 3, giving 1,500 rows. Sign 2 gets 4 * 2 - 4 + q,
    // that is features 5, 6 and 7, each over its whole length from 0.0 to 1.0.
    db->execute_sql_("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < " +
                     signs +
                     "), s(q) AS (VALUES (1), (2), (3)) INSERT INTO Sign_streets (SignpostID, "
                     "Sequence, EdgeFCID, EdgeFID, EdgeFrmPos, EdgeToPos) SELECT x, q, " +
                     std::to_string(fcid) + ", 4 * x - 4 + q, 0.0, 1.0 FROM k, s ORDER BY x, q");
    // OBJECTID is set to the sign's number so that it equals SignpostID in the other table. Each
    // exit name is distinct, so comparing the names shows which signs were found.
    db->execute_sql_("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < " +
                     signs +
                     ") INSERT INTO Signs (OBJECTID, ExitName, Branch0, Branch0Dir, Toward0) "
                     "SELECT x, 'exit ' || x, 'I-' || x, 'North', 'town ' || x FROM k");
    view = std::make_unique<gdb::Transportation_network_view>(file.network());
    leg = std::make_unique<trevan::Details::Traversal_result>(*view);
    // Records are added between start_editing and stop_editing. Feature ids rise by one, so the
    // three edges of a sign lie next to each other in the leg and record r holds feature r + 1.
    leg->start_editing({});
    for (int id = 1; id <= record_count; ++id) {
      trevan::Details::Traversal_result::Traversal_result_record record;
      record.edge_source = {{0, id}, 0.0, 1.0};
      leg->add_record(record);
    }
    leg->stop_editing({});
  }

  // Declared first so that it is destroyed last: the view is made from its network, and the leg
  // from the view.
  trevan_bench::City_file file;
  long long fcid = -1;
  std::unique_ptr<gdb::Transportation_network_view> view;
  std::unique_ptr<trevan::Details::Traversal_result> leg;
};

Signed_city& city()
{
  static Signed_city c;
  return c;
}

// Takes a name wherever a record has a positive signpost id. The check before timing expects 500
// names from 1,500 signed records, so a sign must show up at one record, not at all three of its
// edges.
std::vector<std::string> by_cache(trevan::Signpost_cache& cache)
{
  cache.update(*city().leg);
  std::vector<std::string> exits;
  for (std::int32_t r = 0; r < record_count; ++r)
    if (cache.get_signpost_id(r) > 0)
      exits.push_back(cache.get_signpost_exit(r));
  return exits;
}

// Joins the ids in [begin, end) with commas: 4, 5, 6 over [0, 2) gives "4,5". An empty range gives
// empty text.
std::string id_list(const std::vector<long long>& ids, std::size_t begin, std::size_t end)
{
  std::string text;
  for (std::size_t i = begin; i < end; ++i)
    text += (i > begin ? "," : "") + std::to_string(ids[i]);
  return text;
}

// Runs the statement over each 500-id slice of the ids, calling the row
// function per row.
template <typename Row>
void each_row(sqlite3* db, const std::string& head, const std::string& tail,
              const std::vector<long long>& ids, Row row)
{
  // The head must end with an open "IN (", which is closed here before the tail is added. The
  // 2,000 feature ids take four statements and the 500 signs one; with no ids, no statement runs.
  for (std::size_t begin = 0; begin < ids.size(); begin += 500) {
    const std::string sql =
        head + id_list(ids, begin, std::min(ids.size(), begin + 500)) + ")" + tail;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    while (sqlite3_step(statement) == SQLITE_ROW)
      row(statement);
    sqlite3_finalize(statement);
  }
}

// The same three reads by hand: the signs on the leg's features, their
// edges, their texts; the exit names of the signs in the order met.
std::vector<std::string> by_sqlite3(sqlite3* db)
{
  std::vector<long long> fids;
  for (long long id = 1; id <= record_count; ++id)
    fids.push_back(id);
  std::vector<long long> signs;
  std::unordered_set<long long> seen;
  // The unary plus leaves the value of EdgeFCID as it is but keeps SQLite from using an index for
  // that term, so the lookup can go by EdgeFID.
  each_row(db, "SELECT \"SignpostID\" FROM \"Sign_streets\" WHERE \"EdgeFID\" IN (",
           " AND +\"EdgeFCID\" IN (" + std::to_string(city().fcid) + ")", fids,
           [&](sqlite3_stmt* s) {
             const long long id = sqlite3_column_int64(s, 0);
             // A sign comes back once for each of its three edges; keeping the first sighting
             // turns 1,500 rows into 500 ids.
             if (seen.insert(id).second)
               signs.push_back(id);
           });
  std::map<long long, std::vector<std::vector<long long>>> edges;
  each_row(db, "SELECT * FROM \"Sign_streets\" WHERE \"SignpostID\" IN (", "", signs,
           [&](sqlite3_stmt* s) {
             auto& definitions = edges[sqlite3_column_int64(s, 1)];
             const auto sequence = static_cast<std::size_t>(sqlite3_column_int64(s, 2));
             // Sequences index the vector directly and start at 1, so slot 0 stays empty: sign 2
             // ends up as {}, {5}, {6}, {7}.
             if (definitions.size() <= sequence)
               definitions.resize(sequence + 1);
             definitions[sequence].push_back(sqlite3_column_int64(s, 4));
           });
  std::vector<std::string> exits;
  each_row(db, "SELECT * FROM \"Signs\" WHERE \"OBJECTID\" IN (", "", signs, [&](sqlite3_stmt* s) {
    // The text is copied into a string at once, because SQLite's pointer does not outlive the next
    // step or the finalize.
    exits.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  });
  // The edges play no part in the returned names; this keeps the compiler from dropping the work
  // of gathering them.
  benchmark::DoNotOptimize(edges);
  return exits;
}

void Signposts_cache_2000_records(benchmark::State& state)
{
  trevan::Signpost_cache cache;
  if (!cache.initialize(city().file.network())) {
    state.SkipWithError("no signpost tables");
    return;
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(city().file.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<std::string> mine = by_cache(cache);
  std::vector<std::string> theirs = by_sqlite3(db);
  sqlite3_close(db);
  // The cache yields names in leg order, while the queries have no ORDER BY, so both lists are
  // sorted before they are compared. The size test also rejects two lists that agree but are empty
  // or short.
  std::sort(mine.begin(), mine.end());
  std::sort(theirs.begin(), theirs.end());
  if (mine != theirs || mine.size() != static_cast<std::size_t>(sign_count)) {
    state.SkipWithError("the cache and the sqlite3 loop differ");
    return;
  }
  // The same cache is updated with the same leg in each iteration, and the check above has already
  // run it once, so the first timed pass is not its first use.
  for (auto _ : state)
    benchmark::DoNotOptimize(by_cache(cache));
}
BENCHMARK(Signposts_cache_2000_records)->Unit(benchmark::kMillisecond);

void Signposts_sqlite3_loop_2000_records(benchmark::State& state)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(city().file.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    std::abort();
  // The connection stays open across iterations, so opening it is not timed. Each iteration does
  // prepare its six statements anew: four for the features, one for the edges and one for the
  // texts.
  for (auto _ : state)
    benchmark::DoNotOptimize(by_sqlite3(db));
  sqlite3_close(db);
}
BENCHMARK(Signposts_sqlite3_loop_2000_records)->Unit(benchmark::kMillisecond);

} // namespace
