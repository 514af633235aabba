// Finding the edit views of a file of many long-named tracked tables: a
// name longer than 124 bytes has its view found by the view's text, so a
// pass over every table (describing each, or finding each one's view) and
// the tracked tables' list read the texts of all the file's views. Files
// of 200 and 2,000 tables, each name 126 bytes with a cut of its own, the
// views and triggers written as change tracking writes them; the list also
// inside a transaction that changed the schema.
//
//   taskset -c 11 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=edit_view --benchmark_repetitions=3
//     --benchmark_report_aggregates_only=true
#include "geodatabase/catalog_database.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

std::string table_name(int i)
{
  std::string number = std::to_string(i);
  return "t" + std::string(5 - number.size(), '0') + number + std::string(120, 'x');
}

// One file per table count, made once and removed at exit.
struct Long_named_file {
  explicit Long_named_file(int count)
      : file("/tmp/edit_view_bench_" + std::to_string(::getpid()) + "_" + std::to_string(count) +
             ".geodatabase")
  {
    std::remove(file.c_str());
    db = create_database(file);
    std::unique_ptr<Transaction> transaction = db->create_transaction();
    transaction->start();
    for (int i = 0; i < count; ++i) {
      Table_definition definition;
      definition.set_name(table_name(i));
      definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                           Create_option::fail_existing);
      definition.add_field(
          Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
          Create_option::fail_existing);
      definition.set_change_tracked(true);
      create_table_basic(db, definition);
      for (const std::string& sql :
           {table_view_sql(definition), insert_trigger_sql(definition),
            update_trigger_sql(definition), delete_trigger_sql(definition)})
        db->execute_sql_(sql);
      names.push_back(definition.get_name());
    }
    transaction->commit();
    if (get_change_tracked_tables(db.get()).size() != names.size())
      std::abort();
  }
  ~Long_named_file()
  {
    db.reset();
    std::remove(file.c_str());
  }
  std::string file;
  std::shared_ptr<Database> db;
  std::vector<std::string> names;
};

Long_named_file& file_of(int count)
{
  static std::map<int, std::unique_ptr<Long_named_file>> files;
  std::unique_ptr<Long_named_file>& file = files[count];
  if (!file)
    file = std::make_unique<Long_named_file>(count);
  return *file;
}

void BM_edit_view_find_every_table(benchmark::State& state)
{
  Long_named_file& file = file_of(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (const std::string& name : file.names)
      benchmark::DoNotOptimize(find_table_view(*file.db, name));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_edit_view_find_every_table)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_edit_view_describe_every_table(benchmark::State& state)
{
  Long_named_file& file = file_of(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (const std::string& name : file.names)
      if (!Details::Table_schema::describe(file.db, name).get_change_tracked())
        std::abort();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_edit_view_describe_every_table)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_edit_view_tracked_list(benchmark::State& state)
{
  Long_named_file& file = file_of(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(get_change_tracked_tables(file.db.get()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_edit_view_tracked_list)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The list within a transaction that changed the schema first, as a
// replica made in the transaction that created a table asks for it: no
// reading of the views is kept there.
void BM_edit_view_tracked_list_after_a_change(benchmark::State& state)
{
  Long_named_file& file = file_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Transaction> transaction = file.db->create_transaction();
    transaction->start();
    file.db->execute_sql_("create table changed (a)");
    state.ResumeTiming();
    benchmark::DoNotOptimize(get_change_tracked_tables(file.db.get()));
    state.PauseTiming();
    transaction->abort();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_edit_view_tracked_list_after_a_change)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace
