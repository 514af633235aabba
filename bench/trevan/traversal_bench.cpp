// A 5,000-record leg over one source table: stop_editing (the batched
// reads) and one field lookup per record, beside a hand-written sqlite3
// loop that runs the same statements and fills an std::unordered_map.
// The table is a feature class of 5,000 named streets in a new
// geodatabase under the city network's index.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Traversal --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "streets_network_file.h"
#include "traversal_result.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace trevan = Wexo_ostrel::Trevan;

namespace {

// Times two ways of reading the names of the same streets: through the library's traversal result,
// and through plain sqlite3 statements into nested maps. Both run over one shared network file,
// built on first use before either timed loop starts. Each iteration reads all the records and
// then looks every name up by id, so the lookups are part of both times. The ids run from 1 to
// this count in the table, the records and the lookups, so the three must change together.
constexpr int record_count = 5000;

trevan_bench::Streets_network_file& streets()
{
  // The lambda's result is constructed directly in the static, which is needed because the class
  // cannot be copied. The static lives until the program ends, and its destructor then removes the
  // folder.
  static trevan_bench::Streets_network_file file = [] {
    trevan_bench::Streets_network_file::Street_name_fields fields;
    fields.full_name_field_name = "NAME";
    return trevan_bench::Streets_network_file(
        "Streets_ND", "Streets_big", {"NAME"},
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(record_count) +
            ") INSERT INTO Streets_big (OBJECTID, NAME) SELECT x, 'street ' || x FROM c",
        {fields});
  }();
  return file;
}

void Traversal_stop_editing_5000_records(benchmark::State& state)
{
  // Made once outside the loop, so each iteration edits the same object again through
  // start_editing.
  trevan::Details::Traversal_result result(streets().view());
  using Record = trevan::Details::Traversal_result::Traversal_result_record;
  for (auto _ : state) {
    result.start_editing({"Minutes"});
    for (int id = 1; id <= record_count; ++id) {
      Record record;
      record.edge_source = {{1, id}, 0.0, 1.0};
      result.add_record(record);
    }
    result.stop_editing({1.0});
    std::size_t total = 0;
    for (int id = 1; id <= record_count; ++id)
      total += static_cast<std::string>(result.get_field_value({1, id}, "NAME")).size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(Traversal_stop_editing_5000_records)->Unit(benchmark::kMillisecond);

void Traversal_sqlite3_loop_5000_records(benchmark::State& state)
{
  sqlite3* db = nullptr;
  // A second, read-only connection to the file that the shared network already holds open.
  if (sqlite3_open_v2(streets().path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    std::abort();
  std::vector<std::int64_t> ids;
  for (int id = 1; id <= record_count; ++id)
    ids.push_back(id);
  // Clauses are split at the library's own list size and built before timing, so only running them
  // is measured.
  const auto clauses = trevan::Details::in_list_where_clauses(
      "OBJECTID", ids, trevan::Details::Traversal_result::in_list_size);
  for (auto _ : state) {
    // Fresh in each iteration, so filling and freeing the maps is timed too.
    std::unordered_map<std::int64_t, std::unordered_map<std::string, std::string>> values;
    for (const std::string& clause : clauses) {
      sqlite3_stmt* statement = nullptr;
      const std::string sql = "SELECT \"OBJECTID\",\"NAME\" FROM Streets_big WHERE " + clause;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        auto& fields = values[sqlite3_column_int64(statement, 0)];
        fields["OBJECTID"] = std::to_string(sqlite3_column_int64(statement, 0));
        // The pointer is null for an SQL NULL and otherwise valid only until the next step, hence
        // the check and the copy.
        const unsigned char* name = sqlite3_column_text(statement, 1);
        fields["NAME"] = name ? reinterpret_cast<const char*>(name) : "";
      }
      sqlite3_finalize(statement);
    }
    // Names are "street " plus the id, so the total is 5000 * 7 + 18,893 digits = 53,893.
    std::size_t total = 0;
    for (int id = 1; id <= record_count; ++id)
      total += values[id]["NAME"].size();
    benchmark::DoNotOptimize(total);
  }
  sqlite3_close(db);
}
BENCHMARK(Traversal_sqlite3_loop_5000_records)->Unit(benchmark::kMillisecond);

} // namespace
