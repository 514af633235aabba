// Damaged delta databases applied to a replica through the sync, as a
// service or another program may send them: tables or columns missing,
// values the columns cannot hold, new rows that repeat a GlobalID, shapes
// that do not read, catalog rows that lie and files cut short. A delta that
// cannot be applied fails with an error: a per-replica replica keeps every
// row, its catalog included, as it was; a per-layer one reports the table.
// Nothing is ever taken as applied in silence, and the same delta undamaged
// still applies.
#include "sync_exchange_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/query_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>

using namespace sync_test;
using gdb::DataChangesDelta_type;

namespace {

// A delta table again without its constraints, indexes and triggers, as a
// file another program wrote may hold it.
void loosen(gdb::Database& delta, const std::string& table)
{
  std::string create = storage_test::rows_of(
      storage_test::connection_of(delta.shared_from_this()).handle(),
      "select sql from sqlite_master where type = 'table' and name = '" + table + "'")[0];
  for (const char* constraint : {" unique not null", " not null", " NOT NULL"})
    for (std::size_t at; (at = create.find(constraint)) != std::string::npos;)
      create.erase(at, std::strlen(constraint));
  const std::size_t check = create.find(" CHECK(");
  if (check != std::string::npos) {
    std::size_t end = check + 7;
    for (int depth = 1; depth > 0; ++end)
      depth += create[end] == '(' ? 1 : create[end] == ')' ? -1 : 0;
    create.erase(check, end - check);
  }
  delta.execute_sql_("alter table " + table + " rename to tight");
  delta.execute_sql_(create);
  delta.execute_sql_("insert into " + table + " select * from tight");
  delta.execute_sql_("drop table tight");
}

// A delta table's Code column again without a type, so that texts written
// to it stay texts, as a file another program wrote may hold them.
void untype_code(gdb::Database& delta, const std::string& table)
{
  delta.execute_sql_("alter table " + table + " rename column Code to Typed; alter table " + table +
                     " add column Code; update " + table + " set Code = Typed; alter table " +
                     table + " drop column Typed");
}

// One way to damage the delta the fixture builds, and the replica table
// whose changes it spoils. T_1_* are the tables of Wells, T_2_inserts
// Pumps'.
struct Damage {
  const char* name;
  const char* table;
  std::function<void(gdb::Database& delta)> apply;
};

// SQL run on the delta, after loosening the delta table named (if any).
Damage sql_damage(const char* name, const char* table, const char* loosened, std::string sql)
{
  return {name, table, [loosened, sql](gdb::Database& delta) {
            if (loosened != nullptr)
              loosen(delta, loosened);
            delta.execute_sql_(sql);
          }};
}

const std::vector<Damage>& damages()
{
  static const std::vector<Damage> list = {
      sql_damage("delta table missing", "Wells", nullptr, "drop table T_1_updates"),
      sql_damage("key column missing", "Wells", "T_1_inserts",
                 "alter table T_1_inserts drop column GlobalID"),
      sql_damage("required column missing", "Pumps", nullptr,
                 "alter table T_2_inserts drop column Code"),
      sql_damage("number as global id", "Wells", "T_1_updates",
                 "update T_1_updates set GlobalID = 12"),
      sql_damage("number as global id of a new row", "Pumps", "T_2_inserts",
                 "update T_2_inserts set GlobalID = 12"),
      sql_damage("null global id", "Wells", "T_1_deletes",
                 "update T_1_deletes set GlobalID = null"),
      sql_damage("null required value", "Pumps", "T_2_inserts",
                 "update T_2_inserts set Code = null"),
      // Each read as 0 before it was refused.
      sql_damage("word in a number column", "Wells", "T_1_inserts",
                 "update T_1_inserts set Code = 'seventy'"),
      sql_damage("empty text in a number column", "Pumps", "T_2_inserts",
                 "update T_2_inserts set Code = ''"),
      sql_damage("bytes in a number column", "Wells", "T_1_updates",
                 "update T_1_updates set Code = x'00'"),
      // Each read as its leading digits before it was refused.
      sql_damage("number and a word in a number column", "Pumps", "T_2_inserts",
                 "update T_2_inserts set Code = '7 wells'"),
      sql_damage("bytes of digits in a number column", "Wells", "T_1_inserts",
                 "update T_1_inserts set Code = x'3730'"),
      // Each new row given again under another id.
      sql_damage("new row twice", "Wells", "T_1_inserts",
                 "insert into T_1_inserts (OBJECTID, NAME, GlobalID, Code) select OBJECTID + 5000, "
                 "NAME, GlobalID, Code from T_1_inserts"),
      // GlobalIDs of letters, each copied in small letters.
      sql_damage("new row twice, written in another case", "Pumps", "T_2_inserts",
                 "update T_2_inserts set GlobalID = replace(GlobalID, '-0000-', '-ABCD-'); "
                 "insert into T_2_inserts (OBJECTID, NAME, GlobalID, Code) select OBJECTID + 5000, "
                 "NAME, lower(GlobalID), Code from T_2_inserts"),
      sql_damage("shape that does not read", "Wells", "T_1_inserts",
                 "update T_1_inserts set SHAPE = x'0102030405'"),
      sql_damage("shape of text", "Pumps", "T_2_inserts",
                 "update T_2_inserts set SHAPE = 'POINT (1 2)'"),
      sql_damage("unknown kind of delta table", "Wells", nullptr,
                 "update GDB_DataChangesDeltas set ChangeType = 9 where ChangeType = 2"),
      sql_damage("delta table of no kind", "Wells", "GDB_DataChangesDeltas",
                 "update GDB_DataChangesDeltas set ChangeType = null where ChangeType = 3"),
      sql_damage("delta table of no name", "Wells", nullptr,
                 "update GDB_Items set Name = null where Name like '%T_1_updates'"),
      sql_damage("changed dataset the replica lacks", "Pumps", nullptr,
                 "update GDB_DataChangesDatasets set Name = 'Nowhere' where Name like '%Pumps'"),
      sql_damage("server generation of text", "Wells", nullptr,
                 "update GDB_DataChangesDatasets set ServerGen = 'late'"),
  };
  return list;
}

const Damage& damage_named(const std::string& name)
{
  for (const Damage& damage : damages())
    if (name == damage.name)
      return damage;
  throw std::invalid_argument(name);
}

class Sync_delta_damage : public Sync_exchange_test {
protected:
  // Wells and Pumps, two rows each, in a replica of the model; a delta with
  // an insert, an update and a delete for Wells and an insert for Pumps,
  // whose rows the delta replaces when asked.
  // Without shapes the new rows go in one statement, else in batches.
  void make(gdb::Sync_model model, bool pumps_snapshot = false, bool shaped = true)
  {
    create(wells("Wells", true, false, shaped));
    create(wells("Pumps", true, false, shaped));
    load("Wells", {{1, "a"}, {2, "b"}});
    load("Pumps", {{5, "p"}, {6, "q"}});
    store_replica({"Wells", "Pumps"}, model);
    new_delta();
    changed_dataset("Wells", 0, 11,
                    {DataChangesDelta_type::inserts, DataChangesDelta_type::updates,
                     DataChangesDelta_type::deletes});
    changed_dataset("Pumps", 1, 12, {DataChangesDelta_type::inserts});
    // The same table, entered as the rows that replace all of Pumps'.
    if (pumps_snapshot)
      delta_->execute_sql_("update GDB_DataChangesDeltas set ChangeType = 4 where "
                           "ChangedDatasetID = 2");
    delta_row("T_1_inserts", 900, 7, "x", "70");
    delta_row("T_1_updates", 1, 1, "a-server", "11");
    delta_delete("T_1_deletes", 2, 2);
    delta_row("T_2_inserts", 900, 8, "y", "80");
  }
  // Every row of every table of the replica, in its stored form.
  std::vector<std::string> everything() const
  {
    std::vector<std::string> dump;
    for (const std::string& table :
         rows("select name from sqlite_master where type = 'table' order by name")) {
      dump.push_back("table " + table);
      for (const std::string& row : rows("select * from \"" + table + "\" order by rowid"))
        dump.push_back(row);
    }
    return dump;
  }
  // The delta closed and opened again from its file, as the sync gets it.
  std::shared_ptr<gdb::Database> reopened_delta()
  {
    const std::string file = delta_->get_file();
    delta_catalog_.reset();
    delta_.reset();
    return gdb::open_database(file);
  }
  // Applies the delta; true when it threw.
  bool sync(const std::shared_ptr<gdb::Database>& delta, std::vector<gdb::Sync_error>& errors)
  {
    try {
      db_->sync_replica_database(delta, errors);
    } catch (const std::exception&) {
      return true;
    }
    return false;
  }
  // A damaged delta fails: per replica it throws and changes nothing;
  // per layer it may instead report the damaged table among its errors.
  void expect_refused(const std::vector<std::string>& before, bool threw,
                      const std::vector<gdb::Sync_error>& errors, gdb::Sync_model model,
                      const std::string& table)
  {
    if (model == gdb::Sync_model::per_replica) {
      EXPECT_TRUE(threw);
    }
    if (threw) {
      EXPECT_EQ(before, everything());
      return;
    }
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const gdb::Sync_error& e) {
      return e.table_name == table;
    })) << "a damaged delta taken as applied";
  }
};

const std::vector<std::string> applied_wells = {"1|a-server|11|1", "3|x|70|7"};
const std::vector<std::string> applied_pumps = {"1|p|5|5", "2|q|6|6", "3|y|80|8"};

class Sync_delta_damage_model : public Sync_delta_damage,
                                public ::testing::WithParamInterface<gdb::Sync_model> {};

TEST_P(Sync_delta_damage_model, the_delta_undamaged_applies)
{
  make(GetParam());
  // Loosened as another program may write them, the tables still apply.
  for (const char* table : {"T_1_inserts", "T_1_updates", "T_1_deletes", "T_2_inserts"})
    loosen(*delta_, table);
  std::vector<gdb::Sync_error> errors;
  EXPECT_FALSE(sync(reopened_delta(), errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(applied_wells, current("Wells"));
  EXPECT_EQ(applied_pumps, current("Pumps"));
}

// A number written as text, as another program may write it, is taken as
// the number SQLite reads in it, 0 included, on each way new rows go.
TEST_P(Sync_delta_damage_model, numbers_written_as_text_apply)
{
  for (const bool shaped : {true, false}) {
    SCOPED_TRACE(shaped ? "shaped" : "no shapes");
    TearDown();
    SetUp();
    make(GetParam(), false, shaped);
    for (const char* table : {"T_1_inserts", "T_1_updates", "T_2_inserts"})
      untype_code(*delta_, table);
    delta_->execute_sql_(
        "update T_1_inserts set Code = '70'; update T_1_updates set Code = ' 11 '");
    ASSERT_EQ(
        std::vector<std::string>{"text"},
        storage_test::rows_of(storage_test::connection_of(delta_->shared_from_this()).handle(),
                              "select distinct typeof(Code) from T_1_inserts"));
    delta_row("T_2_inserts", 901, 9, "z", "'0'");
    delta_row("T_2_inserts", 902, 10, "w", "' -0 '");
    std::vector<gdb::Sync_error> errors;
    EXPECT_FALSE(sync(reopened_delta(), errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(applied_wells, current("Wells"));
    std::vector<std::string> pumps = applied_pumps;
    pumps.insert(pumps.end(), {"4|z|0|9", "5|w|0|10"});
    EXPECT_EQ(pumps, current("Pumps"));
  }
}

// New rows of a table without shapes go in one statement, which refuses
// a number field's value that is no number as the batches do.
TEST_P(Sync_delta_damage_model, new_rows_in_one_statement_refuse_values_that_are_no_number)
{
  for (const char* name :
       {"word in a number column", "empty text in a number column",
        "number and a word in a number column", "bytes of digits in a number column"}) {
    const Damage& damage = damage_named(name);
    SCOPED_TRACE(damage.name);
    TearDown();
    SetUp();
    make(GetParam(), false, false);
    damage.apply(*delta_);
    const std::vector<std::string> before = everything();
    std::vector<gdb::Sync_error> errors;
    const bool threw = sync(reopened_delta(), errors);
    expect_refused(before, threw, errors, GetParam(), damage.table);
  }
}

// A file cut anywhere past its header either does not open or does not
// apply, and the replica keeps every row.
TEST_P(Sync_delta_damage_model, a_file_cut_short_changes_nothing)
{
  make(GetParam());
  const std::string file = delta_->get_file();
  delta_catalog_.reset();
  delta_.reset();
  const std::string whole = file + ".whole";
  std::filesystem::copy_file(file, whole);
  const auto size = std::filesystem::file_size(whole);
  const std::vector<std::string> before = everything();
  for (const double part : {0.25, 0.5, 0.75, 0.9}) {
    const auto kept = static_cast<std::uintmax_t>(static_cast<double>(size) * part) / 512 * 512;
    SCOPED_TRACE(kept);
    std::filesystem::copy_file(whole, file, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(file, kept);
    std::vector<gdb::Sync_error> errors;
    bool threw = true;
    try {
      std::shared_ptr<gdb::Database> delta = gdb::open_database(file);
      threw = sync(delta, errors);
      gdb::delete_database(delta);
    } catch (const std::exception&) {
      // Refused as it opened.
    }
    expect_refused(before, threw, errors, GetParam(), "Wells");
  }
}

INSTANTIATE_TEST_SUITE_P(Models, Sync_delta_damage_model,
                         ::testing::Values(gdb::Sync_model::per_replica,
                                           gdb::Sync_model::per_layer));

// Each damage in each model, Pumps' rows changed or replaced.
class Sync_delta_damage_kind
    : public Sync_delta_damage,
      public ::testing::WithParamInterface<std::tuple<std::size_t, gdb::Sync_model, bool>> {};

TEST_P(Sync_delta_damage_kind, is_refused_and_keeps_the_replica)
{
  const Damage& damage = damages()[std::get<0>(GetParam())];
  const gdb::Sync_model model = std::get<1>(GetParam());
  SCOPED_TRACE(damage.name);
  make(model, std::get<2>(GetParam()));
  damage.apply(*delta_);
  const std::vector<std::string> before = everything();
  std::vector<gdb::Sync_error> errors;
  const bool threw = sync(reopened_delta(), errors);
  expect_refused(before, threw, errors, model, damage.table);
}

INSTANTIATE_TEST_SUITE_P(All, Sync_delta_damage_kind,
                         ::testing::Combine(::testing::Range<std::size_t>(0, damages().size()),
                                            ::testing::Values(gdb::Sync_model::per_replica,
                                                              gdb::Sync_model::per_layer),
                                            ::testing::Bool()));

// Per layer a table refused whole costs only itself: it keeps its rows,
// versions, id generator and server generation, one error names it (and
// the GlobalID a repeat gives), and the other table is applied and its
// generation recorded. Either table damaged, with and without shapes.
TEST_F(Sync_delta_damage, per_layer_a_refused_table_is_rolled_back_and_the_other_applied)
{
  const struct {
    const char* damage;
    const char* repeated; // the GlobalID the error names, else none
  } cases[] = {
      {"unknown kind of delta table", nullptr},
      {"delta table of no kind", nullptr},
      {"new row twice", "{10000007-0000-4000-8000-000000000000}"},
      {"new row twice, written in another case", "{10000008-ABCD-4000-8000-000000000000}"},
  };
  for (const auto& refusal : cases) {
    for (const bool shaped : {true, false}) {
      const Damage& damage = damage_named(refusal.damage);
      SCOPED_TRACE(std::string(damage.name) + (shaped ? ", shaped" : ", no shapes"));
      TearDown();
      SetUp();
      make(gdb::Sync_model::per_layer, false, shaped);
      damage.apply(*delta_);
      const std::string refused = damage.table;
      const std::string other = refused == "Wells" ? "Pumps" : "Wells";
      const std::string base_rows = "select * from " + refused + " order by rowid";
      const std::vector<std::string> kept = rows(base_rows);
      const std::string kept_generator = generator(refused);
      std::vector<gdb::Sync_error> errors;
      ASSERT_FALSE(sync(reopened_delta(), errors));
      ASSERT_EQ(1u, errors.size());
      EXPECT_EQ(refused, errors[0].table_name);
      EXPECT_EQ("Failed to sync table.", errors[0].description);
      EXPECT_EQ(refusal.repeated != nullptr ? refusal.repeated
                                            : "{00000000-0000-0000-0000-000000000000}",
                gdb::to_string(errors[0].global_id, gdb::Guid_option::braced));
      EXPECT_EQ(kept, rows(base_rows));
      EXPECT_EQ(kept_generator, generator(refused));
      EXPECT_EQ(other == "Wells" ? applied_wells : applied_pumps, current(other));
      gdb::Sync_replica_definition stored;
      catalog().get_replica_definition(stored);
      for (const gdb::Sync_dataset_definition& dataset : stored.sync_datasets) {
        const std::int64_t applied = dataset.get_name() == "Wells" ? 11 : 12;
        EXPECT_EQ(dataset.get_name() == refused ? 3 : applied, dataset.replica_server_gen)
            << dataset.get_name();
      }
    }
  }
}

// The copy of new rows called directly, inside a transaction of the
// caller's or not: a repeat met only after more rows than a batch holds
// leaves the table, its id generator, the counter and the errors as they
// were, with or without shapes.
TEST_F(Sync_delta_damage, a_late_repeat_keeps_none_of_the_new_rows)
{
  for (const bool shaped : {true, false}) {
    for (const bool in_transaction : {false, true}) {
      SCOPED_TRACE(std::string(shaped ? "shaped" : "no shapes") +
                   (in_transaction ? ", in a transaction" : ""));
      TearDown();
      SetUp();
      make(gdb::Sync_model::per_replica, false, shaped);
      loosen(*delta_, "T_2_inserts");
      for (int i = 0; i < 300; ++i)
        delta_row("T_2_inserts", 1000 + i, 100 + i, "n", std::to_string(i));
      delta_row("T_2_inserts", 2000, 104, "again", "4");
      const std::vector<std::string> before = everything();
      const gdb::Table_definition definition = db_->describe<gdb::Table>("Pumps");
      std::shared_ptr<gdb::Table> delta_table = delta_->open<gdb::Table>("T_2_inserts");
      gdb::Cursor delta_rows = delta_table->query(gdb::Query_filter());
      std::unique_ptr<gdb::Transaction> transaction;
      if (in_transaction) {
        transaction = db_->create_transaction();
        transaction->start();
      }
      std::int64_t next_oid = 40;
      std::vector<gdb::Sync_error> errors;
      try {
        gdb::copy_delta_table_inserts(db_, definition, delta_rows, next_oid, errors,
                                      gdb::Sync_properties());
        ADD_FAILURE() << "the repeat was taken";
      } catch (const gdb::Repeated_global_id_exception& refusal) {
        EXPECT_EQ(guid(104), refusal.global_id());
      }
      if (transaction)
        transaction->commit();
      EXPECT_EQ(40, next_oid);
      EXPECT_TRUE(errors.empty());
      EXPECT_EQ(before, everything());
    }
  }
}

// Random deltas: rows new to the replica, changed and deleted, in either
// model, the Pumps table either changed or replaced, and one damage or
// none. An undamaged one applies without errors; a damaged one is refused.
TEST_F(Sync_delta_damage, random_deltas_apply_whole_or_are_refused)
{
  std::mt19937 random(20270104);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const gdb::Sync_model model =
        random() % 2 == 0 ? gdb::Sync_model::per_replica : gdb::Sync_model::per_layer;
    const bool snapshot = random() % 3 == 0;
    TearDown();
    SetUp();
    make(model, snapshot);
    // More rows of each kind, their GlobalIDs 100 and up, never repeated.
    const int extra = static_cast<int>(random() % 20);
    int wells_rows = 2;
    int pumps_rows = snapshot ? 1 : 3;
    for (int i = 0; i < extra; ++i) {
      const int n = 100 + i;
      const std::string name = std::to_string(i);
      switch (random() % 3) {
      case 0:
        delta_row("T_1_inserts", 1000 + i, n, "i" + name, name);
        ++wells_rows;
        break;
      case 1:
        // New to the replica: an update of a row it lacks adds the row.
        delta_row("T_1_updates", 1000 + i, n, "u" + name, name);
        ++wells_rows;
        break;
      default:
        delta_row("T_2_inserts", 1000 + i, n, "p" + name, name);
        ++pumps_rows;
        break;
      }
    }
    const bool damaged = random() % 4 != 0;
    const Damage* damage = damaged ? &damages()[random() % damages().size()] : nullptr;
    SCOPED_TRACE(damage != nullptr ? damage->name : "undamaged");
    if (damage != nullptr)
      damage->apply(*delta_);
    const std::vector<std::string> before = everything();
    std::vector<gdb::Sync_error> errors;
    const bool threw = sync(reopened_delta(), errors);
    if (damage == nullptr) {
      EXPECT_FALSE(threw);
      EXPECT_TRUE(errors.empty());
      EXPECT_EQ(static_cast<std::size_t>(wells_rows), current("Wells").size());
      EXPECT_EQ(static_cast<std::size_t>(pumps_rows), current("Pumps").size());
    } else {
      expect_refused(before, threw, errors, model, damage->table);
    }
  }
}

} // namespace
