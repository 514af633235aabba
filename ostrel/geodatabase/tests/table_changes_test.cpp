// The change queries of tracked tables against the independent version
// model of tests/data/change_model: the histories of scenarios.csv built
// through real edits at pinned hours, then every reference moment's counts,
// cursors and has_changes compared with expected.csv, for a database
// without a replica, with a replica and with the local replica. Then the
// moment rules, the changed fields of update cursors, per-row revert
// (also when its second statement fails) and the pending-edits query.
#include "change_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_changes.h"
#include "geodatabase/table_schema.h"

#include "common/sqlite_exception.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using change_test::at;
using Common::Date_time;

namespace {

// Each TEST_F gets its own instance, so db_ and the object numbers in object_of_ start anew. Tests
// that call snapshot() or objects_of() need object_of_ filled first, either by
// build_model_histories or by hand.
class Table_changes : public change_test::Change_test {};

// The loops over this list hand a moment to given_moment alone. The other three take theirs from
// the stored replica.
const Difference_from all_references[] = {
    Difference_from::default_moment, Difference_from::last_upload,
    Difference_from::last_acknowledged_upload, Difference_from::given_moment};

// --- Against the model

TEST_F(Table_changes, counts_cursors_and_has_changes_follow_the_version_model)
{
  for (const std::string replica : {"none", "field", "local"}) {
    SCOPED_TRACE(replica);
    // The new database numbers its rows afresh, so ids left over from the previous round would
    // point at the wrong model objects.
    object_of_.clear();
    // db_ has to be replaced before parcels() is called, because the table and the replica are
    // both made in the database db_ holds at that time. The file is named after the replica, which
    // keeps the three rounds apart.
    db_ = create_database(path(replica + ".geodatabase"));
    std::shared_ptr<Table> table = parcels();
    if (replica == "field")
      store_model_replica("Field");
    else if (replica == "local")
      store_model_replica("local replica");
    build_model_histories(*table);
    std::vector<std::string> expected_versions;
    for (const std::string& line :
         storage_test::lines_of(storage_test::read_data_file("change_model/versions.csv")))
      if (line.compare(0, 6, "object") != 0)
        expected_versions.push_back(line);
    // The stored versions are checked before any query runs. If the edits themselves went wrong it
    // shows here, and the mismatching counts below can be read as a consequence rather than as a
    // fault in the queries.
    EXPECT_EQ(sorted(expected_versions), snapshot());

    for (Difference_from from : all_references) {
      // The rows of expected.csv are looked up by the enumerator's number, so renumbering
      // Difference_from would silently select other expectations. The pending-edits test relies on
      // the same numbers when it passes 2 for last_acknowledged_upload.
      const int reference = static_cast<int>(from);
      SCOPED_TRACE(reference);
      const boost::optional<Date_time> moment =
          from == Difference_from::given_moment ? boost::optional<Date_time>(at(15)) : boost::none;
      const std::set<int> inserted = change_test::expected_objects(replica, reference, "inserted");
      const std::set<int> updated = change_test::expected_objects(replica, reference, "updated");
      const std::set<int> deleted = change_test::expected_objects(replica, reference, "deleted");
      EXPECT_EQ(static_cast<long long>(inserted.size()),
                table->get_inserted_rows_count(from, moment));
      EXPECT_EQ(static_cast<long long>(updated.size()),
                table->get_changed_rows_count(from, moment));
      EXPECT_EQ(static_cast<long long>(deleted.size()),
                table->get_deleted_rows_count(from, moment));
      EXPECT_EQ(inserted, objects_of(table->get_inserted_rows(from, moment)));
      EXPECT_EQ(updated, objects_of(table->get_changed_rows(from, moment)));
      EXPECT_EQ(deleted, objects_of(table->get_deleted_rows(from, moment)));
      // has_changes is held to the same expectation as the three counts: true as soon as one of
      // the sets has an object, false only when all three are empty.
      EXPECT_EQ(!inserted.empty() || !updated.empty() || !deleted.empty(),
                table->has_changes(from, moment));
    }
  }
}

TEST_F(Table_changes, rows_loaded_before_the_moment_and_never_edited_are_no_changes)
{
  std::shared_ptr<Table> table = parcels();
  // Both the upload and its acknowledgement lie at 12:00, two hours after the rows were loaded, so
  // all four references resolve to a moment later than the only edits.
  store_replica("Field", at(12), at(12), {"Parcels"});
  edit_at(at(10), [&] {
    table->insert({{"NAME", "a"}});
    table->insert({{"NAME", "b"}});
  });
  for (Difference_from from : all_references) {
    const boost::optional<Date_time> moment =
        from == Difference_from::given_moment ? boost::optional<Date_time>(at(12)) : boost::none;
    EXPECT_EQ(0, table->get_inserted_rows_count(from, moment));
    EXPECT_EQ(0, table->get_changed_rows_count(from, moment));
    EXPECT_EQ(0, table->get_deleted_rows_count(from, moment));
    EXPECT_FALSE(table->has_changes(from, moment));
    EXPECT_FALSE(table->get_inserted_rows(from, moment).next());
    EXPECT_FALSE(table->get_changed_rows(from, moment).next());
    EXPECT_FALSE(table->get_deleted_rows(from, moment).next());
  }
}

// An open table keeps the texts of its change queries between calls; a
// rename must leave it asking about itself, not about a new table that took
// its old name.
TEST_F(Table_changes, a_renamed_open_table_asks_about_itself_not_its_old_name)
{
  std::shared_ptr<Table> table = parcels();
  store_replica("Field", at(12), at(12), {"Parcels"});
  edit_at(at(10), [&] { table->insert({{"NAME", "loaded"}}); });
  // This first call makes the table build its query texts while it is still called Parcels.
  // Without it nothing would be kept from before the rename and the later checks would prove
  // little.
  EXPECT_FALSE(table->has_changes(Difference_from::last_acknowledged_upload));

  Table_definition renamed = table->describe();
  renamed.set_name("Lots");
  Details::Table_schema::update(db_, renamed);
  // The rename has freed the name, so parcels() can create a second table called Parcels while the
  // first one is still open as Lots.
  std::shared_ptr<Table> newcomer = parcels();
  edit_at(at(13), [&] { newcomer->insert({{"NAME", "new"}}); });
  EXPECT_TRUE(newcomer->has_changes(Difference_from::last_acknowledged_upload));
  // This is the deciding check. The renamed table holds one row from 10:00, before the
  // acknowledged upload, whereas a text still naming Parcels would find the newcomer's row of
  // 13:00 and answer true.
  EXPECT_FALSE(table->has_changes(Difference_from::last_acknowledged_upload));

  edit_at(at(14), [&] { table->insert({{"NAME", "later"}}); });
  EXPECT_EQ(1, table->get_inserted_rows_count(Difference_from::last_acknowledged_upload));
  EXPECT_TRUE(table->has_changes(Difference_from::last_acknowledged_upload));
}

// --- The moment

TEST_F(Table_changes, a_given_moment_may_not_lie_before_the_last_acknowledged_upload)
{
  std::shared_ptr<Table> table = parcels();
  // The two moments differ on purpose: last upload 13:00, last acknowledged upload 12:00. The
  // checks below can then tell which one was used, and they show the default moment following the
  // acknowledged one.
  store_replica("Field", at(13), at(12), {"Parcels"});
  EXPECT_EQ(at(12), table->get_query_moment(Difference_from::given_moment, at(12)));
  EXPECT_EQ(at(13), table->get_query_moment(Difference_from::last_upload));
  EXPECT_EQ(at(12), table->get_query_moment(Difference_from::last_acknowledged_upload));
  EXPECT_EQ(at(12), table->get_query_moment(Difference_from::default_moment));
  // One Duration unit below the limit. Together with the accepted 12:00 above, this places the
  // boundary exactly: equal is allowed, anything earlier is refused.
  const Date_time earlier = at(12) - Date_time::Duration(1);
  // Asking for given_moment without giving a moment is refused with the same exception as a moment
  // that is too early.
  for (const boost::optional<Date_time>& moment :
       {boost::optional<Date_time>(earlier), boost::optional<Date_time>()}) {
    // A try block is used instead of EXPECT_THROW because the error code and the message are part
    // of the contract too. ADD_FAILURE catches the case where nothing is thrown.
    try {
      table->get_inserted_rows_count(Difference_from::given_moment, moment);
      ADD_FAILURE() << "a moment before the acknowledged upload was taken";
    } catch (const Invalid_date_exception& e) {
      EXPECT_EQ(3059, e.code());
      EXPECT_STREQ("The date is invalid.", e.what());
    }
  }
}

TEST_F(Table_changes, per_layer_moments_are_the_tables_dataset_and_none_without_one)
{
  std::shared_ptr<Table> table = parcels();
  std::shared_ptr<Table> other = parcels("Other");
  store_replica("Field", at(13), at(12), {"Parcels"}, Sync_model::per_layer);
  EXPECT_EQ(at(13), table->get_query_moment(Difference_from::last_upload));
  EXPECT_EQ(at(12), table->get_query_moment(Difference_from::last_acknowledged_upload));
  EXPECT_EQ(at(12), table->get_query_moment(Difference_from::default_moment));
  // Other is not among the replica's datasets, so under the per-layer model it has no upload
  // moment. The answer is an empty Date_time, not an exception and not the moments of Parcels.
  for (Difference_from from : {Difference_from::default_moment, Difference_from::last_upload,
                               Difference_from::last_acknowledged_upload})
    EXPECT_EQ(Date_time(), other->get_query_moment(from));
}

TEST_F(Table_changes, an_untracked_table_refuses_every_operation_that_needs_a_moment)
{
  std::shared_ptr<Table> table = parcels("Plain", false);
  table->insert({{"NAME", "a"}});
  // The calls are stored as functions so that one loop can hold all ten to the same exception,
  // code and message. Reading the moment, counting, opening cursors, pending edits and reverting
  // are all refused alike.
  const std::vector<std::function<void()>> operations = {
      [&] { table->get_query_moment(Difference_from::last_upload); },
      [&] { table->has_changes(Difference_from::default_moment); },
      [&] { table->get_inserted_rows_count(Difference_from::last_upload); },
      [&] { table->get_changed_rows_count(Difference_from::last_upload); },
      [&] { table->get_deleted_rows_count(Difference_from::last_upload); },
      [&] { table->get_inserted_rows(Difference_from::last_upload); },
      [&] { table->get_changed_rows(Difference_from::last_upload); },
      [&] { table->get_deleted_rows(Difference_from::last_upload); },
      [&] { table->get_all_edited_rows_(Difference_from::last_upload, boost::none, {}, {}); },
      [&] { table->revert_changes(Difference_from::given_moment, at(1)); },
  };
  for (std::size_t i = 0; i < operations.size(); ++i) {
    try {
      operations[i]();
      ADD_FAILURE() << "operation " << i << " ran on an untracked table";
    } catch (const Change_tracking_not_enabled_exception& e) {
      EXPECT_EQ(3071, e.code());
      EXPECT_STREQ("Change tracking is not enabled on this table.", e.what());
    }
  }
  // is_edited needs no moment, so it does not throw on an untracked table but answers false.
  EXPECT_FALSE(table->is_edited(1));
  // The refused revert_changes must not have touched the data: the one row is still there with its
  // id and name.
  EXPECT_EQ(std::vector<std::string>{"1|a"}, rows("select OBJECTID || '|' || NAME from Plain"));
}

// --- The difference cursor

TEST_F(Table_changes, an_update_cursor_names_the_fields_changed_since_the_moment)
{
  std::shared_ptr<Table> table = parcels();
  long long updated = 0;
  long long inserted = 0;
  long long deleted = 0;
  // The updated row ends up with three versions: a and 1.5 from 10:00 to 13:00, b and 1.5 from
  // 13:00 to 14:00, then a and 2.5. Each expectation below compares the last of these with the
  // version in force at the given moment.
  edit_at(at(10), [&] {
    updated = table->insert({{"NAME", "a"}, {"Depth", 1.5}});
    deleted = table->insert({{"NAME", "gone"}});
  });
  edit_at(at(13), [&] {
    table->update(updated, {{"NAME", "b"}});
    inserted = table->insert({{"NAME", "new"}});
    table->delete_rows({deleted});
  });
  // The second update restores the name and changes the depth: compared
  // with 12:00 only the depth differs.
  edit_at(at(14), [&] { table->update(updated, {{"NAME", "a"}, {"Depth", 2.5}}); });

  // Of the three rows only one existed at 12:00 and still exists. The inserted and the deleted row
  // belong to the other two cursors, which is why next() is false after a single row.
  Difference_cursor changed = table->get_changed_rows(Difference_from::given_moment, at(12));
  ASSERT_TRUE(changed.next());
  EXPECT_EQ(updated, changed.get_id());
  EXPECT_EQ(std::vector<std::string>{"Depth"}, changed.get_changed_fields());
  // The cursor delivers both sides of the comparison in one row: the value at the moment under the
  // prefix old$, the current value under the plain field name.
  EXPECT_EQ(1.5, static_cast<double>(changed["old$Depth"]));
  EXPECT_EQ(2.5, static_cast<double>(changed["Depth"]));
  EXPECT_FALSE(changed.next());

  // Against 13:30 (name b, depth 1.5) both changed; against 10:00 exactly
  // the version begun then is the one in force.
  Difference_cursor later = table->get_changed_rows(Difference_from::given_moment, at(13, 30));
  ASSERT_TRUE(later.next());
  EXPECT_EQ((std::vector<std::string>{"NAME", "Depth"}), later.get_changed_fields());
  Difference_cursor since_ten = table->get_changed_rows(Difference_from::given_moment, at(10));
  ASSERT_TRUE(since_ten.next());
  EXPECT_EQ(std::vector<std::string>{"Depth"}, since_ten.get_changed_fields());

  // Inserted and deleted rows carry no values of the moment.
  Difference_cursor inserts = table->get_inserted_rows(Difference_from::given_moment, at(12));
  ASSERT_TRUE(inserts.next());
  EXPECT_EQ(inserted, inserts.get_id());
  EXPECT_EQ(std::vector<std::string>{}, inserts.get_changed_fields());
  Difference_cursor deletes = table->get_deleted_rows(Difference_from::given_moment, at(12));
  ASSERT_TRUE(deletes.next());
  EXPECT_EQ(deleted, deletes.get_id());
  EXPECT_EQ(std::vector<std::string>{}, deletes.get_changed_fields());
}

// Columns named by hand: which of them are compared.
TEST_F(Table_changes, only_the_exact_lower_case_prefix_marks_a_value_of_the_moment)
{
  // The cursor is put on a handwritten select, so the column names can be chosen freely and no
  // table is needed. The moment 0.0 plays no part, as only the names and values of the row are
  // compared.
  std::unique_ptr<Database_command> statement = db_->create_database_command_();
  // A against old$A differs; B and old$E stand alone; OLD$C is a current
  // column of its own and no old value of C; "old$D" against D is equal;
  // old$f against F differs (names match in any letter case).
  statement->set_sql("select 1 AS A, 2 AS \"old$A\", 3 AS B, 5 AS \"OLD$C\", 6 AS C, 7 AS D, "
                     "7 AS \"old$D\", 8 AS \"old$E\", 9 AS F, 10 AS \"old$f\"");
  statement->prepare(Database_command::Type::query, nullptr);
  Difference_cursor cursor("Parcels", statement, 0.0, Difference_cursor::Difference_type::updates);
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ((std::vector<std::string>{"A", "F"}), cursor.get_changed_fields());
}

TEST(Difference_cursor_fields, pairs_and_lookups_follow_the_name_rules)
{
  // Only the names matter to the two functions under test, so every field gets the same type and
  // is nullable.
  auto fields = [](const std::vector<std::string>& names) {
    std::vector<Field_definition> list;
    for (const std::string& name : names)
      list.emplace_back(name, Value_type::int32, Field_definition::nullable, 0);
    return list;
  };
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Each current column gives one pair, its first name made by putting old$ in front. So OLD$B is
  // paired with old$OLD$B although the list has no such column, and old$C is recognised even when
  // it comes before C.
  EXPECT_EQ((Pairs{{"old$A", "A"}, {"old$OLD$B", "OLD$B"}, {"old$C", "C"}}),
            pair_fields(fields({"A", "old$A", "OLD$B", "old$C", "C"})));
  // Names match as a whole, in any letter case, with or without enclosing quotes on either side. A
  // longer name (OBJECTIDS) or a shorter one (OBJECTI) is no match, and an empty list contains
  // nothing.
  const struct {
    std::vector<std::string> names;
    std::string wanted;
    bool found;
  } cases[] = {
      {{"OBJECTID"}, "objectid", true},         {{"\"OBJECTID\""}, "objectid", true},
      {{"OBJECTID"}, "\"objectid\"", true},     {{"OBJECTIDS"}, "objectid", false},
      {{"NAME", "OBJECTI"}, "objectid", false}, {{}, "objectid", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.found, field_exists(fields(c.names), c.wanted)) << c.wanted;
}

// Each kind of row reverted through its cursor: the table ends as the
// whole-table revert of the model leaves it.
TEST_F(Table_changes, reverting_each_changed_row_leaves_the_versions_in_force_at_the_moment)
{
  std::shared_ptr<Table> table = parcels();
  store_model_replica("Field");
  build_model_histories(*table);
  // All three cursors are opened before the first row is reverted, so each query is made against
  // the table with its full history and not against one that is already partly undone.
  std::vector<Difference_cursor> cursors;
  cursors.push_back(table->get_inserted_rows(Difference_from::given_moment, at(15)));
  cursors.push_back(table->get_changed_rows(Difference_from::given_moment, at(15)));
  cursors.push_back(table->get_deleted_rows(Difference_from::given_moment, at(15)));
  for (Difference_cursor& cursor : cursors)
    while (cursor.next())
      cursor.revert_changes();
  const std::vector<std::string> reverted = snapshot();
  EXPECT_EQ(sorted(change_test::model_lines("after.csv", "revert_15")), reverted);

  // A row with nothing after the moment is left as it was, whatever it
  // did before.
  for (int object : {1, 7, 12}) {
    // The change queries would not list these objects, so the cursor is made by hand to place it
    // on a row that has nothing to revert.
    std::unique_ptr<Database_command> statement = db_->create_database_command_();
    // ids_of gives a set, and its single element is the row's object id. Parcels stores every
    // version of a row, so the select may return more than one line for it; standing on the first
    // is enough.
    statement->set_sql("select OBJECTID from Parcels where OBJECTID = " +
                       std::to_string(*ids_of({object}).begin()));
    statement->set_oid_field("OBJECTID");
    statement->prepare(Database_command::Type::query, nullptr);
    // The cursor takes its moment as a Julian date, so 15:00 is converted here. It has to be the
    // moment of the reverts above, or the call could undo something more.
    Difference_cursor row("Parcels", statement, at(15).to_julian_date(),
                          Difference_cursor::Difference_type::updates);
    ASSERT_TRUE(row.next());
    row.revert_changes();
  }
  EXPECT_EQ(reverted, snapshot());
}

// An SQLite authorizer refuses the reopening statement of the table.
int refuse_reopening(void* table, int action, const char* name, const char* column, const char*,
                     const char*)
{
  // SQLite asks this function while it compiles a statement. For SQLITE_UPDATE the two names are
  // the table and the column, and the null checks must come first because other actions may leave
  // them out. Only an update of gdb_to_date in the chosen table is denied, so the other statements
  // of the revert still go through.
  if (action == SQLITE_UPDATE && name != nullptr && column != nullptr &&
      std::string(name) == static_cast<const char*>(table) && std::string(column) == "gdb_to_date")
    return SQLITE_DENY;
  return SQLITE_OK;
}

TEST_F(Table_changes, a_failing_row_revert_leaves_the_row_as_it_was)
{
  std::shared_ptr<Table> table = parcels();
  long long id = 0;
  edit_at(at(10), [&] { id = table->insert({{"NAME", "a"}}); });
  edit_at(at(14), [&] { table->update(id, {{"NAME", "b"}}); });
  // snapshot() writes object numbers, not row ids, so the row is entered by hand as object 1. Its
  // lines then read object, first hour, end hour, with INF for the version still current.
  object_of_[id] = 1;
  const std::vector<std::string> before = snapshot();
  ASSERT_EQ((std::vector<std::string>{"1,10,14", "1,14,INF"}), before);

  Difference_cursor changed = table->get_changed_rows(Difference_from::given_moment, at(12));
  ASSERT_TRUE(changed.next());
  // The authorizer's user argument is a plain void pointer, hence a writable array. It must stay
  // alive as long as the authorizer is set, which ends further down in this same scope.
  char name[] = "Parcels";
  // The cursor is opened and placed on its row before the authorizer is installed, so that the
  // failure falls in the revert and not in the query.
  sqlite3_set_authorizer(handle(), &refuse_reopening, name);
  EXPECT_THROW(changed.revert_changes(), Common::Sqlite_exception);
  // Inside a caller's transaction only the revert's own work is undone.
  std::unique_ptr<Transaction> outer = db_->create_transaction();
  outer->start();
  // The table marks work done by the caller. If a failing revert rolled back the whole
  // transaction, Marker would be gone and the count after the commit could not be read.
  db_->execute_sql_("create table Marker(x)");
  EXPECT_THROW(changed.revert_changes(), Common::Sqlite_exception);
  EXPECT_THROW(table->revert_changes(Difference_from::given_moment, at(12)),
               Common::Sqlite_exception);
  outer->commit();
  EXPECT_EQ("0", value("select count(*) from Marker"));
  EXPECT_THROW(table->revert_changes(Difference_from::given_moment, at(12)),
               Common::Sqlite_exception);
  sqlite3_set_authorizer(handle(), nullptr, nullptr);
  EXPECT_EQ(before, snapshot());

  // The cursor still stands on its row after the failures, so the same call can be repeated. The
  // version begun at 14:00 goes and the one from 10:00 is open again.
  changed.revert_changes();
  EXPECT_EQ((std::vector<std::string>{"1,10,INF"}), snapshot());
}

// --- Attachment rows with their feature's object id

TEST_F(Table_changes, attachment_rows_can_carry_their_features_object_id)
{
  Table_definition base = parcels()->describe();
  base.enable_attachments();
  Details::Table_schema::update(db_, base);
  // The table is opened again after the update so that it works with the definition that has
  // attachments, not with the one from before.
  std::shared_ptr<Table> features = db_->open<Table>("Parcels");
  long long kept = 0;
  long long removed = 0;
  edit_at(at(10), [&] {
    kept = features->insert({{"NAME", "kept"}});
    removed = features->insert({{"NAME", "removed"}});
    features->insert({{"NAME", "padding"}});
  });
  edit_at(at(14), [&] {
    // The attachments are written through the _evw view, which keeps the change-tracking dates.
    // Each GLOBALID is completed by the object id as its last digit, so this works only while the
    // ids have one digit.
    db_->execute_sql_("insert into Parcels__ATTACH_evw (REL_GLOBALID, CONTENT_TYPE, ATT_NAME, "
                      "DATA_SIZE, GLOBALID) select GlobalID, 'text/plain', NAME, 0, "
                      "'{00000000-0000-4000-8000-00000000000' || OBJECTID || '}' from Parcels_evw "
                      "where OBJECTID in (" +
                      std::to_string(kept) + ", " + std::to_string(removed) + ")");
    // The feature goes without its attachments (no cascade).
    db_->execute_sql_("delete from Parcels_evw where OBJECTID = " + std::to_string(removed));
  });
  // The description read from the database is completed by hand with the feature table and its
  // global id column. The join to the features needs both, so the Table is built from this altered
  // definition.
  Table_definition attachments = Details::Table_schema::describe(db_, "Parcels__ATTACH");
  attachments.set_attachment_table_info_("Parcels", "GlobalID");
  Table table(db_, attachments);

  // Without the flag the cursor reads the attachment table alone: the attachment of the removed
  // feature is listed as well, and there is no REL_OBJECTID column.
  Difference_cursor plain = table.get_inserted_rows(Difference_from::given_moment, at(12));
  std::vector<std::string> names;
  while (plain.next())
    names.push_back(static_cast<std::string>(plain["ATT_NAME"]));
  EXPECT_EQ((std::vector<std::string>{"kept", "removed"}), names);
  EXPECT_FALSE(field_exists(plain.describe(), "REL_OBJECTID"));

  // Joined to the feature's current version: the attachment of a deleted
  // feature is not listed.
  Difference_cursor related = table.get_inserted_rows(Difference_from::given_moment, at(12), true);
  ASSERT_TRUE(related.next());
  EXPECT_EQ("kept", static_cast<std::string>(related["ATT_NAME"]));
  EXPECT_EQ(kept, static_cast<long long>(related["REL_OBJECTID"]));
  EXPECT_FALSE(related.next());
  // The definition was given only the table and its global id column, so the name of the object id
  // column was found by the table itself.
  EXPECT_EQ("OBJECTID", table.describe().get_attachment_base_table_oid_());
}

// --- Pending edits

TEST_F(Table_changes, pending_edits_are_the_latest_version_of_every_row_edited_after_the_moment)
{
  std::shared_ptr<Table> table = parcels();
  store_model_replica("Field");
  build_model_histories(*table);
  // The counts leave out rows inserted and deleted after the moment; the
  // pending edits keep them (6: inserted at 14, deleted at 16).
  std::set<int> expected = change_test::expected_objects("field", 2, "inserted");
  for (const char* kind : {"updated", "deleted"})
    for (int object : change_test::expected_objects("field", 2, kind))
      expected.insert(object);
  expected.insert(6);
  // An empty field list asks for every column and an empty list of global ids for every edited
  // row.
  Cursor all =
      table->get_all_edited_rows_(Difference_from::last_acknowledged_upload, boost::none, {}, {});
  std::set<int> found;
  std::map<int, std::string> names;
  while (all.next()) {
    // at() throws for an id the model does not know, so a stray row fails the test instead of
    // adding a new entry.
    found.insert(object_of_.at(all.get_id()));
    names[object_of_.at(all.get_id())] = static_cast<std::string>(all["NAME"]);
  }
  EXPECT_EQ(expected, found);
  // The latest version: the current one, or the last of a deleted row.
  EXPECT_EQ("o7h16", names[7]);
  EXPECT_EQ("o12h14", names[12]);
  // With no fields every column comes back, change-tracking dates included.
  bool has_dates = false;
  for (const Field_definition& column : all.describe())
    has_dates = has_dates || column.get_name() == "gdb_from_date";
  EXPECT_TRUE(has_dates);
  // No global ids were passed, so no temporary table of ids may have been created.
  EXPECT_EQ("0", value("select count(*) from sqlite_temp_master where name like 'ids%'"));
}

TEST_F(Table_changes, pending_edits_restricted_to_global_ids_read_a_temporary_table_they_drop)
{
  std::shared_ptr<Table> table = parcels();
  long long a = 0;
  long long b = 0;
  edit_at(at(10), [&] {
    a = table->insert({{"NAME", "a"}});
    b = table->insert({{"NAME", "b"}});
    table->insert({{"NAME", "c"}});
  });
  // The third argument of the query names the column that get_global_id() reads. Each row has a
  // single version here, so the first line is the right one.
  const auto guid_of = [&](long long id) {
    Cursor row = db_->query("select GlobalID from Parcels where OBJECTID = " + std::to_string(id),
                            boost::none, std::string("GlobalID"));
    row.next();
    return row.get_global_id();
  };
  {
    // No replica is stored, and all three rows count as edited since the last upload. It is the
    // list of two global ids that keeps c out.
    Cursor some = table->get_all_edited_rows_(Difference_from::last_upload, boost::none,
                                              {"OBJECTID", "NAME"}, {guid_of(a), guid_of(b)});
    // The ids are held in a temporary table for as long as the cursor lives. The inner block ends
    // the cursor's life, and the count after it shows that the table went with it.
    EXPECT_EQ("1", value("select count(*) from sqlite_temp_master where name like 'ids%'"));
    std::vector<std::string> names;
    while (some.next())
      names.push_back(static_cast<std::string>(some["NAME"]));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), names);
    EXPECT_EQ(2u, some.describe().size());
  }
  EXPECT_EQ("0", value("select count(*) from sqlite_temp_master where name like 'ids%'"));
  // With no ids there is nothing to restrict: the returned name is empty and no temporary table is
  // made.
  EXPECT_EQ("", create_temp_table(db_, {}));
  EXPECT_EQ("0", value("select count(*) from sqlite_temp_master"));
}

// Field names of downloaded definitions reach the statement as identifiers:
// a blank, a keyword and a quote are names, and text that reads as SQL
// names a column that does not exist.
TEST_F(Table_changes, pending_edit_fields_are_always_identifiers)
{
  Table_definition definition;
  definition.set_name("Odd names");
  definition.add_field(Field_definition("Object ID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("order", Value_type::text, Field_definition::nullable, 50),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("Global \"ID\"", Value_type::globalID, 0),
                       Create_option::fail_existing);
  definition.set_change_tracked(true);
  std::shared_ptr<Table> table =
      Details::Table_schema::create(db_, definition, Create_option::fail_existing);
  table->insert({{"order", "first"}});
  // Names may be passed bare or already quoted; the second one comes with its quotes and must not
  // be quoted twice.
  Cursor edited = table->get_all_edited_rows_(Difference_from::last_upload, boost::none,
                                              {"order", "\"Object ID\""}, {});
  ASSERT_TRUE(edited.next());
  EXPECT_EQ("first", static_cast<std::string>(edited["order"]));
  EXPECT_FALSE(edited.next());
  // Text that reads as SQL stays one column of the one edited row.
  Cursor text = table->get_all_edited_rows_(Difference_from::last_upload, boost::none,
                                            {"1 from sqlite_master --"}, {});
  // SQLite takes a double-quoted name that matches no column as a string, so the statement still
  // runs and gives one column for the one edited row. Put in unquoted, the text would have listed
  // sqlite_master instead.
  ASSERT_TRUE(text.next());
  EXPECT_EQ(1u, text.describe().size());
  EXPECT_FALSE(text.next());
}

} // namespace
