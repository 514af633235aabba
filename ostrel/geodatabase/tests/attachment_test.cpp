// Attachments on real geodatabases: the attachment table and class made for
// tables keyed by GlobalID and by object id, the companion names, ids the
// table assigns or keeps, bytes of 0, 1 and 5 MB read back byte for byte and
// only when asked (watched through SQLite's statement trace), placeholders,
// the no-attachments record, cursors of tables without attachments, the
// ownership checks against the row an attachment is stored with, and the
// cascade that takes a deleted row's attachments along.
#include "catalog_fixture.h"

#include "geodatabase/attachment.h"
#include "geodatabase/attachment_manager.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cctype>
#include <functional>
#include <set>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Relationship_class_schema;
using Details::Table_schema;

namespace {

// Each test stores attachments through a Cursor standing on a row and then checks the result
// twice: through the API and by plain SQL on the same file, using rows() and value(). The helpers
// fix names, ids and byte patterns, so a test can work out what it expects to read back instead of
// keeping copies.
class Attachments : public catalog_test::Catalog_test {
protected:
  // Every test that still holds its database at the end has the file checked as well. The check
  // needs the open db_, so it comes before the base class's TearDown.
  void TearDown() override
  {
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }
  // With a GlobalID field unless plain; rows 1..count.
  std::shared_ptr<Table> make_table(const std::string& name, bool plain, int count = 2,
                                    bool tracked = false)
  {
    // Attachments are switched on in the definition before the table is created, so that create
    // makes the companion table and relationship class along with it.
    Table_definition definition = catalog_test::table(name, plain);
    definition.enable_attachments();
    definition.set_change_tracked(tracked);
    std::shared_ptr<Table> table =
        Table_schema::create(db_, definition, Create_option::fail_existing);
    // The table is new, so the inserts get object ids 1 to count, and row i is named after the
    // table: make_table("Wells", false) gives Wells1 and Wells2. The tests pass these ids to row()
    // as literals.
    for (int i = 1; i <= count; ++i)
      table->insert({{"NAME", name + std::to_string(i)}});
    return table;
  }
  // The cursor standing on the row.
  static Cursor row(const std::shared_ptr<Table>& table, long long id)
  {
    // Every call runs its own query, so a test sees the stored state and not what an earlier
    // cursor may remember. A missing row is recorded as a failure, but the cursor is still
    // returned, because an ASSERT cannot be used in a function that returns a value.
    Query_filter filter;
    filter.set_where_clause("OBJECTID = " + std::to_string(id));
    Cursor cursor = table->query(filter);
    EXPECT_TRUE(cursor.next());
    return cursor;
  }
  static std::vector<unsigned char> bytes(std::size_t count)
  {
    // The pattern is 7, 138, 18 and so on. 251 is prime, so each run of 251 bytes holds every
    // value from 0 to 250 once, zero bytes included, and text handling that stops at a zero would
    // show. The period also does not divide a page or buffer size such as 4096, so a block read
    // from the wrong place differs.
    std::vector<unsigned char> data(count);
    for (std::size_t i = 0; i < count; ++i)
      data[i] = static_cast<unsigned char>((i * 131 + 7) % 251);
    return data;
  }
  static Attachment with_data(const std::string& name, std::vector<unsigned char> data)
  {
    // Id 0 leaves the choice of the id to the table. The size of 0 given here does not last,
    // because set_data brings the real one.
    Attachment attachment = Attachment::create_placeholder(0, name, "image/jpeg", 0);
    attachment.set_data(std::move(data));
    return attachment;
  }
  std::vector<std::string> columns(const std::string& table) const
  {
    // notnull is a keyword of SQLite and has to be quoted to be read as a column name. The rows
    // come in the order of the table's columns, so the expected lists check that order too.
    return rows("select name || '|' || type || '|' || \"notnull\" from pragma_table_info('" +
                table + "')");
  }
};

TEST_F(Attachments, the_companions_are_keyed_by_global_id_or_by_object_id)
{
  make_table("Wells", false);
  make_table("Notes", true);
  // The type of the key column follows the parent's key: uuidtext for a GlobalID, int64 for an
  // object id. Only the table keyed by GlobalID gives its attachments a GLOBALID of their own.
  // ATTACHMENTID and DATA are the two columns that accept NULL, DATA because a placeholder has no
  // bytes.
  EXPECT_EQ((std::vector<std::string>{"ATTACHMENTID|INTEGER|0", "REL_GLOBALID|uuidtext|1",
                                      "CONTENT_TYPE|text (150)|1", "ATT_NAME|text (250)|1",
                                      "DATA_SIZE|int32|1", "DATA|BLOB|0", "GLOBALID|uuidtext|1"}),
            columns("Wells__ATTACH"));
  EXPECT_EQ((std::vector<std::string>{"ATTACHMENTID|INTEGER|0", "REL_OBJECTID|int64|1",
                                      "CONTENT_TYPE|text (150)|1", "ATT_NAME|text (250)|1",
                                      "DATA_SIZE|int32|1", "DATA|BLOB|0"}),
            columns("Notes__ATTACH"));
  // The foreign key is a column of the attachment table and the primary key a column of the
  // parent, so each pair has to agree with the column lists above.
  struct Case {
    const char* relationship;
    const char* foreign_key;
    const char* primary_key;
  } cases[] = {{"Wells__ATTACHREL", "REL_GLOBALID", "GlobalID"},
               {"Notes__ATTACHREL", "REL_OBJECTID", "OBJECTID"}};
  for (const Case& c : cases) {
    const Relationship_class_definition d =
        Relationship_class_schema::describe(db_, c.relationship);
    EXPECT_EQ(c.foreign_key, d.get_origin_foreign_key()) << c.relationship;
    EXPECT_EQ(c.primary_key, d.get_origin_primary_key()) << c.relationship;
    EXPECT_TRUE(d.get_is_attachment_relationship()) << c.relationship;
    EXPECT_TRUE(d.get_composite()) << c.relationship;
    EXPECT_EQ(Relationship_class_definition::Cardinality::one_to_many, d.get_cardinality());
  }
  // The name is asked of a table opened again by name. A table created without attachments answers
  // with an empty string, which callers can use as the test for having none.
  EXPECT_EQ("Wells__ATTACH", db_->open<Table>("Wells")->get_attachment_table_name());
  Table_definition plain = catalog_test::table("Plain", true);
  EXPECT_EQ(
      "",
      Table_schema::create(db_, plain, Create_option::fail_existing)->get_attachment_table_name());
}

TEST_F(Attachments, companion_names_keep_the_quotes_of_the_table_name)
{
  // The suffix goes inside the closing quote. A name in single quotes comes back in double quotes,
  // and a quote doubled inside the name stays doubled, so the result can be used as an SQL
  // identifier as it stands.
  struct Case {
    const char* table;
    const char* attachments;
    const char* relationship;
  } cases[] = {
      {"Parcels", "Parcels__ATTACH", "Parcels__ATTACHREL"},
      {"\"My Parcels\"", "\"My Parcels__ATTACH\"", "\"My Parcels__ATTACHREL\""},
      {"'My Parcels'", "\"My Parcels__ATTACH\"", "\"My Parcels__ATTACHREL\""},
      {"\"Say \"\"hi\"\"\"", "\"Say \"\"hi\"\"__ATTACH\"", "\"Say \"\"hi\"\"__ATTACHREL\""},
  };
  // A name may have 128 characters: the companions are cut to fit theirs.
  const std::string names[] = {std::string(117, 'p'), std::string(120, 'p'), std::string(128, 'p'),
                               "\"" + std::string(128, 'p') + "\""};
  // The suffixes have 8 and 11 characters, which leaves 128 - 8 = 120 for the table's name in one
  // companion and 128 - 11 = 117 in the other. A name of 120 characters is therefore whole in the
  // attachment table's name and loses three in the relationship's. The surrounding quotes do not
  // count towards the 128.
  const std::string expected[][2] = {
      {std::string(117, 'p') + "__ATTACH", std::string(117, 'p') + "__ATTACHREL"},
      {std::string(120, 'p') + "__ATTACH", std::string(117, 'p') + "__ATTACHREL"},
      {std::string(120, 'p') + "__ATTACH", std::string(117, 'p') + "__ATTACHREL"},
      {"\"" + std::string(120, 'p') + "__ATTACH\"", "\"" + std::string(117, 'p') + "__ATTACHREL\""},
  };
  // expected[i] belongs to names[i], so the two arrays have to keep the same order and length.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(expected[i][0], attach_table_name(names[i])) << names[i].size();
    EXPECT_EQ(expected[i][1], attach_rel_name(names[i])) << names[i].size();
  }
  for (const Case& c : cases) {
    EXPECT_EQ(c.attachments, attach_table_name(c.table)) << c.table;
    EXPECT_EQ(c.relationship, attach_rel_name(c.table)) << c.table;
  }
}

TEST_F(Attachments, ids_are_assigned_unless_positive_and_bytes_read_back_whole)
{
  // Both kinds of key run through the same cases, because the attachments are tied to their row by
  // a different column in each.
  for (bool plain : {false, true}) {
    const std::string name = plain ? "Notes" : "Wells";
    std::shared_ptr<Table> table = make_table(name, plain);
    Cursor cursor = row(table, 1);
    // Zero and negative ids ask for a new one, while 42 has to be kept. The last case comes after
    // 42 on purpose: the id assigned then must not collide with the one that was supplied.
    struct Case {
      long long id;
      std::size_t size;
    } cases[] = {{0, 0}, {-3, 1}, {42, 5 * 1024 * 1024}, {0, 1000}};
    std::vector<long long> ids;
    for (const Case& c : cases) {
      // The name carries the size, for example f1000, and the sizes all differ. The loop that
      // reads back can thus tell which attachment it holds without relying on the order of the
      // list.
      Attachment attachment = with_data("f" + std::to_string(c.size), bytes(c.size));
      attachment.set_id_(c.id);
      // add_attachment writes the id it used back into the object passed to it, which is why the
      // object is not const and why the checks below ask the attachment and not the table.
      cursor.add_attachment(attachment);
      if (c.id > 0)
        EXPECT_EQ(c.id, attachment.get_id());
      else
        EXPECT_GT(attachment.get_id(), 0);
      ids.push_back(attachment.get_id());
    }
    EXPECT_EQ(42, ids[2]);
    // A set drops duplicates, so four elements mean four distinct ids.
    EXPECT_EQ(4u, std::set<long long>(ids.begin(), ids.end()).size());
    // The second row has the same table and no attachments, so the list must be limited to the
    // cursor's row.
    EXPECT_TRUE(row(table, 2).get_attachments().empty());
    // The cursor is a temporary and is gone before the loop starts. The attachments must be able
    // to fetch their bytes without it.
    const std::vector<Attachment> read = row(table, 1).get_attachments();
    ASSERT_EQ(4u, read.size()) << name;
    for (const Attachment& attachment : read) {
      const std::size_t size = static_cast<std::size_t>(attachment.get_size());
      EXPECT_EQ("f" + std::to_string(size), attachment.get_name());
      EXPECT_EQ("image/jpeg", attachment.get_type());
      EXPECT_EQ(1, attachment.get_parent_id());
      EXPECT_EQ(bytes(size), attachment.get_data()) << name << " " << size;
      // Empty bytes are stored as NULL.
      EXPECT_EQ(size != 0, attachment.has_data());
      // A table keyed by object id stores no GUIDs for its attachments, so both ids are nil there;
      // with a GlobalID both have to be filled.
      EXPECT_EQ(plain, attachment.get_global_id().is_nil());
      EXPECT_EQ(plain, attachment.get_parent_global_id().is_nil());
    }
    if (!plain) {
      // All four attachments carry the same parent key, so distinct reduces them to one value,
      // which must be the GlobalID of row 1.
      EXPECT_EQ(value("select GlobalID from Wells where OBJECTID = 1"),
                value("select distinct REL_GLOBALID from Wells__ATTACH"));
    }
  }
}

// The list reads the four descriptive columns; the bytes are read by the
// statement of get_data, once per call.
TEST_F(Attachments, bytes_are_read_only_when_asked_for)
{
  std::shared_ptr<Table> table = make_table("Wells", false);
  Attachment photo = with_data("photo", bytes(100000));
  row(table, 1).add_attachment(photo);
  std::vector<std::string> statements;
  // SQLite passes the statement's text as the last argument for this kind of event. The text is
  // copied into a string because the pointer need not outlive the callback. The lambda captures
  // nothing, so it converts to the C function pointer, and the vector travels as the context.
  const auto trace = [](unsigned, void* context, void*, void* sql) {
    static_cast<std::vector<std::string>*>(context)->push_back(static_cast<const char*>(sql));
    return 0;
  };
  // The trace starts after the attachment is stored, so the statements that write the bytes are
  // not among those counted.
  ASSERT_EQ(SQLITE_OK, sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, trace, &statements));
  // DATA in the select list, before the first " from " (DATA_SIZE is
  // another column; a test of DATA against NULL reads no bytes).
  const auto selects_bytes = [](const std::string& sql) {
    // Without a " from " the position is npos, and the whole statement is searched.
    const std::size_t from = sql.find(" from ");
    for (std::size_t at = sql.find("DATA"); at != std::string::npos && at < from;
         at = sql.find("DATA", at + 1)) {
      // DATA counts only as a whole word. In "select DATA_SIZE from t" the character after the
      // match is an underscore, so the search goes on; in "select DATA from t" blanks stand on
      // both sides and the statement counts. A position past the end is not part of a word.
      const auto word = [&](std::size_t i) {
        return i < sql.size() &&
               (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_');
      };
      if ((at == 0 || !word(at - 1)) && !word(at + 4))
        return true;
    }
    return false;
  };
  // The count covers everything traced so far and is never reset, so the expected numbers below
  // are running totals: 0 after the list, still 0 after the size and has_data, 2 after two reads.
  const auto blob_reads = [&]() {
    int n = 0;
    for (const std::string& sql : statements)
      if (sql.compare(0, 7, "select ") == 0 && selects_bytes(sql) &&
          sql.find("Wells__ATTACH") != std::string::npos)
        ++n;
    return n;
  };
  Cursor cursor = row(table, 1);
  const std::vector<Attachment> read = cursor.get_attachments();
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(0, blob_reads());
  EXPECT_EQ(100000, read[0].get_size());
  EXPECT_TRUE(read[0].has_data());
  EXPECT_EQ(0, blob_reads());
  EXPECT_EQ(bytes(100000), read[0].get_data());
  // The second call must run its statement again. An attachment keeps no copy of bytes it has
  // read, so callers who need them twice should hold on to the result.
  EXPECT_EQ(bytes(100000), read[0].get_data());
  EXPECT_EQ(2, blob_reads());
  // The callback writes into a vector local to this test, so the trace has to be off before
  // TearDown runs further statements on the connection.
  sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
}

TEST_F(Attachments, placeholders_store_no_bytes_and_a_renamed_attachment_keeps_its_own)
{
  std::shared_ptr<Table> table = make_table("Wells", false);
  // The size of 77 is what the caller claims. It is stored as given although no bytes come with
  // it, so DATA_SIZE alone does not tell whether there is anything to read.
  Attachment placeholder = Attachment::create_placeholder(0, "remote.pdf", "application/pdf", 77);
  Attachment photo = with_data("photo.jpg", bytes(5000));
  {
    Cursor cursor = row(table, 1);
    cursor.add_attachment(placeholder);
    cursor.add_attachment(photo);
  }
  // The last part of each row is 1 where DATA is NULL, so the placeholder is told apart from an
  // attachment with bytes by the column itself and not by its size.
  EXPECT_EQ((std::vector<std::string>{"remote.pdf|77|1", "photo.jpg|5000|0"}),
            rows("select ATT_NAME || '|' || DATA_SIZE || '|' || (DATA is null) from "
                 "Wells__ATTACH order by ATTACHMENTID"));
  std::vector<Attachment> read = row(table, 1).get_attachments();
  ASSERT_EQ(2u, read.size());
  // Reading the data of a placeholder is not an error: it gives an empty vector, and has_data is
  // what tells the caller beforehand.
  EXPECT_FALSE(read[0].has_data());
  EXPECT_TRUE(read[0].get_data().empty());

  // This attachment comes from the list and its bytes were not asked for. The update must
  // therefore treat absent data as unchanged; writing it out would empty the stored 5000 bytes.
  read[1].set_name("renamed.jpg");
  row(table, 1).update_attachment(read[1]);
  const std::vector<Attachment> again = row(table, 1).get_attachments();
  EXPECT_EQ("renamed.jpg", again[1].get_name());
  EXPECT_EQ(5000, again[1].get_size());
  EXPECT_EQ(bytes(5000), again[1].get_data());
  // New bytes replace the old and the size follows.
  Attachment replaced = again[1];
  // set_data marks the bytes as given, so this time the update writes them. The stored size and
  // the real length must both become 3.
  replaced.set_data(bytes(3));
  row(table, 1).update_attachment(replaced);
  EXPECT_EQ("3|3", value("select DATA_SIZE || '|' || length(DATA) from Wells__ATTACH where "
                         "ATT_NAME = 'renamed.jpg'"));
}

TEST_F(Attachments, deleting_the_last_attachment_records_that_the_row_has_none)
{
  std::shared_ptr<Table> table = make_table("Notes", true);
  Attachment first = with_data("a", bytes(10));
  Attachment second = with_data("b", bytes(10));
  Cursor cursor = row(table, 1);
  // False here means that nothing is known yet, not that the row has attachments. The answer turns
  // true only once the absence has been recorded.
  EXPECT_FALSE(cursor.has_no_attachments());
  cursor.add_attachment(first);
  cursor.add_attachment(second);
  cursor.delete_attachment(first);
  EXPECT_FALSE(cursor.has_no_attachments());
  // Only the removal of the last one makes the record; with the second attachment still stored,
  // the deletion before this left the answer at false.
  cursor.delete_attachment(second);
  EXPECT_TRUE(cursor.has_no_attachments());
  // The record is kept outside the attachment table, which is really empty, so counting rows there
  // stays correct.
  EXPECT_EQ("0", value("select count(*) from Notes__ATTACH"));
  Attachment third = with_data("c", bytes(1));
  // A new attachment has to take the record back, otherwise the row would claim to have none while
  // holding one.
  cursor.add_attachment(third);
  EXPECT_FALSE(cursor.has_no_attachments());
  Cursor other = row(table, 2);
  // The record can also be made directly, for a row that never had an attachment.
  other.mark_no_attachments();
  EXPECT_TRUE(other.has_no_attachments());
}

TEST_F(Attachments, a_cursor_of_a_table_without_attachments_does_nothing)
{
  Table_definition definition = catalog_test::table("Plain", true);
  std::shared_ptr<Table> table =
      Table_schema::create(db_, definition, Create_option::fail_existing);
  table->insert({{"NAME", "p"}});
  const std::string before = value("select count(*) from sqlite_master");
  Cursor cursor = row(table, 1);
  Attachment attachment = with_data("a", bytes(3));
  // A positive id gives update and delete something to look for, and shows further down that
  // add_attachment did not assign another.
  attachment.set_id_(5);
  cursor.add_attachment(attachment);
  cursor.update_attachment(attachment);
  cursor.delete_attachment(attachment);
  cursor.mark_no_attachments();
  EXPECT_TRUE(cursor.get_attachments().empty());
  // Here the answer is true without any record, unlike the fresh row of a table with attachments,
  // because the table cannot hold any.
  EXPECT_TRUE(cursor.has_no_attachments());
  EXPECT_EQ(5, attachment.get_id());
  // None of the calls may create a companion table, view or index on the way, so the number of
  // schema entries stays the same.
  EXPECT_EQ(before, value("select count(*) from sqlite_master"));
}

TEST_F(Attachments, more_bytes_than_the_size_column_holds_are_refused)
{
  // DATA_SIZE is an int32, so 2^31 - 1 = 2147483647 is the last size that fits, and one more must
  // throw instead of wrapping to a negative number. The function is called directly, which spares
  // the test a buffer of two gigabytes.
  EXPECT_EQ(2147483647, attachment_size_(2147483647u));
  EXPECT_THROW(attachment_size_(2147483648u), Invalid_argument_exception);
  EXPECT_THROW(attachment_size_(static_cast<std::size_t>(-1)), Invalid_argument_exception);
}

// Ann may change her own rows only. An attachment is judged by the row it
// is stored with: naming a row of her own reaches no one else's.
TEST_F(Attachments, ownership_is_checked_against_the_row_an_attachment_is_stored_with)
{
  db_->set_user("ann");
  Table_definition definition = catalog_test::table("Wells");
  definition.enable_attachments();
  definition.enable_editor_tracking("Creator", "", "", "");
  std::shared_ptr<Table> table =
      Table_schema::create(db_, definition, Create_option::fail_existing);
  const long long own = table->insert({{"NAME", "own"}});
  // The row names its Creator itself and so belongs to bob although ann is the current user. The
  // row before it names nobody and becomes ann's.
  const long long bobs = table->insert({{"NAME", "bob's"}, {"Creator", "bob"}}, true);
  Attachment mine = with_data("mine", bytes(4));
  Attachment his = with_data("his", bytes(4));
  // Both attachments are stored while no access rule exists yet, so ann can add one to bob's row
  // here. The same call is refused further down.
  row(table, own).add_attachment(mine);
  row(table, bobs).add_attachment(his);
  db_->execute_sql_("create table GDB_ServiceItems (DatasetName text, ItemId integer, "
                    "ItemType integer, ItemInfo text);"
                    "insert into GDB_ServiceItems values ('Wells', 1, 1, "
                    "'{\"ownershipBasedAccessControlForFeatures\": {\"allowOthersToUpdate\": "
                    "false, \"allowOthersToDelete\": false}}')");
  // The rule was written by plain SQL after the table was created. The table is closed and opened
  // again so that the operations below run on one opened with the rule in place.
  Table_schema::close(table);
  table = Table_schema::open(db_, "Wells");
  // The snapshot holds id, name and bytes of every attachment, the bytes as hex so that they
  // compare as text. A refused operation that changed any of them would show.
  const auto snapshot = [this]() {
    return rows("select ATTACHMENTID || '|' || ATT_NAME || '|' || hex(DATA) from Wells__ATTACH "
                "order by 1");
  };
  const std::vector<std::string> before = snapshot();

  // His attachment, as the application knows it: no parent id.
  Attachment renamed = Attachment::create_placeholder(his.get_id(), "taken", "text/plain", 0);
  Attachment extra = with_data("extra", bytes(2));
  // The first and last go through bob's row and are refused for that row. The two in the middle
  // stand on ann's own row and merely name bob's attachment by id, so a check of the cursor's row
  // alone would let them pass.
  const std::vector<std::function<void()>> refused = {
      [&]() { row(table, bobs).add_attachment(extra); },
      [&]() { row(table, own).update_attachment(renamed); },
      [&]() { row(table, own).delete_attachment(his); },
      [&]() { row(table, bobs).delete_attachment(his); },
  };
  int n = 0;
  for (const auto& operation : refused) {
    ++n;
    try {
      operation();
      ADD_FAILURE() << "operation " << n << " was accepted";
    } catch (const Access_control_denied& e) {
      // Adding, updating and deleting all report the same code and the same text about updates,
      // even though the rule has a separate entry for deletion.
      EXPECT_EQ(3075, e.code());
      EXPECT_EQ("Feature is owned by a different user and allow others to update is false.",
                std::string(e.message()));
    }
    EXPECT_EQ(before, snapshot()) << "operation " << n;
  }
  // The counterpart to the refusals: with the same rule in force ann can still rename and delete
  // what hangs on her own row, and only bob's attachment is left.
  Attachment mine_renamed = Attachment::create_placeholder(mine.get_id(), "kept", "text/plain", 4);
  mine_renamed.set_data(bytes(4));
  row(table, own).update_attachment(mine_renamed);
  row(table, own).delete_attachment(mine_renamed);
  EXPECT_EQ((std::vector<std::string>{"his"}), rows("select ATT_NAME from Wells__ATTACH"));
}

// Composite classes made by the schema, a cycle among them, and attachments
// on both tables: deleting a row takes what hangs on it, each row once.
TEST_F(Attachments, a_deleted_row_takes_its_attachments_and_composite_children_along)
{
  std::shared_ptr<Table> parents = make_table("Parents", false, 3);
  std::shared_ptr<Table> children = make_table("Kids", true, 3);
  // OwnerID is added after the tables exist, by describing, changing and updating the definition.
  // It has to accept NULL, since the rows already there have no owner.
  for (const char* table : {"Parents", "Kids"}) {
    Table_definition changed = Table_schema::describe(db_, table);
    changed.add_field(Field_definition("OwnerID", Value_type::int64, Field_definition::nullable, 0),
                      Create_option::fail_existing);
    Table_schema::update(db_, changed);
  }
  for (const auto& ends : {std::make_pair("Parents", "Kids"), std::make_pair("Kids", "Parents")}) {
    Relationship_class_definition composite;
    composite.set_name(std::string(ends.first) + "To" + ends.second);
    composite.set_origin_table(ends.first);
    composite.set_destination_table(ends.second);
    composite.set_origin_primary_key("OBJECTID");
    composite.set_origin_foreign_key("OwnerID");
    composite.set_composite(true);
    // Origin row 1 is linked to destination row 2, which puts 1 into that row's OwnerID. After
    // both passes kid 2 and parent 2 each have OwnerID 1, but the number means a parent in one
    // table and a kid in the other.
    Relationship_class_schema::create(db_, composite, Create_option::fail_existing)
        ->create_relationship(1, 2);
  }
  // Parent 1 owns kid 2; kid 1 owns parent 2; kid 2 owns parent 1, so the
  // cascade comes back to parent 1, where the visited set ends it.
  Relationship_class_schema::open(db_, "KidsToParents")->create_relationship(2, 1);
  // Every row gets one attachment named after its table and id, p1 to p3 and k1 to k3, so the
  // names left at the end tell which rows lost theirs.
  for (long long id : {1LL, 2LL, 3LL}) {
    Attachment a = with_data("p" + std::to_string(id), bytes(1));
    row(parents, id).add_attachment(a);
    Attachment b = with_data("k" + std::to_string(id), bytes(1));
    row(children, id).add_attachment(b);
  }
  // Parent 1 takes kid 2 along, and kid 2 leads back to parent 1. Parent 2 stays because its owner
  // is kid 1, which is not deleted; a cascade that mixed up ids of the two tables would remove it.
  // The third rows have no links and must stay too.
  parents->delete_rows({1});
  EXPECT_EQ((std::vector<std::string>{"2", "3"}), rows("select OBJECTID from Parents order by 1"));
  EXPECT_EQ((std::vector<std::string>{"1", "3"}), rows("select OBJECTID from Kids order by 1"));
  EXPECT_EQ((std::vector<std::string>{"p2", "p3"}),
            rows("select ATT_NAME from Parents__ATTACH order by 1"));
  EXPECT_EQ((std::vector<std::string>{"k1", "k3"}),
            rows("select ATT_NAME from Kids__ATTACH order by 1"));
}

// The manager's own switches: the attachment table's change tracking, the
// removal of unedited rows (nothing for an untracked table), and dropping
// the companions.
TEST_F(Attachments, the_manager_switches_tracking_and_drops_its_companions)
{
  std::shared_ptr<Table> table = make_table("Wells", false);
  Attachment photo = with_data("photo", bytes(10));
  row(table, 1).add_attachment(photo);
  Attachment_manager& manager = *table->get_attachment_manager_();
  // The table is not tracked yet, so there is no record of edits to judge by, and the attachment
  // has to survive.
  manager.delete_non_edited_rows();
  EXPECT_EQ("1", value("select count(*) from Wells__ATTACH"));
  // Tracking can be switched on with attachments already stored: the view Wells__ATTACH_evw
  // appears and shows the existing one.
  manager.set_change_tracked(true);
  EXPECT_EQ("1", value("select count(*) from sqlite_master where name = 'Wells__ATTACH_evw'"));
  EXPECT_EQ((std::vector<std::string>{"photo"}), rows("select ATT_NAME from Wells__ATTACH_evw"));
  manager.disable_attachments();
  // An underscore is a wildcard in LIKE, so it is escaped to match only itself. The pattern covers
  // the attachment table and whatever is named after it, the view included.
  EXPECT_EQ("0", value("select count(*) from sqlite_master where name like 'Wells\\_\\_ATTACH%' "
                       "escape '\\'"));
  EXPECT_FALSE(Relationship_class_schema::exists(db_, "Wells__ATTACHREL"));
  // The manager object outlives its companions. Afterwards it has to answer as for a table without
  // attachments and not query a table that is gone.
  EXPECT_TRUE(manager.get_attachments(1).empty());
  EXPECT_EQ("", manager.get_attachment_table_name());
}

} // namespace
