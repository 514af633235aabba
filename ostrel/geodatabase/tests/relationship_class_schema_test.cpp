// Relationship classes made, changed and removed on real geodatabases: the
// relationship table's columns as SQLite reports them, the catalog item and
// its links, the refusals of a second class between two tables, the create
// options, the in-place and rewriting updates, renames that the open object
// follows, and failures at every write of an update or delete leaving the
// file as it was.
#include "catalog_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Relationship_class_schema;
using Details::Table_schema;
using Cardinality = Relationship_class_definition::Cardinality;

namespace {

// Each test compares what SQL reads back from the file with what the schema functions report, so a
// definition that is right in memory but wrong on disk is still caught. The helpers either build
// definitions or turn tables and catalog rows into strings that can be compared as a whole.
class Relationship_class_schema_test : public catalog_test::Catalog_test {
protected:
  void TearDown() override
  {
    // Runs after each test and before the base teardown. A test that ends without a db_ has
    // nothing to check.
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }
  // With a GlobalID field (and a polygon) unless plain; change-tracked
  // when asked.
  void make_table(const std::string& name, bool plain, bool tracked = false)
  {
    // Tracking is set on the definition before the table is created, so the table starts out
    // tracked and no update is involved.
    Table_definition definition = catalog_test::table(name, plain);
    definition.set_change_tracked(tracked);
    Table_schema::create(db_, definition, Create_option::fail_existing);
  }
  // Leaves both primary keys unset, so create has to take them from the two tables. OriginKey and
  // DestinationKey become columns of the relationship table, and their types follow the primary
  // keys they point to. Share is the only field given here; other columns, such as RID, come from
  // create.
  static Relationship_class_definition
  attributed(const std::string& name, const std::string& origin, const std::string& destination,
             Cardinality cardinality = Cardinality::many_to_many)
  {
    Relationship_class_definition definition;
    definition.set_name(name);
    definition.set_origin_table(origin);
    definition.set_destination_table(destination);
    definition.set_origin_foreign_key("OriginKey");
    definition.set_destination_foreign_key("DestinationKey");
    definition.set_cardinality(cardinality);
    definition.add_field(Field_definition("Share", Value_type::float64, 0),
                         Create_option::fail_existing);
    return definition;
  }
  // Has no fields of its own, which is why no relationship table is made for it. The cardinality
  // and the origin primary key are left as the definition starts out with them.
  static Relationship_class_definition simple(const std::string& name, const std::string& origin,
                                              const std::string& destination)
  {
    Relationship_class_definition definition;
    definition.set_name(name);
    definition.set_origin_table(origin);
    definition.set_destination_table(destination);
    definition.set_origin_foreign_key("NAME");
    return definition;
  }
  // name|type|notnull per column.
  std::vector<std::string> columns(const std::string& table) const
  {
    // Rows come in column order, so comparing the vectors also checks the order of the columns.
    // The word notnull is an SQLite keyword and has to be quoted to be read as a column. The table
    // name goes straight into the SQL text and must not hold a single quote; an unknown table
    // gives no rows.
    return rows("select name || '|' || type || '|' || \"notnull\" from pragma_table_info('" +
                table + "')");
  }
  // Where a table's data lives: a rewrite moves it.
  std::string root_page(const std::string& table) const
  {
    // Adding a column with ALTER TABLE edits only the stored schema text and keeps the root page,
    // while copying rows into a new table beside the old one gives the data another root page.
    // Comparing this value before and after an update therefore tells the two apart.
    return value("select rootpage from sqlite_master where type = 'table' and name = '" + table +
                 "'");
  }
  // The catalog's links of the class: type name, origin, destination.
  std::vector<std::string> links(const std::string& relationship) const
  {
    // Only links that have the class as their destination are listed. The joins are inner ones, so
    // a link whose type or either end is missing from the catalog drops out and shows up as a
    // shorter list. Sorting by the joined text gives the expected lists a fixed order.
    return rows("select t.Name || '|' || replace(o.Name, 'main.', '') || '|' || "
                "replace(d.Name, 'main.', '') from GDB_ItemRelationships r join "
                "GDB_ItemRelationshipTypes t on t.UUID = r.Type join GDB_Items o on o.UUID = "
                "r.OriginID join GDB_Items d on d.UUID = r.DestID where d.Name = 'main." +
                relationship + "' order by 1");
  }
  // A snapshot for showing that a refused or failed call left no trace. It holds the schema
  // entries and the rows of five catalog tables, but not the rows of user tables or relationship
  // tables; tests that care about those query them separately.
  std::vector<std::string> everything() const
  {
    // Indexes that SQLite makes by itself have a null sql, and joining text with null gives null,
    // so coalesce keeps their type and name in the snapshot.
    std::vector<std::string> all = rows("select type || '|' || name || '|' || coalesce(sql, '') "
                                        "from sqlite_master order by name");
    for (const char* table : {"GDB_Items", "GDB_ItemRelationships", "GDB_TableRegistry",
                              "GDB_ColumnRegistry", "GDB_RowIDGenerators"}) {
      const std::vector<std::string> part = rows(std::string("select * from ") + table);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }
};

// An end with a GlobalID field is keyed by it and gives a uuidtext column; an end without one is
// keyed by its object id and gives int64. Parcels with Flat thus yields OriginKey as uuidtext and
// DestinationKey as int64. The relationship table gets a GlobalID column of its own only in the
// case where both ends are keyed that way.
TEST_F(Relationship_class_schema_test, relationship_tables_are_laid_out_from_the_key_types)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  make_table("Plain", true);
  make_table("Flat", true);
  struct Case {
    const char* what;
    const char* origin;
    const char* destination;
    std::vector<std::string> columns;
  } cases[] = {
      {"both GlobalID keys",
       "Parcels",
       "Owners",
       {"GlobalID|uuidtext|1", "RID|INTEGER|0", "OriginKey|uuidtext|0", "DestinationKey|uuidtext|0",
        "Share|float64|0"}},
      {"both object-id keys",
       "Plain",
       "Flat",
       {"RID|INTEGER|0", "OriginKey|int64|0", "DestinationKey|int64|0", "Share|float64|0"}},
      {"one of each",
       "Parcels",
       "Flat",
       {"RID|INTEGER|0", "OriginKey|uuidtext|0", "DestinationKey|int64|0", "Share|float64|0"}},
  };
  int n = 0;
  // The three cases join different pairs of tables, because a second class from the same origin to
  // the same destination would be refused.
  for (const Case& c : cases) {
    const std::string name = "Class" + std::to_string(++n);
    Relationship_class_definition definition = attributed(name, c.origin, c.destination);
    Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
    EXPECT_EQ(c.columns, columns(name)) << c.what;
    // The stored definition describes the whole table, keys indexed.
    const Relationship_class_definition stored = Relationship_class_schema::describe(db_, name);
    EXPECT_EQ(c.columns.size(), stored.get_fields_().size()) << c.what;
    EXPECT_EQ("2",
              value("select count(*) from pragma_index_list('" + name + "') where origin = 'c'"))
        << c.what;
  }
}

TEST_F(Relationship_class_schema_test, a_simple_class_makes_no_table_and_is_linked_to_both_ends)
{
  make_table("Parcels", false);
  make_table("Plain", true);
  // Besides tables, sqlite_master holds indexes, views and triggers, so an unchanged count rules
  // out all of these, not just a new table.
  const std::string tables_before = value("select count(*) from sqlite_master");
  Relationship_class_definition definition = simple("ParcelNotes", "Parcels", "Plain");
  std::shared_ptr<Relationship_class> opened =
      Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  EXPECT_EQ(tables_before, value("select count(*) from sqlite_master"));
  EXPECT_TRUE(opened->describe().get_fields_().empty());
  // The empty origin key took the origin's GlobalID field.
  EXPECT_EQ("GlobalID", opened->describe().get_origin_primary_key());
  // The folder's name is empty, hence the two bars in a row in the first link. The other two links
  // tie the class to its origin and its destination.
  EXPECT_EQ((std::vector<std::string>{"DatasetInFolder||ParcelNotes",
                                      "DatasetsRelatedThrough|Parcels|ParcelNotes",
                                      "DatasetsRelatedThrough|Plain|ParcelNotes"}),
            links("ParcelNotes"));
  // Without a GlobalID field the object id is the key.
  Relationship_class_definition back = simple("PlainParcels", "Plain", "Parcels");
  EXPECT_EQ("OBJECTID", Relationship_class_schema::create(db_, back, Create_option::fail_existing)
                            ->describe()
                            .get_origin_primary_key());
  EXPECT_EQ((std::vector<std::string>{"ParcelNotes", "PlainParcels"}),
            Relationship_class_schema::list(db_));
  // Plain is the destination of ParcelNotes and the origin of PlainParcels, so a table lists the
  // classes it takes part in on either side.
  EXPECT_EQ((std::vector<std::string>{"ParcelNotes", "PlainParcels"}),
            db_->open<Table>("Plain")->get_relationship_classes());
}

// The rule is per ordered pair: once First runs from Parcels to Owners, no other class may do so,
// whether attributed or simple, while Owners to Parcels stays free.
TEST_F(Relationship_class_schema_test, one_class_per_direction_of_a_table_pair)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  Relationship_class_definition first = attributed("First", "Parcels", "Owners");
  Relationship_class_schema::create(db_, first, Create_option::fail_existing);
  const std::vector<std::string> before = everything();
  // The quoted, upper-case spelling shows that table names are compared without quotes or letter
  // case. The last case runs in the free direction, so only its name, which differs from First by
  // case alone, can cause the refusal.
  struct Case {
    const char* what;
    Relationship_class_definition definition;
  } refused[] = {
      {"another name", attributed("Second", "Parcels", "Owners")},
      {"other spelling", attributed("Third", "\"PARCELS\"", "owners")},
      {"simple", simple("Fourth", "Parcels", "Owners")},
      // A name already used by a class between other tables.
      {"name in use", simple("first", "Owners", "Parcels")},
  };
  for (Case& c : refused) {
    try {
      Relationship_class_schema::create(db_, c.definition, Create_option::fail_existing);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Item_already_exists_exception& e) {
      // A taken pair and a taken name are reported with the same exception type and code.
      EXPECT_EQ(3054, e.code()) << c.what;
    }
    EXPECT_EQ(before, everything()) << c.what;
  }
  // Same direction as the refused "name in use" case but with an unused name, which shows that the
  // direction itself was not the obstacle.
  Relationship_class_definition back = simple("Back", "Owners", "Parcels");
  EXPECT_NO_THROW(Relationship_class_schema::create(db_, back, Create_option::fail_existing));
}

TEST_F(Relationship_class_schema_test, create_options_keep_an_equal_class_or_replace_it)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  Relationship_class_definition definition = attributed("Shares", "Parcels", "Owners");
  // Create completes the definition it is handed, so the request is copied beforehand. Later,
  // definition stands for the class as stored and asked for the class as first requested.
  const Relationship_class_definition asked = definition;
  std::shared_ptr<Relationship_class> first =
      Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  // This row is not part of the everything() snapshot; it is here so that the count after
  // overwriting can show that the old table's contents are gone.
  db_->execute_sql_(
      "insert into Shares (GlobalID, RID, OriginKey, DestinationKey, Share) values "
      "('{C0000000-0000-4000-8000-000000000000}', 1, '{A0000000-0000-4000-8000-000000000000}', "
      "'{B0000000-0000-4000-8000-000000000000}', 0.5)");
  const std::vector<std::string> before = everything();

  Relationship_class_definition same = definition;
  // Opening an equal class returns the very object that is already open, not a second one for the
  // same class.
  EXPECT_EQ(first, Relationship_class_schema::create(db_, same, Create_option::open_existing));
  EXPECT_EQ(before, everything());
  // One extra field makes the definitions unequal. With open_existing that is an error and neither
  // a silent open nor a change to the stored class.
  Relationship_class_definition other = asked;
  other.add_field(Field_definition("Note", Value_type::text, 20), Create_option::fail_existing);
  EXPECT_THROW(Relationship_class_schema::create(db_, other, Create_option::open_existing),
               Item_already_exists_exception);
  EXPECT_EQ(before, everything());

  std::shared_ptr<Relationship_class> replaced =
      Relationship_class_schema::create(db_, other, Create_option::overwrite_existing);
  // An object opened on the replaced class is closed, so its holders cannot go on using it for the
  // new table. The single catalog item and the three links below show that the old entries were
  // removed and not added to.
  EXPECT_TRUE(first->is_closed_());
  EXPECT_NE(first, replaced);
  EXPECT_EQ("0", value("select count(*) from Shares"));
  EXPECT_EQ("Note|text (20)|0", columns("Shares").back());
  EXPECT_EQ("1", value("select count(*) from GDB_Items where Name = 'main.Shares'"));
  EXPECT_EQ(3u, links("Shares").size());
}

TEST_F(Relationship_class_schema_test, a_relationship_table_is_tracked_when_either_table_is)
{
  make_table("Parcels", false, true);
  make_table("Owners", false);
  make_table("Plain", true);
  // Here only the destination is tracked, so one tracked end is enough. Create also sets the flag
  // on the definition passed in, which the next check reads.
  Relationship_class_definition tracked = attributed("Tracked", "Owners", "Parcels");
  Relationship_class_schema::create(db_, tracked, Create_option::fail_existing);
  EXPECT_TRUE(tracked.get_change_tracked());
  EXPECT_TRUE(Relationship_class_schema::describe(db_, "Tracked").get_change_tracked());
  EXPECT_EQ("1", value("select count(*) from sqlite_master where type = 'view' and name = "
                       "'Tracked_evw'"));
  Relationship_class_definition plain = attributed("Untracked", "Owners", "Plain");
  Relationship_class_schema::create(db_, plain, Create_option::fail_existing);
  EXPECT_FALSE(plain.get_change_tracked());
}

TEST_F(Relationship_class_schema_test,
       updates_add_in_place_and_rewrite_for_drops_renames_and_tracking)
{
  // The rewrites flag says whether the update is expected to move the table's root page. Additions
  // leave the table where it is; dropping or renaming a field and switching tracking on rebuild
  // it. In each case the value 0.5 stored beforehand has to survive.
  struct Case {
    const char* what;
    std::function<void(Relationship_class_definition&)> edit;
    bool rewrites;
    std::vector<std::string> shares; // the Share column's values afterwards
  } cases[] = {
      {"added field",
       [](auto& d) {
         d.add_field(Field_definition("Remark", Value_type::text, 20),
                     Create_option::fail_existing);
       },
       false,
       {"0.5"}},
      {"added index",
       [](auto& d) {
         d.add_index(Index_definition("IX_Share", Index_definition::Index_type::normal, "Share"),
                     Create_option::fail_existing);
       },
       false,
       {"0.5"}},
      {"dropped field", [](auto& d) { d.delete_field("Note"); }, true, {"0.5"}},
      {"renamed field",
       [](auto& d) {
         // The new name is set on a copy of the field, which alter_field then puts into the
         // definition. Deleting Share and adding Portion instead would describe a new column
         // without the old values.
         Field_definition share = *find_by_name(d.get_fields_(), "Share");
         share.set_name("Portion");
         d.alter_field(share);
       },
       true,
       {"0.5"}},
      {"tracking switched on", [](auto& d) { d.set_change_tracked(true); }, true, {"0.5"}},
  };
  Relationship_class_definition start = attributed("Shares", "Parcels", "Owners");
  start.add_field(Field_definition("Note", Value_type::text, 20), Create_option::fail_existing);
  int n = 0;
  for (Case& c : cases) {
    const std::string name = "Shares" + std::to_string(++n);
    // One class per table pair.
    make_table("P" + name, false);
    make_table("O" + name, false);
    // Copied anew for each case, because create and the edits change the definition they work on.
    // The tables named in start are never made in this test; for the first case they become
    // PShares1 and OShares1.
    Relationship_class_definition made = start;
    made.set_name(name);
    made.set_origin_table("P" + name);
    made.set_destination_table("O" + name);
    made.clear_change_tracking_();
    Relationship_class_schema::create(db_, made, Create_option::fail_existing);
    db_->execute_sql_(
        "insert into " + name +
        " (GlobalID, RID, OriginKey, DestinationKey, Share) values "
        "('{C0000000-0000-4000-8000-000000000000}', 1, '{A0000000-0000-4000-8000-000000000000}', "
        "'{B0000000-0000-4000-8000-000000000000}', 0.5)");
    // Read after the insert and before the update, so that a different value afterwards can only
    // come from the update.
    const std::string page = root_page(name);
    Relationship_class_definition definition = Relationship_class_schema::describe(db_, name);
    c.edit(definition);
    Relationship_class_schema::update(db_, definition);
    EXPECT_EQ(c.rewrites, page != root_page(name)) << c.what;
    // Stored again as it is, the definition changes nothing.
    const std::string rewritten = root_page(name);
    Relationship_class_schema::update(db_, definition);
    EXPECT_EQ(rewritten, root_page(name)) << c.what;
    // The renaming case leaves the column called Portion, so the query uses whichever name the
    // edited definition holds.
    const std::string share =
        find_by_name(definition.get_fields_(), "Share") != definition.get_fields_().end()
            ? "Share"
            : "Portion";
    EXPECT_EQ(c.shares, rows("select " + share + " from " + name)) << c.what;
    // The catalog describes the table as it now is.
    std::vector<std::string> stored;
    // Kept in a named variable because the loop walks a field list that belongs to the definition;
    // a temporary would be gone before the first step.
    const Relationship_class_definition described = Relationship_class_schema::describe(db_, name);
    for (const Field_definition& field : described.get_fields_())
      if (!is_change_tracking_field(field.get_name()))
        stored.push_back(field.get_name());
    // In LIKE an underscore matches any single character, so it is escaped to match only names
    // that really begin with gdb_. Tracking columns are left out on both sides, and the remaining
    // names have to agree in order as well.
    EXPECT_EQ(rows("select name from pragma_table_info('" + name +
                   "') where name not like 'gdb\\_%' escape '\\'"),
              stored)
        << c.what;
  }
}

TEST_F(Relationship_class_schema_test, an_update_keeps_the_tables_keys_and_cardinality)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  // Plain exists so that the first edit points to a real table, and the refusal concerns the
  // change of table and not a missing one.
  make_table("Plain", true);
  Relationship_class_definition definition = attributed("Shares", "Parcels", "Owners");
  Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  const std::vector<std::string> before = everything();
  const std::vector<std::function<void(Relationship_class_definition&)>> edits = {
      [](auto& d) { d.set_destination_table("Plain"); },
      [](auto& d) { d.set_origin_foreign_key("Other"); },
      [](auto& d) { d.set_destination_primary_key("OBJECTID"); },
      [](auto& d) { d.set_cardinality(Cardinality::one_to_one); },
  };
  int n = 0;
  for (const auto& edit : edits) {
    ++n;
    // Each edit starts from the stored definition, so a refused change does not carry over into
    // the next one. The unchanged snapshot afterwards shows that nothing of the refused update was
    // kept.
    Relationship_class_definition changed = Relationship_class_schema::describe(db_, "Shares");
    edit(changed);
    EXPECT_THROW(Relationship_class_schema::update(db_, changed), Invalid_argument_exception)
        << "edit " << n;
    EXPECT_EQ(before, everything()) << "edit " << n;
  }
  // Letter case alone names the same table.
  Relationship_class_definition same = Relationship_class_schema::describe(db_, "Shares");
  same.set_origin_table("PARCELS");
  EXPECT_NO_THROW(Relationship_class_schema::update(db_, same));
}

TEST_F(Relationship_class_schema_test, a_renamed_class_is_found_open_under_its_new_name_only)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  Relationship_class_definition definition = attributed("Shares", "Parcels", "Owners");
  std::shared_ptr<Relationship_class> open =
      Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  // The second name differs from the first by letter case alone, so the class must not be refused
  // as a clash with itself.
  for (const char* name : {"Portions", "PORTIONS"}) {
    // The definition comes from the open object, so the second round works only if that object
    // followed the first rename. Once the name is replaced, update has to recognise the class by
    // something other than its current name.
    Relationship_class_definition renamed = open->describe();
    renamed.set_name(name);
    Relationship_class_schema::update(db_, renamed);
    EXPECT_EQ(open, Relationship_class_schema::open(db_, name)) << name;
    EXPECT_EQ(name, open->describe().get_name());
    // SQLite compares this text with letter case, so the count for PORTIONS is 1 only if the table
    // itself was respelled, not just the catalog item.
    EXPECT_EQ("1", value(std::string("select count(*) from sqlite_master where type = 'table' "
                                     "and name = '") +
                         name + "'"));
  }
  EXPECT_THROW(Relationship_class_schema::open(db_, "Shares"), Item_not_found_exception);
}

TEST_F(Relationship_class_schema_test, deleting_an_open_class_closes_it_and_takes_its_table)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  const std::vector<std::string> before = everything();
  Relationship_class_definition definition = attributed("Shares", "Parcels", "Owners");
  std::shared_ptr<Relationship_class> open =
      Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  Relationship_class_schema::delete_item(db_, "Shares");
  EXPECT_TRUE(open->is_closed_());
  // A closed object still answers describe, with the definition it last had, although the catalog
  // no longer knows the class.
  EXPECT_EQ(definition, open->describe());
  EXPECT_FALSE(Relationship_class_schema::exists(db_, "Shares"));
  EXPECT_TRUE(links("Shares").empty());
  EXPECT_EQ("0", value("select count(*) from sqlite_master where name = 'Shares'"));
  EXPECT_THROW(Relationship_class_schema::delete_item(db_, "Shares"), Item_not_found_exception);
}

// The authorizer refuses the n-th write, n = 1, 2, ... until the operation
// gets through: a refused rename or delete leaves the catalog and the file
// as they were.
TEST_F(Relationship_class_schema_test, a_failing_step_of_an_update_or_delete_changes_nothing)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  Relationship_class_definition definition = attributed("Shares", "Parcels", "Owners");
  Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  struct Refusal {
    // Write actions left until the refusal. Starting from 3, the calls bring it to 2, 1 and 0, and
    // the third is denied. After that it goes below zero and never meets zero again, so exactly
    // one action is refused and later writes pass.
    int countdown = 0;
  };
  // Captures nothing, so that it converts to the plain function pointer SQLite expects; the
  // counter travels through the context pointer. SQLite calls it while a statement is prepared, so
  // the count is of write actions in statements, not of rows.
  const auto refuse_nth = [](void* context, int action, const char*, const char*, const char*,
                             const char*) {
    const bool writes = action == SQLITE_INSERT || action == SQLITE_UPDATE ||
                        action == SQLITE_DELETE || action == SQLITE_ALTER_TABLE ||
                        action == SQLITE_DROP_TABLE || action == SQLITE_CREATE_TABLE;
    // Reads and transaction control are let through uncounted, so beginning and rolling back are
    // never what gets refused.
    if (!writes)
      return SQLITE_OK;
    return --static_cast<Refusal*>(context)->countdown == 0 ? SQLITE_DENY : SQLITE_OK;
  };
  // The order matters: the first operation leaves the class named Portions, which the second one
  // deletes. Dropping Share along with the rename makes the update take the rewriting path.
  const std::vector<std::function<void()>> operations = {
      [&]() {
        Relationship_class_definition renamed = Relationship_class_schema::describe(db_, "Shares");
        renamed.set_name("Portions");
        renamed.delete_field("Share");
        Relationship_class_schema::update(db_, renamed);
      },
      [&]() { Relationship_class_schema::delete_item(db_, "Portions"); },
  };
  for (std::size_t k = 0; k < operations.size(); ++k) {
    // Taken anew for each operation, since the first one changes the file once it succeeds.
    const std::vector<std::string> before = everything();
    for (int n = 1;; ++n) {
      // The limit ends the loop if an operation keeps failing for a reason that has nothing to do
      // with the refusals.
      ASSERT_LT(n, 200) << "operation " << k << " never got through";
      Refusal refusal{n};
      sqlite3_set_authorizer(handle(), refuse_nth, &refusal);
      bool failed = false;
      try {
        operations[k]();
      } catch (const std::exception&) {
        failed = true;
      }
      // Removed before the snapshot is read and before refusal goes out of scope, as the
      // connection would otherwise keep a pointer to a dead object.
      sqlite3_set_authorizer(handle(), nullptr, nullptr);
      // Once n exceeds the number of write actions, the countdown never reaches zero, the
      // operation completes and its sweep is over.
      if (!failed)
        break;
      ASSERT_EQ(before, everything()) << "operation " << k << ", refused write " << n;
    }
  }
  EXPECT_FALSE(Relationship_class_schema::exists(db_, "Portions"));
}

// A table's schema change reaches its classes: switching tracking on
// rebuilds the relationship table tracked, and the open class takes the
// renamed table.
TEST_F(Relationship_class_schema_test, open_classes_and_relationship_tables_follow_a_table_update)
{
  make_table("Parcels", false);
  make_table("Owners", false);
  Relationship_class_definition definition = attributed("Shares", "Parcels", "Owners");
  std::shared_ptr<Relationship_class> open =
      Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  Table_definition owners = Table_schema::describe(db_, "Owners");
  // Only the Owners table is changed here. The relationship table has to become tracked as a
  // consequence, seen below in the catalog, in the object opened earlier and in the new view.
  owners.set_change_tracked(true);
  Table_schema::update(db_, owners);
  EXPECT_TRUE(Relationship_class_schema::describe(db_, "Shares").get_change_tracked());
  EXPECT_TRUE(open->describe().get_change_tracked());
  EXPECT_EQ("1", value("select count(*) from sqlite_master where name = 'Shares_evw'"));

  Table_definition parcels = Table_schema::describe(db_, "Parcels");
  parcels.set_name("Lots");
  Table_schema::update(db_, parcels);
  EXPECT_EQ("Lots", open->describe().get_origin_table());
  // Rows are inserted and related only after both table updates, so the object opened before them
  // has to work with the rebuilt relationship table and the new origin name.
  const long long lot = db_->open<Table>("Lots")->insert({{"NAME", "lot"}});
  const long long owner = db_->open<Table>("Owners")->insert({{"NAME", "owner"}});
  open->create_relationship(lot, owner);
  // The table name is given in lower case on purpose: it must match Lots regardless of case.
  // Starting from the lot's id, the cursor yields the row at the other end, the owner.
  Cursor related = open->get_related("lots", {lot});
  ASSERT_TRUE(related.next());
  EXPECT_EQ(owner, related.get_id());
}

} // namespace
