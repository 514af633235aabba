// Storing changed table definitions with Table_schema::update on real
// geodatabases: the statements each change issues (seen through
// sqlite3_trace_v2) with the rows before and after, renames followed by
// relationship classes and the open table, the refusals of change-tracked
// tables and relationship keys, change tracking switched on, index
// replacement, attachments, and a failing statement at every step of each
// update leaving the file as it was.
#include "catalog_fixture.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Relationship_class_schema;
using Details::Table_schema;

namespace {

// Runs schema updates against a real geodatabase file and checks the outcome from three sides: the
// SQL that was issued, the rows and catalog left in the file, and the objects that were open
// beforehand. The typical path is to create a table, take its description, edit that copy, pass it
// to Table_schema::update and compare. The helpers share the fixture's connection db_, on which
// they install SQLite's trace and authorizer hooks for a limited stretch. Those hooks receive
// pointers to local objects, so they have to be removed before the objects go out of scope. Tests
// that loop over several cases delete the table between rounds, because creation fails when the
// name exists.
class Table_schema_update : public catalog_test::Catalog_test {
protected:
  void TearDown() override
  {
    // A test that resets and reopens the database can stop with a null db_, so the hooks and the
    // file check depend on it being set.
    if (db_) {
      // If an action throws inside traced(), its trace hook is still registered and points to a
      // vector that no longer exists. Both hooks are cleared before the file check runs statements
      // on the same connection.
      sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
      sqlite3_set_authorizer(handle(), nullptr, nullptr);
      expect_sound_file();
    }
    Catalog_test::TearDown();
  }
  // Parcels: OBJECTID, NAME, GlobalID, polygon SHAPE, Note; three rows.
  std::shared_ptr<Table> parcels(bool tracked = false)
  {
    // The rows come out as 1|a|na, 2|b|nb and 3|c|nc, and many expectations below spell out
    // exactly these values. Changing the fields, the insert order or the notes here means changing
    // them too.
    Table_definition definition = catalog_test::table("Parcels");
    definition.add_field(Field_definition("Note", Value_type::text, Field_definition::nullable, 20),
                         Create_option::fail_existing);
    definition.add_index(Index_definition("NoteIdx", Index_definition::Index_type::normal, "Note"),
                         Create_option::fail_existing);
    definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                         Create_option::fail_existing);
    // Set before the table is created, so a tracked Parcels is tracked from its first row on and
    // the inserts below are already edits of a tracked table.
    definition.set_change_tracked(tracked);
    std::shared_ptr<Table> table =
        Table_schema::create(db_, definition, Create_option::fail_existing);
    for (const char* name : {"a", "b", "c"})
      table->insert({{"NAME", name}, {"Note", std::string("n") + name}});
    return table;
  }
  // Gives one text per row, with the columns joined by '|'. With "OBJECTID, NAME" the query
  // selects coalesce(OBJECTID, '-') || '|' || coalesce( NAME, '-'). The coalesce is needed because
  // one NULL would turn the whole concatenation into NULL. The list is split at commas, so an
  // expression containing a comma cannot be passed. Sorting is by text, which matches the numeric
  // order while the IDs have one digit.
  std::vector<std::string> parcel_rows(const std::string& columns = "OBJECTID, NAME, Note",
                                       const std::string& table = "Parcels") const
  {
    std::string select;
    std::string list = columns + ",";
    // The comma appended above lets the last column end like the others. The erase runs after the
    // body, so the body still sees the column name in front of the position found.
    for (std::size_t at = 0; (at = list.find(',')) != std::string::npos; list.erase(0, at + 1))
      select += std::string(select.empty() ? "" : " || '|' || ") + "coalesce(" +
                list.substr(0, at) + ", '-')";
    return rows("select " + select + " from " + table + " order by 1");
  }
  // The statements SQLite ran while the action ran, as written.
  std::vector<std::string> traced(const std::function<void()>& action)
  {
    std::vector<std::string> statements;
    // SQLITE_TRACE_STMT reports a statement when it starts to run, with its text before parameters
    // are filled in. The vector is passed as context because a lambda with captures cannot become
    // a C function pointer.
    sqlite3_trace_v2(
        handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* text) {
          const std::string sql = static_cast<const char*>(text);
          // SQLite announces a trigger that fires with a text beginning with "--". Dropping those
          // leaves the statements themselves, so triggers do not disturb the counts.
          if (sql.compare(0, 2, "--") != 0)
            static_cast<std::vector<std::string>*>(context)->push_back(sql);
          return 0;
        },
        &statements);
    action();
    sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
    return statements;
  }
  // Just the statement is lowered, not the prefix, so callers must pass the prefix in lower case,
  // quoted names included: "alter table \"parcels\" add column" matches ALTER TABLE "Parcels" ADD
  // COLUMN. Leading blanks in a statement are not skipped.
  static std::size_t count_starting(const std::vector<std::string>& statements,
                                    const std::string& prefix)
  {
    std::size_t n = 0;
    for (const std::string& sql : statements) {
      std::string lower = sql;
      // The cast to unsigned char matters for names outside ASCII: std::tolower is undefined for
      // the negative values a plain char can hold.
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      n += lower.compare(0, prefix.size(), prefix) == 0;
    }
    return n;
  }
  // Everything a failed update must leave as it was.
  std::vector<std::string> snapshot() const
  {
    // Starts with the schema itself, including the SQL of tables, indexes, views and triggers, so
    // a leftover helper table or a missing trigger shows up as a difference.
    std::vector<std::string> all =
        rows("select type || ' ' || name || ' ' || coalesce(sql, '') from sqlite_master "
             "order by type, name");
    // These catalog tables are kept in step with the schema by an update: item documents,
    // registered columns, row ID counters and links between items. The explicit order makes two
    // snapshots comparable entry by entry.
    for (const char* sql :
         {"select Name || Definition from GDB_Items order by Name",
          "select table_name || column_name from GDB_ColumnRegistry order by 1",
          "select registration_id || '|' || base_id from GDB_RowIDGenerators order by 1",
          "select OriginID || DestID || Type from GDB_ItemRelationships order by 1"}) {
      const std::vector<std::string> part = rows(sql);
      all.insert(all.end(), part.begin(), part.end());
    }
    // Names are looked up first because selecting from a missing table would fail, and Lots or
    // Shares exist in some tests alone. Rows of a table with another name are not compared, so a
    // new test using one has to add it to this list.
    for (const std::string& table : rows("select name from sqlite_master where type = 'table' "
                                         "and name in ('Parcels', 'Owners', 'Lots', 'Shares')")) {
      const std::vector<std::string> part = rows("select * from " + table);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }
  // The authorizer refuses the n-th statement that writes, for n = 1, 2,
  // ... until the update of Parcels gets through: every refusal must leave
  // the file as before.
  void update_against_refusals(const std::function<void(Table_definition&)>& edit)
  {
    // Counts down the write actions until the one to refuse. With 3 the values go 2, 1, 0 and the
    // third request is denied. The fourth gives -1 and passes, so a single request is refused per
    // round and whatever the update does afterwards to undo its work is allowed.
    struct Refusal {
      int countdown = 0;
    };
    // SQLite asks the authorizer while it prepares a statement, and one statement can ask several
    // times: creating a table also asks for an insert into the schema table. The count therefore
    // runs over write requests, which is finer than whole statements.
    const auto refuse_nth = [](void* context, int action, const char*, const char*, const char*,
                               const char*) {
      switch (action) {
      case SQLITE_INSERT:
      case SQLITE_UPDATE:
      case SQLITE_DELETE:
      case SQLITE_CREATE_TABLE:
      case SQLITE_CREATE_INDEX:
      case SQLITE_CREATE_TRIGGER:
      case SQLITE_CREATE_VIEW:
      case SQLITE_DROP_TABLE:
      case SQLITE_DROP_INDEX:
      case SQLITE_DROP_TRIGGER:
      case SQLITE_DROP_VIEW:
      case SQLITE_ALTER_TABLE:
        return --static_cast<Refusal*>(context)->countdown == 0 ? SQLITE_DENY : SQLITE_OK;
      // Reads, transactions and savepoints fall through to here and are permitted, so a rollback
      // after the refusal is not itself blocked.
      default:
        return SQLITE_OK;
      }
    };
    // Taken once, since a refused round has to restore exactly this state before the next one
    // starts.
    const std::vector<std::string> before = snapshot();
    for (int n = 1;; ++n) {
      // A bound against an endless loop should the update keep failing for some other reason.
      // ASSERT leaves just this helper, so the calling test carries on after it.
      ASSERT_LT(n, 400) << "the update never got through";
      // Described anew in each round, because an update changes the definition it is given: its
      // list of changed fields is empty afterwards.
      Table_definition changed = db_->describe<Table>("Parcels");
      edit(changed);
      Refusal refusal{n};
      sqlite3_set_authorizer(handle(), refuse_nth, &refusal);
      bool failed = false;
      try {
        Table_schema::update(db_, changed);
      } catch (const std::exception&) {
        failed = true;
      }
      // Removed before refusal goes out of scope at the end of the round, as the hook holds its
      // address.
      sqlite3_set_authorizer(handle(), nullptr, nullptr);
      // The first round whose n exceeds the number of write requests made goes through. Its result
      // stays in the file, and callers rely on finding the update applied.
      if (!failed)
        return;
      ASSERT_EQ(before, snapshot()) << "refused statement " << n;
    }
  }
  // A many-to-many class with a relationship table of its own and one
  // attribute.
  static Relationship_class_definition shares(const std::string& origin,
                                              const std::string& destination)
  {
    Relationship_class_definition definition;
    // This name is also used by snapshot() and by the check for Shares_evw, so it has to stay the
    // same in all three places.
    definition.set_name("Shares");
    definition.set_origin_table(origin);
    definition.set_destination_table(destination);
    definition.set_origin_foreign_key("OriginKey");
    definition.set_destination_foreign_key("DestinationKey");
    definition.set_cardinality(Relationship_class_definition::Cardinality::many_to_many);
    definition.add_field(Field_definition("Share", Value_type::float64, 0),
                         Create_option::fail_existing);
    return definition;
  }
  // Reads the definition from the catalog item rather than from an open Relationship_class.
  // Comparing it with describe() on an open class shows whether file and object agree.
  Relationship_class_definition stored_class(const std::string& name)
  {
    Relationship_class_definition definition;
    catalog()
        .get_item_definition({Item_type::relationship_class_item_type, name})
        .get_item_definition(definition);
    return definition;
  }
};

TEST_F(Table_schema_update, a_rename_moves_the_table_its_classes_and_the_open_table)
{
  register_table(catalog_test::table("Owners", true));
  Table_definition definition = catalog_test::table("Parcels");
  definition.add_field(Field_definition("OwnerID", Value_type::GUID, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  // Attachments bring a manager that knows its table by name, so the rename has one more object to
  // carry along, checked at the end.
  definition.enable_attachments();
  std::shared_ptr<Table> opened =
      Table_schema::create(db_, definition, Create_option::fail_existing);
  opened->insert({{"NAME", "a"}});
  register_relationship_class("OwnersParcels", "Owners", "Parcels");

  Table_definition renamed = opened->describe();
  renamed.set_name("Lots");
  const std::vector<std::string> statements = traced([&] { Table_schema::update(db_, renamed); });
  EXPECT_EQ(0u, count_starting(statements, "create table")) << "a rename alone rebuilds nothing";
  // The definition passed in is brought up to date as well: its original name is now the new one,
  // so it no longer differs from its current name.
  EXPECT_EQ("Lots", renamed.get_original_name_());
  EXPECT_EQ((std::vector<std::string>{"a"}), rows("select NAME from Lots"));
  EXPECT_EQ("0", value("select count(*) from sqlite_master where name = 'Parcels'"));
  EXPECT_EQ("Lots", stored_class("OwnersParcels").get_destination_table());
  // Looked up in other letter case and compared by pointer: the table held since before the rename
  // is found under its new name, and no second object is made for it.
  EXPECT_EQ(opened, db_->open<Table>("lots"));
  EXPECT_EQ("Lots", opened->describe().get_name());
  EXPECT_EQ("Lots", opened->get_attachment_manager_()->get_table_name());
  EXPECT_THROW(db_->open<Table>("Parcels"), Item_not_found_exception);
}

TEST_F(Table_schema_update, a_rename_in_letter_case_keeps_the_one_open_table)
{
  std::shared_ptr<Table> opened = parcels();
  Table_definition renamed = opened->describe();
  // Old and new name are equal once letter case is ignored, so both spellings below have to lead
  // to the object that is already open.
  renamed.set_name("PARCELS");
  Table_schema::update(db_, renamed);
  EXPECT_EQ(opened, db_->open<Table>("PARCELS"));
  EXPECT_EQ(opened, db_->open<Table>("Parcels"));
  EXPECT_EQ("PARCELS", opened->describe().get_name());
  // The = comparison in SQLite respects letter case here, so the count is 1 only when the stored
  // spelling has really changed.
  EXPECT_EQ("1", value("select count(*) from sqlite_master where name = 'PARCELS'"));
}

// One table of field changes on an untracked table: whether the table is
// rebuilt or altered in place, and the rows after.
TEST_F(Table_schema_update, field_changes_keep_the_data_of_every_kept_column)
{
  // One edit with its expected effects: add_columns is the exact number of ADD COLUMN statements,
  // rebuilt says whether at least one CREATE TABLE ran, and after holds the rows as parcel_rows()
  // gives them for columns.
  struct Case {
    const char* what;
    std::function<void(Table_definition&)> edit;
    std::size_t add_columns;
    bool rebuilt;
    const char* columns;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases{
      {"one added field: one add column",
       [](Table_definition& d) {
         // The field is nullable, so existing rows can go without a value. They show NULL for
         // Depth, which parcel_rows() writes as '-'.
         d.add_field(Field_definition("Depth", Value_type::float64, Field_definition::nullable, 0),
                     Create_option::fail_existing);
       },
       1,
       false,
       "OBJECTID, NAME, Note, Depth",
       {"1|a|na|-", "2|b|nb|-", "3|c|nc|-"}},
      {"a deleted field",
       [](Table_definition& d) { d.delete_field("Note"); },
       0,
       true,
       "OBJECTID, NAME",
       {"1|a", "2|b", "3|c"}},
      {"a renamed field takes its old column's data",
       [](Table_definition& d) {
         // The field is read from the definition, renamed and handed back, not deleted and added.
         // The rebuilt table must fill Remark from Note, giving na, nb and nc instead of empty
         // values.
         Field_definition note = d.get_field("Note");
         note.set_name("Remark");
         d.alter_field(note);
       },
       0,
       true,
       "OBJECTID, NAME, Remark",
       {"1|a|na", "2|b|nb", "3|c|nc"}},
      {"an alias alone changes no storage",
       [](Table_definition& d) {
         Field_definition note = d.get_field("Note");
         note.set_alias_name("Remarks");
         d.alter_field(note);
       },
       0,
       false,
       "OBJECTID, NAME, Note",
       {"1|a|na", "2|b|nb", "3|c|nc"}},
      {"a field altered twice keeps its data through the rebuild",
       [](Table_definition& d) {
         Field_definition note = d.get_field("Note");
         note.set_alias_name("one");
         d.alter_field(note);
         note.set_alias_name("two");
         d.alter_field(note);
         // Alias changes alone do not rebuild the table, as the case before shows. Deleting NAME
         // forces the rebuild in which Note, altered twice, must still be copied from its own
         // column.
         d.delete_field("NAME");
       },
       0,
       true,
       "OBJECTID, Note",
       {"1|na", "2|nb", "3|nc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Table> table = parcels();
    Table_definition changed = table->describe();
    c.edit(changed);
    const std::vector<std::string> statements = traced([&] { Table_schema::update(db_, changed); });
    EXPECT_EQ(c.add_columns, count_starting(statements, "alter table \"parcels\" add column"));
    EXPECT_EQ(c.rebuilt, count_starting(statements, "create table") > 0);
    EXPECT_EQ(c.after, parcel_rows(c.columns));
    // The update has to clear the pending changes in the definition, or passing it to another
    // update would present the same edits again.
    EXPECT_TRUE(changed.get_changed_fields_().empty());
    // One description is taken by name from the database, the other from the table opened before
    // the update. Equal field counts show that the open one has caught up.
    EXPECT_EQ(db_->describe<Table>("Parcels").get_fields_().size(),
              table->describe().get_fields_().size());
    expect_sound_file();
    // The next case creates Parcels again and expects IDs 1 to 3, so the table has to go before
    // then.
    Table_schema::delete_item(db_, "Parcels");
  }
}

// The open table answers describe() with what the file now holds: edits
// already stored are not handed back as new ones to the next update.
TEST_F(Table_schema_update, the_next_update_through_the_open_table_sees_only_its_own_edits)
{
  std::shared_ptr<Table> table = parcels();
  Table_definition added = table->describe();
  added.add_field(Field_definition("Depth", Value_type::float64, Field_definition::nullable, 0),
                  Create_option::fail_existing);
  Table_schema::update(db_, added);
  Table_definition renamed = table->describe();
  Field_definition note = renamed.get_field("Note");
  note.set_name("Remark");
  renamed.alter_field(note);
  Table_schema::update(db_, renamed);

  // The field renamed before is copied from its present column.
  Table_definition dropped = table->describe();
  // Deleting a field rebuilds the table, so this step copies both earlier results: Remark under
  // its present name and Depth with its NULL values.
  dropped.delete_field("NAME");
  Table_schema::update(db_, dropped);
  EXPECT_EQ((std::vector<std::string>{"1|na|-", "2|nb|-", "3|nc|-"}),
            parcel_rows("OBJECTID, Remark, Depth"));

  // Tracked from here on: an alias of the field added at the start is no
  // field change of the tracked table and stores nothing but the document.
  Table_definition tracked = table->describe();
  tracked.set_change_tracked(true);
  Table_schema::update(db_, tracked);
  Table_definition aliased = table->describe();
  Field_definition depth = aliased.get_field("Depth");
  depth.set_alias_name("Depth below datum");
  aliased.alter_field(depth);
  // A tracked table refuses field changes with an exception. If Depth were still taken for a newly
  // added field, this update would throw rather than store the alias.
  const std::vector<std::string> statements = traced([&] { Table_schema::update(db_, aliased); });
  EXPECT_EQ(0u, count_starting(statements, "create table"));
  EXPECT_EQ(0u, count_starting(statements, "alter table"));
  EXPECT_EQ("Depth below datum",
            db_->describe<Table>("Parcels").get_field("Depth").get_alias_name());
  // Read through Parcels_evw, the view that came with tracking, to show that the rows from before
  // the switch are visible there too.
  EXPECT_EQ((std::vector<std::string>{"1|na|-", "2|nb|-", "3|nc|-"}),
            parcel_rows("OBJECTID, Remark, Depth", "Parcels_evw"));
}

TEST_F(Table_schema_update, a_renamed_key_field_is_followed_by_its_class)
{
  register_table(catalog_test::table("Owners"));
  Table_definition definition = catalog_test::table("Parcels");
  definition.add_field(Field_definition("OwnerID", Value_type::GUID, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  Table_schema::create(db_, definition, Create_option::fail_existing);
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  // Opened ahead of the rename on purpose: the checks below use this object and not a fresh one,
  // so it has to learn of the new key name by itself.
  std::shared_ptr<Relationship_class> open = Relationship_class_schema::open(db_, "OwnersParcels");
  Table_definition changed = db_->describe<Table>("Parcels");
  Field_definition key = changed.get_field("OwnerID");
  key.set_name("Holder");
  changed.alter_field(key);
  Table_schema::update(db_, changed);
  EXPECT_EQ("Holder", stored_class("OwnersParcels").get_origin_foreign_key());

  // The class opened before the update relates rows through the renamed
  // column: the old one no longer exists.
  EXPECT_EQ("Holder", open->describe().get_origin_foreign_key());
  const long long owner = db_->open<Table>("Owners")->insert({{"NAME", "owner"}});
  const long long parcel = db_->open<Table>("Parcels")->insert({{"NAME", "parcel"}});
  open->create_relationship(owner, parcel);
  // The join compares the owner's GlobalID with Holder, so a count of 1 shows that the
  // relationship was written into the renamed column.
  EXPECT_EQ("1", value("select count(*) from Parcels p join Owners o on o.GlobalID = p.Holder"));
  Cursor related = open->get_related("Owners", {owner});
  ASSERT_TRUE(related.next());
  EXPECT_EQ(parcel, related.get_id());
  // The second next() must find nothing: exactly one parcel is related to this owner.
  EXPECT_FALSE(related.next());
}

// A relationship table follows its table's change tracking both ways, with
// its rows kept; a class without a table of its own is left as it is, and
// the class opened before the switch describes the stored state.
TEST_F(Table_schema_update, relationship_tables_follow_the_tracking_of_their_table)
{
  std::shared_ptr<Table> table = parcels();
  Table_definition owners = catalog_test::table("Owners", true);
  Table_schema::create(db_, owners, Create_option::fail_existing);
  Relationship_class_definition attributed = shares("Parcels", "Owners");
  std::shared_ptr<Relationship_class> open =
      Relationship_class_schema::create(db_, attributed, Create_option::fail_existing);
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  const long long owner = db_->open<Table>("Owners")->insert({{"NAME", "owner"}});
  // The literals 1 and 2 are the object IDs of parcels a and b. Parcel c stays unrelated, so the
  // expected count is 2 and not the number of parcels.
  open->create_relationship(1, owner);
  open->create_relationship(2, owner);

  // The order matters: the second round switches off what the first switched on, and goes through
  // the same table and class objects, so each has to have followed the first switch.
  for (const bool tracked : {true, false}) {
    SCOPED_TRACE(tracked ? "tracking on" : "tracking off");
    Table_definition changed = table->describe();
    changed.set_change_tracked(tracked);
    Table_schema::update(db_, changed);
    EXPECT_EQ(tracked, stored_class("Shares").get_change_tracked());
    EXPECT_EQ(tracked, open->describe().get_change_tracked());
    // OwnersParcels keeps its key in a field of Parcels and has no relationship table that could
    // be tracked, so its flag stays false in both rounds.
    EXPECT_FALSE(stored_class("OwnersParcels").get_change_tracked());
    EXPECT_EQ(tracked ? "1" : "0",
              value("select count(*) from sqlite_master where name = 'Shares_evw'"));
    EXPECT_EQ("2", value("select count(*) from Shares"));
    // Counted through the class opened before the loop, after the direct count on the table: the
    // rows must be there and also be reachable by that object in either state.
    Cursor related = open->get_related("Owners", {owner});
    int parcels_related = 0;
    while (related.next())
      ++parcels_related;
    EXPECT_EQ(2, parcels_related);
  }
}

TEST_F(Table_schema_update, deleting_a_relationship_key_is_refused_and_changes_nothing)
{
  register_table(catalog_test::table("Owners", true));
  Table_definition definition = catalog_test::table("Parcels");
  definition.add_field(Field_definition("OwnerID", Value_type::GUID, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  Table_schema::create(db_, definition, Create_option::fail_existing);
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  const std::vector<std::string> before = snapshot();
  Table_definition changed = db_->describe<Table>("Parcels");
  changed.delete_field("OwnerID");
  // The exception is caught by hand and not with EXPECT_THROW, so that its code can be checked as
  // well. FAIL() returns from the test and does not throw, so the handler cannot swallow it.
  try {
    Table_schema::update(db_, changed);
    FAIL();
  } catch (const Relationship_class_key_exception& e) {
    EXPECT_EQ(3029, e.code());
  }
  EXPECT_EQ(before, snapshot());
}

TEST_F(Table_schema_update, field_changes_of_a_tracked_table_are_refused_index_changes_pass)
{
  std::shared_ptr<Table> table = parcels(true);
  const std::vector<std::string> before = snapshot();
  const std::vector<std::function<void(Table_definition&)>> edits{
      [](Table_definition& d) {
        d.add_field(Field_definition("Depth", Value_type::float64, Field_definition::nullable, 0),
                    Create_option::fail_existing);
      },
      [](Table_definition& d) { d.delete_field("Note"); },
      [](Table_definition& d) {
        Field_definition note = d.get_field("Note");
        note.set_name("Remark");
        d.alter_field(note);
      }};
  for (const auto& edit : edits) {
    // A fresh description per edit, since a refused change stays in the definition it was made in
    // and would otherwise be mixed with the next one.
    Table_definition changed = table->describe();
    edit(changed);
    try {
      Table_schema::update(db_, changed);
      FAIL();
    } catch (const Cannot_update_schema_if_change_tracking_exception& e) {
      EXPECT_EQ(3058, e.code());
      EXPECT_EQ("Schema modifications are not supported for change tracking enabled tables.",
                std::string(e.message()));
    }
    EXPECT_EQ(before, snapshot());
  }
  Table_definition indexed = table->describe();
  indexed.add_index(Index_definition("NameIdx", Index_definition::Index_type::normal, "NAME"),
                    Create_option::fail_existing);
  Table_schema::update(db_, indexed);
  // Finds the new index by the SQL that made it. The second condition leaves out the index on
  // Note. Indexes SQLite makes by itself have a NULL sql and drop out of both comparisons.
  EXPECT_EQ("1", value("select count(*) from sqlite_master where type = 'index' and "
                       "tbl_name = 'Parcels' and sql like '%NAME%' and sql not like '%Note%'"));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), rows("select NAME from Parcels_evw order "
                                                            "by 1"));
}

TEST_F(Table_schema_update, tracking_on_without_object_id_numbers_the_rows)
{
  Table_definition plain;
  plain.set_name("Notes");
  plain.add_field(Field_definition("Body", Value_type::text, Field_definition::nullable, 50),
                  Create_option::fail_existing);
  register_table(plain);
  ASSERT_EQ("", db_->describe<Table>("Notes").get_field_name(Value_type::OID));
  // The row IDs are given explicitly and with a gap, so numbering the rows afresh as 1 and 2 would
  // be noticed. The new ObjectID column has to take over 3 and 8.
  db_->execute_sql_("insert into Notes (rowid, Body) values (3, 'x'), (8, 'y')");
  Table_definition changed = db_->describe<Table>("Notes");
  changed.set_change_tracked(true);
  Table_schema::update(db_, changed);
  EXPECT_EQ("ObjectID", changed.get_field_name(Value_type::OID));
  EXPECT_EQ((std::vector<std::string>{"3|x", "8|y"}),
            rows("select ObjectID || '|' || Body from Notes_evw order by 1"));
  // The counter must continue after the highest ID in use: 8 is taken, so the next is 9. A counter
  // started from the row count would give 3, which already belongs to a row.
  EXPECT_EQ("9", value("select g.base_id from GDB_RowIDGenerators g join GDB_TableRegistry r "
                       "on r.registration_id = g.registration_id where r.table_name = 'Notes'"));
}

TEST_F(Table_schema_update, tracking_off_takes_the_table_out_of_the_replica)
{
  std::shared_ptr<Table> table = parcels(true);
  register_table(catalog_test::table("Owners", true));
  Sync_replica_definition replica;
  replica.set_name("Field");
  replica.clear_change_tracking_();
  replica.replica_id = boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
  // Two datasets, so that the check can tell removing the table's own entry from emptying the
  // whole list.
  for (const char* name : {"Parcels", "Owners"}) {
    Sync_dataset_definition dataset;
    dataset.set_name(name);
    dataset.dataset_type = dataset_type_feature_class;
    replica.sync_datasets.push_back(dataset);
  }
  catalog().create_item({Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
  catalog().update_replica_definition(replica);

  Table_definition untracked = table->describe();
  untracked.set_change_tracked(false);
  Table_schema::update(db_, untracked);
  Sync_replica_definition stored;
  ASSERT_TRUE(catalog().get_replica_definition(stored));
  ASSERT_EQ(1u, stored.sync_datasets.size());
  EXPECT_EQ("Owners", stored.sync_datasets.front().get_name());
  EXPECT_EQ("0", value("select count(*) from sqlite_master where name = 'Parcels_evw'"));
  EXPECT_EQ((std::vector<std::string>{"1|a|na", "2|b|nb", "3|c|nc"}), parcel_rows());
}

// The untracked table keeps its versions' columns as plain ones, and its
// description read them as tracking once the file was opened again: every
// query then looked for the edit view that had gone, and failed. Names of
// every kind a view is made for: plain, cut, numbered, wide and quoted.
TEST_F(Table_schema_update, a_table_untracked_by_an_update_stays_untracked_after_reopening)
{
  // One character that takes three bytes in UTF-8, so a name's length in characters and in bytes
  // differ. The 41 repeats below make 123 bytes.
  const std::string wide_character = "\xE5\x9C\xB0";
  std::string wide;
  for (int i = 0; i < 41; ++i)
    wide += wide_character;
  // With the four characters of _evw, the names of 124 and 125 letters reach 128 and 129. They
  // share their first 124 letters, so view names cut to fit could coincide. The last two names
  // have 127 and 131 bytes, and the leading "ab" shifts the character boundaries by two bytes, so
  // a cut counted in bytes falls elsewhere within a character.
  const std::vector<std::string> names = {"Parcels",
                                          held_name("\"Parcels\""),
                                          std::string(124, 't'),
                                          std::string(125, 't'),
                                          std::string(128, 'u'),
                                          wide,
                                          wide + wide_character + "a",
                                          "ab" + wide + wide_character + wide_character};
  // Reads through the table's own query and not with direct SQL, because the failure described
  // above shows up in that path: a table wrongly described as tracked would be queried through a
  // view that is gone.
  const auto current_names = [&](const std::string& name) {
    std::vector<std::string> found;
    Cursor cursor = db_->open<Table>(name)->query(Query_filter());
    while (cursor.next())
      found.push_back(cursor["NAME"]);
    return found;
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Table_definition definition = catalog_test::table(name);
    definition.set_change_tracked(true);
    std::shared_ptr<Table> table =
        Table_schema::create(db_, definition, Create_option::fail_existing);
    table->insert({{"NAME", "a"}});
    table->insert({{"NAME", "b"}});
    // An edit made while the table is tracked. Later checks expect a2, so switching tracking off
    // must keep the current version of the row and not the inserted one.
    table->update(1, {{"NAME", "a2"}});
    Table_definition untracked = table->describe();
    untracked.set_change_tracked(false);
    Table_schema::update(db_, untracked);
    EXPECT_FALSE(table->describe().get_change_tracked());
  }
  // The old connection is released before the file is opened again, so that the descriptions below
  // come from what was stored and not from objects that took part in the update.
  db_.reset();
  db_ = open_database(path("catalog.geodatabase"));
  ASSERT_TRUE(db_);
  EXPECT_EQ(std::vector<std::string>{}, get_change_tracked_tables(db_.get()));
  // In LIKE an underscore matches any character, so it is escaped to stand for itself. The doubled
  // backslashes are C++ notation for a single one in the SQL.
  EXPECT_EQ("0", value("select count(*) from sqlite_master where type in ('view', 'trigger') and "
                       "name like '%\\_evw%' escape '\\'"));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(db_->describe<Table>(name).get_change_tracked());
    EXPECT_EQ((std::vector<std::string>{"a2", "b"}), current_names(name));
    // A write after the reading check shows that inserts work on the plain table too, and leaves
    // row c for the last loop to find again.
    db_->open<Table>(name)->insert({{"NAME", "c"}});
    EXPECT_EQ((std::vector<std::string>{"a2", "b", "c"}), current_names(name));
  }

  // Tracked again, each table has a view of its own to write through.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Table_definition tracked = db_->describe<Table>(name);
    tracked.set_change_tracked(true);
    Table_schema::update(db_, tracked);
    // Row 2 is b, inserted under the first tracking. Updating it through the new view must change
    // this table alone, which the loop confirms for each name by its full list of rows.
    db_->open<Table>(name)->update(2, {{"NAME", "b2"}});
    EXPECT_EQ((std::vector<std::string>{"a2", "b2", "c"}), current_names(name));
  }
  EXPECT_EQ(names.size(), get_change_tracked_tables(db_.get()).size());
}

TEST_F(Table_schema_update, a_changed_index_is_made_again_a_spatial_one_is_left)
{
  std::shared_ptr<Table> table = parcels();
  Table_definition changed = table->describe();
  // Deleted and added under the same name but on another field. The name alone therefore does not
  // reveal the change, and exactly one drop and one create are expected.
  changed.delete_index("NoteIdx");
  changed.add_index(Index_definition("NoteIdx", Index_definition::Index_type::normal, "NAME"),
                    Create_option::fail_existing);
  std::vector<std::string> statements = traced([&] { Table_schema::update(db_, changed); });
  EXPECT_EQ(1u, count_starting(statements, "drop index"));
  EXPECT_EQ(1u, count_starting(statements, "create index"));
  EXPECT_EQ("1", value("select count(*) from sqlite_master where name = 'NoteIdx' and sql like "
                       "'%NAME%'"));

  // The spatial index replaced by a new one: untouched.
  Table_definition spatial = table->describe();
  std::string spatial_name;
  // The name under which the spatial index is described is not known to the test, so it is looked
  // up by type.
  for (const Index_definition& index : spatial.get_indexes_())
    if (index.get_type() == Index_definition::Index_type::spatial)
      spatial_name = index.get_name();
  ASSERT_FALSE(spatial_name.empty());
  spatial.delete_index(spatial_name);
  spatial.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                    Create_option::fail_existing);
  statements = traced([&] { Table_schema::update(db_, spatial); });
  // The short prefixes cover tables, indexes, triggers and views alike, so no storage object of
  // any of these kinds may be dropped or created.
  EXPECT_EQ(0u, count_starting(statements, "drop"));
  EXPECT_EQ(0u, count_starting(statements, "create"));
}

TEST_F(Table_schema_update, attachments_switched_off_and_on_remove_and_make_their_companions)
{
  std::shared_ptr<Table> table = parcels();
  Table_definition on = table->describe();
  on.enable_attachments();
  Table_schema::update(db_, on);
  EXPECT_EQ("1", value("select count(*) from sqlite_master where name = 'Parcels__ATTACH'"));
  // The leading % allows for text in front of the item name. The underscores act as wildcards
  // here, which still match the literal ones.
  EXPECT_EQ("1", value("select count(*) from GDB_Items where Name like '%Parcels__ATTACHREL'"));
  ASSERT_TRUE(table->get_attachment_manager_());

  Table_definition off = table->describe();
  off.disable_attachments();
  Table_schema::update(db_, off);
  EXPECT_EQ("0", value("select count(*) from sqlite_master where name = 'Parcels__ATTACH'"));
  // The pattern ends in %, so it covers the attachment table and its relationship class together:
  // neither may stay behind in the catalog.
  EXPECT_EQ("0", value("select count(*) from GDB_Items where Name like '%Parcels__ATTACH%'"));
  // The table has been open since before both updates, so its manager has to disappear from this
  // object as well as from the file.
  EXPECT_FALSE(table->get_attachment_manager_());
  EXPECT_EQ((std::vector<std::string>{"1|a|na", "2|b|nb", "3|c|nc"}), parcel_rows());
}

TEST_F(Table_schema_update, a_failing_statement_at_any_step_leaves_the_file_as_it_was)
{
  const std::vector<std::pair<const char*, std::function<void(Table_definition&)>>> edits{
      {"add a field",
       [](Table_definition& d) {
         d.add_field(Field_definition("Depth", Value_type::float64, Field_definition::nullable, 0),
                     Create_option::fail_existing);
       }},
      {"delete a field", [](Table_definition& d) { d.delete_field("Note"); }},
      {"rename the table", [](Table_definition& d) { d.set_name("Lots"); }},
      {"switch tracking on", [](Table_definition& d) { d.set_change_tracked(true); }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.first);
    parcels();
    update_against_refusals(edit.second);
    // The last round of the helper succeeds, so after the rename the table is called Lots and
    // after the other edits still Parcels. Whichever it is gets deleted, so that the next edit can
    // create Parcels again.
    const std::string name = db_->exists_(Item_type::table_item_type, "Lots") ? "Lots" : "Parcels";
    Table_schema::delete_item(db_, name);
  }
  expect_sound_file();
}

// Switching tracking carries a relationship table along in the same
// transaction: a refusal on the way leaves the class's table untracked too.
TEST_F(Table_schema_update, a_failing_step_of_a_relationship_table_leaves_the_file_as_it_was)
{
  parcels();
  Table_definition owners = catalog_test::table("Owners", true);
  Table_schema::create(db_, owners, Create_option::fail_existing);
  Relationship_class_definition attributed = shares("Parcels", "Owners");
  std::shared_ptr<Relationship_class> open =
      Relationship_class_schema::create(db_, attributed, Create_option::fail_existing);
  open->create_relationship(1, db_->open<Table>("Owners")->insert({{"NAME", "owner"}}));
  update_against_refusals([](Table_definition& d) { d.set_change_tracked(true); });
  // The state after the round that went through: the stored class and the one opened before all
  // the refused rounds must both report tracking.
  EXPECT_TRUE(stored_class("Shares").get_change_tracked());
  EXPECT_TRUE(open->describe().get_change_tracked());
}

} // namespace
