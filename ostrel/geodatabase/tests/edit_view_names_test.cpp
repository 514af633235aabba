// Edit views of tracked tables with long names. A name of up to 124 bytes
// keeps its view name (the name and "_evw"); a longer one takes the name
// cut at its 124th byte while that cut is free and falls between
// characters, else the cut numbered, so that no two tables share a view
// and no view name is broken UTF-8. Each view is found again by its text
// after the file is opened again, and a file an older release wrote with a
// view name cut inside a character keeps working.
#include "catalog_fixture.h"

#include "geodatabase/attachment.h"
#include "geodatabase/attachment_manager.h"
#include "geodatabase/binding.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;
using Strings = std::vector<std::string>;

namespace {

// U+5730 count times: three bytes each.
std::string wide(int count)
{
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "\xE5\x9C\xB0";
  return text;
}

bool is_utf8(const std::string& text)
{
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead & 0xC0) == 0x80 || i + length > text.size())
      return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    i += length;
  }
  return true;
}

class Edit_view_names : public catalog_test::Catalog_test {
protected:
  void TearDown() override
  {
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }
  std::shared_ptr<Table> tracked(const std::string& name, bool attachments = false)
  {
    Table_definition definition = catalog_test::table(name);
    definition.set_change_tracked(true);
    if (attachments)
      definition.enable_attachments();
    return Table_schema::create(db_, definition, Create_option::fail_existing);
  }
  void reopen()
  {
    db_.reset();
    db_ = open_database(path("catalog.geodatabase"));
    ASSERT_TRUE(db_);
  }
  // The NAME of every current row, in object id order.
  static Strings names(Table& table)
  {
    Strings found;
    Cursor rows = table.query(Query_filter());
    while (rows.next())
      found.push_back(rows["NAME"]);
    return found;
  }
  // The cursor standing on the row, which adds and lists its attachments.
  static Cursor row(Table& table, long long id)
  {
    Query_filter filter;
    filter.set_where_clause("OBJECTID = " + std::to_string(id));
    Cursor cursor = table.query(filter);
    EXPECT_TRUE(cursor.next());
    return cursor;
  }
  static Attachment attachment(const std::string& name, std::vector<unsigned char> data)
  {
    Attachment made = Attachment::create_placeholder(0, name, "image/jpeg", 0);
    made.set_data(std::move(data));
    return made;
  }
  // Whether the stored view's text reads the table, as the edit view
  // writes it.
  bool view_reads(const std::string& view, const std::string& table) const
  {
    const std::string sql =
        value("select sql from sqlite_master where type = 'view' and name = '" + view + "'");
    const std::string tail =
        " from \"" + table + "\" where gdb_to_date = julianday('9999-12-31 23:59:59')";
    return sql.size() > tail.size() &&
           sql.compare(sql.size() - tail.size(), tail.size(), tail) == 0;
  }
  Strings tracked_tables()
  {
    Strings tables;
    for (const std::string& table : get_change_tracked_tables(db_.get()))
      tables.push_back(unquote_name(table));
    std::sort(tables.begin(), tables.end());
    return tables;
  }
};

// Each name's view: the name that fits kept, the cut kept where it is
// whole and free, numbered where the cut falls inside a character or
// ends in underscores.
TEST_F(Edit_view_names, each_view_name_is_valid_and_found_again_after_reopening)
{
  const struct {
    std::string table;
    std::string view;
  } cases[] = {
      {"Roads", "Roads_evw"},
      {wide(41) + "a", wide(41) + "a_evw"},
      {std::string(126, 'q'), std::string(124, 'q') + "_evw"},
      {"ab" + wide(41), "ab" + wide(40) + "_2_evw"},
      // Cut after underscores, which with the suffix's would make a
      // placeholder's mark: numbered without them.
      {std::string(120, 's') + "____ab", std::string(120, 's') + "_2_evw"},
      {std::string(120, 'v') + "____w", std::string(120, 'v') + "_2_evw"},
      {std::string(120, 'x') + "____yyyy", std::string(120, 'x') + "_2_evw"},
      {wide(40) + "____" + wide(1), wide(40) + "_2_evw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table.size());
    std::shared_ptr<Table> table = tracked(c.table);
    table->insert({{"NAME", "first"}});
    const std::string view = get_table_view(db_, c.table);
    EXPECT_EQ(c.view, view);
    EXPECT_TRUE(is_utf8(view));
    EXPECT_TRUE(is_valid_name(view));
    EXPECT_LE(view.size(), 128u);
    EXPECT_TRUE(view_reads(view, c.table));
    EXPECT_EQ(names(*table), Strings{"first"});
  }
  reopen();
  Strings expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table.size());
    expected.push_back(c.table);
    EXPECT_EQ(c.view, get_table_view(db_, c.table));
    std::shared_ptr<Table> table = db_->open<Table>(c.table);
    ASSERT_TRUE(table->describe().get_change_tracked());
    const long long id = table->insert({{"NAME", "second"}});
    table->update(1, {{"NAME", "changed"}});
    EXPECT_EQ(names(*table), (Strings{"changed", "second"}));
    table->delete_rows({id});
    EXPECT_EQ(names(*table), Strings{"changed"});
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tracked_tables(), expected);
}

// The attachment table's name is the table's and "__ATTACH": with 124
// bytes or more the two cut to the same view name, and the attachment
// table's view took the table's place, so that the table's own writes
// failed.
TEST_F(Edit_view_names, a_long_named_table_keeps_its_own_view_beside_its_attachment_table)
{
  const std::string name = wide(41) + "a";
  std::shared_ptr<Table> table = tracked(name, true);
  const long long id = table->insert({{"NAME", "well"}});
  Attachment photo = attachment("photo", {1, 2, 3});
  row(*table, id).add_attachment(photo);
  const std::string attachments = attach_table_name(name);
  EXPECT_EQ(name + "_evw", get_table_view(db_, name));
  EXPECT_EQ(wide(40) + "_2_evw", get_table_view(db_, attachments));
  EXPECT_TRUE(view_reads(name + "_evw", name));
  EXPECT_TRUE(view_reads(wide(40) + "_2_evw", attachments));

  reopen();
  table = db_->open<Table>(name);
  EXPECT_EQ(names(*table), Strings{"well"});
  const long long next = table->insert({{"NAME", "spring"}});
  Attachment sketch = attachment("sketch", {4, 5});
  row(*table, next).add_attachment(sketch);
  EXPECT_EQ(names(*table), (Strings{"well", "spring"}));
  const std::vector<Attachment> kept = row(*table, id).get_attachments();
  ASSERT_EQ(1u, kept.size());
  EXPECT_EQ("photo", kept[0].get_name());
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), kept[0].get_data());
  ASSERT_EQ(1u, row(*table, next).get_attachments().size());
  EXPECT_EQ(tracked_tables(), (Strings{name, attachments}));
}

// Two names alike in their first 124 bytes cut to one view name, and the
// second table's view replaced the first's: the first table's writes then
// went into the second. Dropping one table leaves the other's view.
TEST_F(Edit_view_names, names_alike_in_their_first_124_bytes_get_a_view_each)
{
  const std::string first = std::string(124, 'p') + "a1";
  const std::string second = std::string(124, 'p') + "a2";
  tracked(first)->insert({{"NAME", "one"}});
  tracked(second)->insert({{"NAME", "two"}});
  EXPECT_EQ(std::string(124, 'p') + "_evw", get_table_view(db_, first));
  EXPECT_EQ(std::string(122, 'p') + "_2_evw", get_table_view(db_, second));

  reopen();
  db_->open<Table>(first)->insert({{"NAME", "uno"}});
  db_->open<Table>(second)->insert({{"NAME", "dos"}});
  EXPECT_EQ(names(*db_->open<Table>(first)), (Strings{"one", "uno"}));
  EXPECT_EQ(names(*db_->open<Table>(second)), (Strings{"two", "dos"}));
  EXPECT_EQ(tracked_tables(), (Strings{first, second}));

  db_->delete_item<Table>(second);
  EXPECT_EQ(std::string(124, 'p') + "_evw", get_table_view(db_, first));
  db_->open<Table>(first)->insert({{"NAME", "une"}});
  EXPECT_EQ(names(*db_->open<Table>(first)), (Strings{"one", "uno", "une"}));
}

// An older release gave both the cut view name, and the second table's
// view took the first's place: the first table kept its version columns
// without a view, and every query of it failed. It reads as untracked, as
// it stands, and an update tracking it again gives it a view of its own;
// the second keeps its view and its writes throughout.
TEST_F(Edit_view_names, a_table_whose_view_an_older_release_gave_away_reads_as_untracked)
{
  const std::string cut = std::string(124, 'p');
  const std::string first = cut + "a1";
  const std::string second = cut + "a2";
  tracked(first)->insert({{"NAME", "one"}});
  tracked(second)->insert({{"NAME", "two"}});
  const Table_definition taker = db_->describe<Table>(second);
  drop_table_view(db_, first);
  drop_table_view(db_, second);
  for (const std::string& sql : {table_view_sql(taker), insert_trigger_sql(taker),
                                 update_trigger_sql(taker), delete_trigger_sql(taker)})
    db_->execute_sql_(sql);
  ASSERT_TRUE(view_reads(cut + "_evw", second));

  reopen();
  EXPECT_EQ(tracked_tables(), Strings{second});
  EXPECT_FALSE(db_->describe<Table>(first).get_change_tracked());
  std::shared_ptr<Table> table = db_->open<Table>(first);
  EXPECT_EQ(names(*table), Strings{"one"});
  EXPECT_EQ(cut + "_evw", get_table_view(db_, second));
  db_->open<Table>(second)->insert({{"NAME", "dos"}});
  EXPECT_EQ(names(*db_->open<Table>(second)), (Strings{"two", "dos"}));
  EXPECT_EQ(names(*table), Strings{"one"});

  // Tracked again by an update, it gets a view of its own to write through.
  Table_definition again = table->describe();
  again.set_change_tracked(true);
  Table_schema::update(db_, again);
  EXPECT_EQ(std::string(122, 'p') + "_2_evw", get_table_view(db_, first));
  table->insert({{"NAME", "uno"}});
  table->update(1, {{"NAME", "une"}});
  EXPECT_EQ(names(*table), (Strings{"une", "uno"}));
  EXPECT_EQ(names(*db_->open<Table>(second)), (Strings{"two", "dos"}));
  EXPECT_EQ(tracked_tables(), (Strings{first, second}));
}

// The same gift of a view whose name is a 124-byte table's own: that table
// reads as untracked, yet the tracked list, which found the view by its
// name, named it too, and a replica made on the file took it in beside
// the table the view reads.
TEST_F(Edit_view_names, a_table_whose_own_view_name_an_older_release_gave_away_is_not_listed)
{
  const std::string cut = std::string(124, 'k');
  const std::string longer = cut + "zz";
  tracked(cut)->insert({{"NAME", "short"}});
  tracked(longer)->insert({{"NAME", "long"}});
  const Table_definition taker = db_->describe<Table>(longer);
  drop_table_view(db_, cut);
  drop_table_view(db_, longer);
  for (const std::string& sql : {table_view_sql(taker), insert_trigger_sql(taker),
                                 update_trigger_sql(taker), delete_trigger_sql(taker)})
    db_->execute_sql_(sql);
  ASSERT_TRUE(view_reads(cut + "_evw", longer));

  reopen();
  EXPECT_FALSE(db_->describe<Table>(cut).get_change_tracked());
  EXPECT_EQ(tracked_tables(), Strings{longer});
  EXPECT_EQ(names(*db_->open<Table>(cut)), Strings{"short"});
  db_->open<Table>(longer)->insert({{"NAME", "longer"}});
  EXPECT_EQ(names(*db_->open<Table>(longer)), (Strings{"long", "longer"}));
  EXPECT_EQ(names(*db_->open<Table>(cut)), Strings{"short"});
  db_->create_local_replica("service", Sync_model::per_layer);
  Sync_replica_definition replica;
  ASSERT_TRUE(db_->get_catalog_dataset_().get_replica_definition(replica));
  Strings datasets;
  for (const Sync_dataset_definition& dataset : replica.sync_datasets)
    datasets.push_back(unquote_name(dataset.get_name()));
  EXPECT_EQ(datasets, Strings{longer});
}

// A long name's cut is the own view name of a table named as the cut: a
// long table's view that took it first moves to a numbered name once that
// table is tracked, and both keep their rows and writes.
TEST_F(Edit_view_names, the_table_named_as_a_cut_takes_its_view_name_from_the_long_one)
{
  const std::string cut = std::string(124, 'r');
  const std::string long_name = cut + "xy";
  tracked(long_name)->insert({{"NAME", "long"}});
  EXPECT_EQ(cut + "_evw", get_table_view(db_, long_name));
  tracked(cut)->insert({{"NAME", "short"}});
  EXPECT_EQ(cut + "_evw", get_table_view(db_, cut));
  EXPECT_EQ(std::string(122, 'r') + "_2_evw", get_table_view(db_, long_name));

  reopen();
  db_->open<Table>(long_name)->insert({{"NAME", "longer"}});
  db_->open<Table>(cut)->insert({{"NAME", "shorter"}});
  EXPECT_EQ(names(*db_->open<Table>(long_name)), (Strings{"long", "longer"}));
  EXPECT_EQ(names(*db_->open<Table>(cut)), (Strings{"short", "shorter"}));
  EXPECT_EQ(tracked_tables(), (Strings{cut, long_name}));

  // A view of the name left by a table that is gone makes way, as before.
  db_->execute_sql_("create view Wells_evw as select NAME from \"Gone\" where gdb_to_date = "
                    "julianday('9999-12-31 23:59:59')");
  tracked("Wells")->insert({{"NAME", "well"}});
  EXPECT_TRUE(view_reads("Wells_evw", "Wells"));
  EXPECT_EQ(names(*db_->open<Table>("Wells")), Strings{"well"});
}

// The views are read once for a schema version and kept with the
// connection: a view another connection renames, one dropped inside a
// transaction and the rollback that brings it back are each seen at the
// next look-up. A change rolled back gives its version again to the next
// change, so what a transaction saw is never kept: here the version the
// dropped view's look-up saw comes back with another table added, before
// any look-up after the rollback.
TEST_F(Edit_view_names, a_table_s_view_is_found_again_after_every_change_of_the_schema)
{
  const std::string name = std::string(126, 'g');
  const std::string view = std::string(124, 'g') + "_evw";
  tracked(name)->insert({{"NAME", "kept"}});
  reopen();
  ASSERT_EQ(view, get_table_view(db_, name));
  const auto schema_version = [this] { return value("pragma schema_version"); };

  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path("catalog.geodatabase").c_str(), &other));
  const std::string text =
      value("select sql from sqlite_master where type = 'view' and name = '" + view + "'");
  const std::string renamed = std::string(122, 'g') + "_7_evw";
  std::string rename = text;
  rename.replace(rename.find(view), view.size(), renamed);
  rename = "drop view \"" + view + "\"; " + rename;
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, rename.c_str(), nullptr, nullptr, nullptr)) << rename;
  sqlite3_close(other);
  EXPECT_EQ(renamed, find_table_view(*db_, name));
  EXPECT_TRUE(db_->describe<Table>(name).get_change_tracked());

  const std::string before = schema_version();
  {
    std::unique_ptr<Transaction> dropping = db_->create_transaction();
    dropping->start();
    db_->execute_sql_("drop view \"" + renamed + "\"");
    EXPECT_EQ("", find_table_view(*db_, name));
    EXPECT_EQ(Strings{}, tracked_tables());
    dropping->abort();
  }
  ASSERT_EQ(before, schema_version());
  {
    std::unique_ptr<Transaction> adding = db_->create_transaction();
    adding->start();
    db_->execute_sql_("create table other (a)");
    adding->commit();
  }
  ASSERT_EQ(std::to_string(std::stoll(before) + 1), schema_version());
  EXPECT_EQ(renamed, find_table_view(*db_, name));
  EXPECT_EQ(tracked_tables(), Strings{name});
}

// The tracked list matches each long table's view by the end of its text,
// whose length follows the name's: names of several lengths, one with a
// doubled quote and one wide, a view made upper case by another writer,
// and a long table no longer tracked, each listed or left out alone.
TEST_F(Edit_view_names, the_tracked_list_finds_long_tables_of_every_length_once)
{
  const Strings names = {std::string(125, 'm'), std::string(128, 'n'),
                         std::string(124, 'o') + "\"q\"", "ab" + wide(42),
                         std::string(124, 'm') + "z"};
  for (const std::string& name : names)
    tracked(held_name(name))->insert({{"NAME", "row"}});
  tracked("Roads");
  const std::string gone = std::string(126, 'g');
  tracked(gone);
  drop_table_view(db_, gone);
  const std::string shouted = get_table_view(db_, names[1]);
  const std::string text =
      value("select sql from sqlite_master where type = 'view' and name = '" + shouted + "'");
  db_->execute_sql_("drop view \"" + shouted + "\"");
  const std::string tail = " from \"" + names[1] + "\" where gdb_to_date = julianday";
  const std::size_t at = text.rfind(tail);
  ASSERT_NE(std::string::npos, at);
  db_->execute_sql_(text.substr(0, at) + " FROM \"" + std::string(128, 'N') +
                    "\" WHERE GDB_TO_DATE = JULIANDAY" + text.substr(at + tail.size()));

  Strings expected = names;
  expected.push_back("Roads");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tracked_tables(), expected);
  reopen();
  EXPECT_EQ(tracked_tables(), expected);
}

// A long table's view found by its text in each form it may name the table
// in: single quotes as the view is made for a name handed in them, and
// brackets, backquotes or none as another writer may write them. The
// tracked list read only the double-quoted form, and a numbered view in
// any other was no table's.
TEST_F(Edit_view_names, long_tables_are_listed_and_written_whatever_form_their_views_read_them_in)
{
  const std::string alike = std::string(124, 'p');
  const std::string single_quoted = std::string(125, 'k');
  tracked("'" + single_quoted + "'")->insert({{"NAME", "row"}});
  ASSERT_EQ(std::string(124, 'k') + "_evw", get_table_view(db_, single_quoted));
  ASSERT_NE(std::string::npos,
            value("select sql from sqlite_master where name = '" + std::string(124, 'k') + "_evw'")
                .find(" from '" + single_quoted + "' where "));
  const struct {
    std::string table;
    std::string form;
  } rewritten[] = {
      {std::string(126, 'l'), "[" + std::string(126, 'l') + "]"},
      {std::string(128, 'n'), "`" + std::string(128, 'n') + "`"},
      {"ab" + wide(42), "ab" + wide(42)},
      {alike + "a1", "'" + alike + "a1'"},
      {alike + "a2", alike + "a2"},
      {std::string(124, 'o') + "'q`", "'" + std::string(124, 'o') + "''q`'"},
      {std::string(124, 'o') + "`q'", "`" + std::string(124, 'o') + "``q'`"},
  };
  Strings expected = {single_quoted};
  for (const auto& r : rewritten) {
    SCOPED_TRACE(r.form);
    tracked(held_name(r.table))->insert({{"NAME", "row"}});
    expected.push_back(r.table);
    const std::string view = get_table_view(db_, held_name(r.table));
    const std::string text =
        value("select sql from sqlite_master where type = 'view' and name = '" + view + "'");
    const Strings triggers = rows("select sql from sqlite_master where type = 'trigger' and "
                                  "tbl_name = '" +
                                  view + "'");
    ASSERT_EQ(3u, triggers.size());
    std::string quoted = "\"";
    for (const char c : r.table)
      quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    const std::string from = " from " + quoted + "\" where gdb_to_date";
    const std::size_t at = text.rfind(from);
    ASSERT_NE(std::string::npos, at);
    db_->execute_sql_("drop view \"" + view + "\"");
    db_->execute_sql_(text.substr(0, at) + " from " + r.form + " where gdb_to_date" +
                      text.substr(at + from.size()));
    for (const std::string& trigger : triggers)
      db_->execute_sql_(trigger);
    EXPECT_EQ(view, get_table_view(db_, held_name(r.table)));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tracked_tables(), expected);

  reopen();
  EXPECT_EQ(tracked_tables(), expected);
  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    std::shared_ptr<Table> table = db_->open<Table>(held_name(name));
    ASSERT_TRUE(table->describe().get_change_tracked());
    table->insert({{"NAME", "more"}});
    table->update(1, {{"NAME", "changed"}});
    EXPECT_EQ(names(*table), (Strings{"changed", "more"}));
  }
}

// The view and triggers as an older release stored them for a name whose
// 124th byte falls inside a character: the view name ends in two bytes of
// one. Such a table was listed as untracked; it is read, edited and
// entered in a new local replica.
TEST_F(Edit_view_names, a_file_with_a_view_name_cut_inside_a_character_keeps_working)
{
  const std::string name = "ab" + wide(41);
  tracked(name)->insert({{"NAME", "kept"}});
  const Table_definition definition = db_->describe<Table>(name);
  drop_table_view(db_, name);
  for (const std::string& sql : {table_view_sql(definition), insert_trigger_sql(definition),
                                 update_trigger_sql(definition), delete_trigger_sql(definition)})
    db_->execute_sql_(sql);
  const std::string old_view = name.substr(0, 124) + "_evw";
  ASSERT_FALSE(is_utf8(old_view));
  ASSERT_EQ(Strings{"4"},
            rows("select count(*) from sqlite_master where tbl_name = '" + old_view + "'"));

  reopen();
  EXPECT_EQ(old_view, get_table_view(db_, name));
  std::shared_ptr<Table> table = db_->open<Table>(name);
  EXPECT_EQ(names(*table), Strings{"kept"});
  const long long id = table->insert({{"NAME", "new"}});
  table->update(1, {{"NAME", "edited"}});
  table->delete_rows({id});
  EXPECT_EQ(names(*table), Strings{"edited"});
  EXPECT_EQ(tracked_tables(), Strings{name});
  db_->create_local_replica("service", Sync_model::per_layer);
  Sync_replica_definition replica;
  ASSERT_TRUE(db_->get_catalog_dataset_().get_replica_definition(replica));
  Strings datasets;
  for (const Sync_dataset_definition& dataset : replica.sync_datasets)
    datasets.push_back(unquote_name(dataset.get_name()));
  EXPECT_NE(std::find(datasets.begin(), datasets.end(), name), datasets.end());
}

} // namespace
