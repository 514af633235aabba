// The catalog's hot paths beside what a caller would write by hand: reading
// the definitions of 1,000 feature classes (ours: lookup, schema fields and
// indexes, extent and document parsed into a definition; the peer: a bare
// SQLite select of each row and libxml2 parsing its document into a tree),
// a cached domain description beside a std::map lookup with the same name
// order, and listing 10,000 items beside a bare select of their rows.
#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/domain_schema.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#ifdef GAVLIN_BENCH_HAVE_LIBXML2
#include <libxml/parser.h>
#endif

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Compares three catalog operations with hand-written peers over two lazily built fixtures, one of
// feature classes and one of range domains. A benchmark takes its fixture before its timing loop
// starts, so the long build never counts. The library and the bare SQLite side read the same file
// through the same connection, which the fixture owns; the SQLite side finalizes its statements
// but leaves the connection open. Nothing in the loops writes, so the benchmarks can share a
// fixture in any order.
constexpr int feature_class_count = 1000;
constexpr int item_count = 10000;
constexpr int domain_count = 100;

std::string temp_file(const char* name)
{
  return "/tmp/catalog_bench_" + std::to_string(::getpid()) + "_" + name + ".geodatabase";
}

Table_definition feature_class(const std::string& name)
{
  Table_definition definition;
  definition.set_name(name);
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("KIND", Value_type::int32, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("SHAPE", 27656, 4326), Create_option::fail_existing);
  definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                       Create_option::fail_existing);
  return definition;
}

std::string class_name(int i)
{
  return "Parcels_" + std::to_string(i);
}

// One file per fixture, made once and removed at exit.
struct Feature_classes {
  Feature_classes() : file(temp_file("classes"))
  {
    // Clears a file that an earlier process with the same id may have left, so that the database
    // is created from nothing.
    std::remove(file.c_str());
    db = create_database(file);
    // One transaction spans all 1,000 classes; with a commit for each, the build would wait on the
    // disk again and again.
    std::unique_ptr<Transaction> transaction = db->create_transaction();
    transaction->start();
    for (int i = 0; i < feature_class_count; ++i) {
      const Table_definition definition = feature_class(class_name(i));
      // Two steps per class: the table itself, then the catalog item that holds its definition,
      // which is what the benchmarks look up.
      create_table_basic(db, definition);
      db->get_catalog_dataset_().create_item({Item_type::table_item_type, definition.get_name()},
                                             definition, nullptr);
    }
    transaction->commit();
  }
  ~Feature_classes()
  {
    // The database is released before its file is removed, since members would otherwise be
    // destroyed only after this body has run.
    db.reset();
    std::remove(file.c_str());
  }
  std::string file;
  std::shared_ptr<Database> db;
};

Feature_classes& feature_classes()
{
  static Feature_classes made;
  return made;
}

struct Many_items {
  Many_items() : file(temp_file("items"))
  {
    std::remove(file.c_str());
    db = create_database(file);
    std::unique_ptr<Transaction> transaction = db->create_transaction();
    transaction->start();
    for (int i = 0; i < item_count; ++i) {
      const std::string name = "Domain_" + std::to_string(i);
      db->get_catalog_dataset_().create_item({Item_type::range_domain_item_type, name},
                                             Range_domain(name, Value_type::int32), nullptr);
    }
    transaction->commit();
  }
  ~Many_items()
  {
    db.reset();
    std::remove(file.c_str());
  }
  std::string file;
  std::shared_ptr<Database> db;
};

Many_items& many_items()
{
  static Many_items made;
  return made;
}

sqlite3* handle_of(const std::shared_ptr<Database>& db)
{
  // The cast to a reference throws std::bad_cast if the connection is of another kind, so a null
  // handle never comes from a failed cast. The handle still belongs to the database and must not
  // be closed by the caller.
  return dynamic_cast<Sqlite_database&>(db->connection()).handle();
}

void BM_catalog_get_item_definition_ours(benchmark::State& state)
{
  Feature_classes& fixture = feature_classes();
  Catalog_dataset_base& catalog = fixture.db->get_catalog_dataset_();
  for (auto _ : state) {
    for (int i = 0; i < feature_class_count; ++i) {
      Table_definition read;
      catalog.get_item_definition({Item_type::table_item_type, class_name(i)})
          .get_item_definition(read);
      benchmark::DoNotOptimize(read.get_fields_().size());
    }
  }
  state.SetItemsProcessed(state.iterations() * feature_class_count);
}
BENCHMARK(BM_catalog_get_item_definition_ours)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_LIBXML2
void BM_catalog_get_item_definition_sqlite_libxml2(benchmark::State& state)
{
  Feature_classes& fixture = feature_classes();
  sqlite3* db = handle_of(fixture.db);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "select ObjectID, Definition, Type from GDB_Items where Name = ?", -1,
                     &select, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < feature_class_count; ++i) {
      // The bare query compares with Name as the row stores it, so the prefix is added by hand:
      // class 7 is sought as main.Parcels_7.
      const std::string name = "main." + class_name(i);
      // SQLite takes its own copy of the text. The binding outlives the reset below, while name is
      // gone at the end of this turn.
      sqlite3_bind_text(select, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(select) == SQLITE_ROW) {
        // The pointer is good only until the statement is stepped or reset, so the document is
        // parsed before the reset at the end of the turn.
        const void* text = sqlite3_column_blob(select, 1);
        const int length = sqlite3_column_bytes(select, 1);
        xmlDocPtr document = xmlReadMemory(static_cast<const char*>(text), length, nullptr, nullptr,
                                           XML_PARSE_NONET);
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
      }
      sqlite3_reset(select);
    }
  }
  sqlite3_finalize(select);
  state.SetItemsProcessed(state.iterations() * feature_class_count);
}
BENCHMARK(BM_catalog_get_item_definition_sqlite_libxml2)->Unit(benchmark::kMillisecond);
#endif

std::vector<std::string> domain_names()
{
  std::vector<std::string> names;
  // A stride of 97 spreads the names over the catalog: Domain_0, Domain_97, up to Domain_9603. As
  // 99 * 97 is still below 10,000, the remainder never wraps and the 100 names are distinct.
  for (int i = 0; i < domain_count; ++i)
    names.push_back("Domain_" + std::to_string(i * 97 % item_count));
  return names;
}

void BM_domain_describe_cached_ours(benchmark::State& state)
{
  std::shared_ptr<Database>& db = many_items().db;
  const std::vector<std::string> names = domain_names();
  // Holds a reference to each domain for the whole run, so the domains stay alive between the
  // calls in the loop whatever the cache itself owns.
  std::vector<std::shared_ptr<Domain>> held;
  for (const std::string& name : names)
    held.push_back(Details::Domain_schema::describe(db, name));
  for (auto _ : state)
    for (const std::string& name : names)
      benchmark::DoNotOptimize(Details::Domain_schema::describe(db, name));
  state.SetItemsProcessed(state.iterations() * domain_count);
}
BENCHMARK(BM_domain_describe_cached_ours);

void BM_domain_describe_cached_std_map(benchmark::State& state)
{
  const std::vector<std::string> names = domain_names();
  std::map<std::string, std::shared_ptr<Domain>, iless> domains;
  for (const std::string& name : names)
    domains[name] = std::make_shared<Range_domain>(name, Value_type::int32);
  // Each name was inserted above, so find() never returns end() and can be dereferenced unchecked.
  // The loop looks at the stored pointer in place, without copying it or touching its reference
  // count.
  for (auto _ : state)
    for (const std::string& name : names)
      benchmark::DoNotOptimize(domains.find(name)->second);
  state.SetItemsProcessed(state.iterations() * domain_count);
}
BENCHMARK(BM_domain_describe_cached_std_map);

void BM_catalog_list_ours(benchmark::State& state)
{
  Catalog_dataset_base& catalog = many_items().db->get_catalog_dataset_();
  for (auto _ : state)
    benchmark::DoNotOptimize(catalog.list());
  state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(BM_catalog_list_ours)->Unit(benchmark::kMillisecond);

void BM_catalog_list_sqlite(benchmark::State& state)
{
  sqlite3* db = handle_of(many_items().db);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT Name, Type FROM GDB_Items;", -1, &select, nullptr);
  for (auto _ : state) {
    std::vector<std::pair<std::string, std::string>> rows;
    // The column pointers last only until the next step, so each row is copied into strings of its
    // own.
    while (sqlite3_step(select) == SQLITE_ROW)
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
    // Rewinds the finished statement, so the next iteration reads from the first row without
    // preparing it again.
    sqlite3_reset(select);
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_finalize(select);
  state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(BM_catalog_list_sqlite)->Unit(benchmark::kMillisecond);

} // namespace
