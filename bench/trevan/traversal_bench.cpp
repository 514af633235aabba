// A 5,000-record leg over one source table: stop_editing (the batched
// reads) and one field lookup per record, beside a hand-written sqlite3
// loop that runs the same statements and fills an std::unordered_map.
// The table is a feature class of 5,000 named streets in a new
// geodatabase under the city network's index.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Traversal --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "traversal_result.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transportation_network.h"
#include "transportation_network_city.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace gdb = Wexo_ostrel::Geodatabase;
namespace trevan = Wexo_ostrel::Trevan;
using Definition = gdb::Transportation_network_definition;

namespace {

constexpr int record_count = 5000;

class Streets_file {
public:
  Streets_file()
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trevan_traversal_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    path_ = (folder_ / "streets.geodatabase").string();
    db_ = gdb::create_database(path_);
    for (const char* name : {"Lanes", "Streets_big", "Corners"}) {
      gdb::Table_definition table;
      table.set_name(name);
      table.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                      gdb::Create_option::fail_existing);
      table.add_field(
          gdb::Field_definition("NAME", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
          gdb::Create_option::fail_existing);
      gdb::create_table_basic(db_, table);
      db_->get_catalog_dataset_().create_item({gdb::Item_type::table_item_type, name}, table,
                                              nullptr);
    }
    db_->execute_sql_("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                      std::to_string(record_count) +
                      ") INSERT INTO Streets_big (OBJECTID, NAME) SELECT x, 'street ' || x FROM c");
    const Definition city = network_test::city_definition();
    Definition definition;
    definition.set_name("Streets_ND");
    definition.add_source({"Lanes", Definition::Element_type::edge, true});
    definition.add_source({"Streets_big", Definition::Element_type::edge, true});
    definition.add_source({"Corners", Definition::Element_type::junction, true});
    for (const auto& attribute : city.get_attributes())
      if (attribute.type == Definition::Attribute_type::cost)
        definition.add_attribute(attribute);
    Definition::Directions directions;
    for (const auto& source : definition.get_sources()) {
      Definition::Directions::Source_directions names;
      names.source_name = source.name;
      Definition::Directions::Street_name_fields fields;
      fields.full_name_field_name = "NAME";
      names.street_name_fields.push_back(fields);
      directions.source_directions.push_back(names);
    }
    definition.set_directions(directions);
    network_test::copy_city_index(GAVLIN_BENCH_TREVAN_TEST_DATA, folder_ / "streets.tn",
                                  definition.get_name());
    network_ = std::make_shared<gdb::Transportation_network>(db_, definition);
    view_ = std::make_unique<gdb::Transportation_network_view>(network_);
  }
  ~Streets_file()
  {
    view_.reset();
    network_.reset();
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const gdb::Transportation_network_view& view() const { return *view_; }
  const std::string& path() const { return path_; }

private:
  std::filesystem::path folder_;
  std::string path_;
  std::shared_ptr<gdb::Database> db_;
  std::shared_ptr<gdb::Transportation_network> network_;
  std::unique_ptr<gdb::Transportation_network_view> view_;
};

Streets_file& streets()
{
  static Streets_file file;
  return file;
}

void Traversal_stop_editing_5000_records(benchmark::State& state)
{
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
  if (sqlite3_open_v2(streets().path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    std::abort();
  std::vector<std::int64_t> ids;
  for (int id = 1; id <= record_count; ++id)
    ids.push_back(id);
  const auto clauses = trevan::Details::in_list_where_clauses(
      "OBJECTID", ids, trevan::Details::Traversal_result::in_list_size);
  for (auto _ : state) {
    std::unordered_map<std::int64_t, std::unordered_map<std::string, std::string>> values;
    for (const std::string& clause : clauses) {
      sqlite3_stmt* statement = nullptr;
      const std::string sql = "SELECT \"OBJECTID\",\"NAME\" FROM Streets_big WHERE " + clause;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        auto& fields = values[sqlite3_column_int64(statement, 0)];
        fields["OBJECTID"] = std::to_string(sqlite3_column_int64(statement, 0));
        const unsigned char* name = sqlite3_column_text(statement, 1);
        fields["NAME"] = name ? reinterpret_cast<const char*>(name) : "";
      }
      sqlite3_finalize(statement);
    }
    std::size_t total = 0;
    for (int id = 1; id <= record_count; ++id)
      total += values[id]["NAME"].size();
    benchmark::DoNotOptimize(total);
  }
  sqlite3_close(db);
}
BENCHMARK(Traversal_sqlite3_loop_5000_records)->Unit(benchmark::kMillisecond);

} // namespace
