// Creating, replacing, describing, deleting and viewing tables in a real
// geodatabase file: what reaches the catalog and the file, the live objects
// handed out, and a failing step (a statement the file refuses) leaving the
// file exactly as it was.
#include "catalog_fixture.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_schema.h"

#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;

namespace {

// Refuses, while alive, the first statements the file is asked to prepare
// for one kind of action on one table (SQLite's authorizer codes); the
// refusal fails that statement as a failing step would.
class Refused_statement {
public:
  // SQLite holds one authorizer per connection, so two of these objects on the same connection
  // must not overlap: the later one replaces the earlier one's callback. The connection is
  // borrowed and has to outlive this object, because the destructor uses it again.
  Refused_statement(sqlite3* db, int action, std::string table)
      : db_(db), action_(action), table_(std::move(table))
  {
    sqlite3_set_authorizer(db_, &Refused_statement::check_, this);
  }
  // The connection keeps the raw address of this object as callback data. Clearing the hook here
  // stops SQLite from calling into a destroyed object, and lets the statements that follow the
  // scope run unrefused.
  ~Refused_statement() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
  // A copy would not be the object registered with SQLite, yet its destructor would still clear
  // the hook and end the refusals early.
  Refused_statement(const Refused_statement&) = delete;
  Refused_statement& operator=(const Refused_statement&) = delete;
  // Tests read this to tell a throw that met the intended refusal from a run that failed before
  // reaching that statement.
  int refusals() const { return refusals_; }

private:
  // Static because SQLite takes a plain C function pointer; self is the pointer handed over at
  // registration. For the two actions used in this file, creating and dropping a table, first
  // carries the table's name.
  static int check_(void* self, int action, const char* first, const char*, const char*,
                    const char*)
  {
    auto* refused = static_cast<Refused_statement*>(self);
    // The null test must come before the comparison, since many authorizer codes pass no first
    // argument. The whole name is compared, without regard to letter case: refusing a drop of
    // "Parcels" also refuses "PARCELS" but lets "Parcels__ATTACH" through.
    if (action != refused->action_ || first == nullptr ||
        strcasecmp(first, refused->table_.c_str()) != 0)
      return SQLITE_OK;
    // Counted before denying, so each refusal shows up in refusals(). SQLITE_DENY makes the whole
    // prepare call fail, whereas SQLITE_IGNORE would let the statement compile with just that
    // action left out, and no step would fail.
    ++refused->refusals_;
    return SQLITE_DENY;
  }

  sqlite3* db_;
  int action_;
  std::string table_;
  int refusals_ = 0;
};

class Table_schema_test : public catalog_test::Catalog_test {
protected:
  // The definition is taken by value because Table_schema::create can change the one it is given,
  // such as by adding an object id field. The copy lets tests pass temporaries; a test that wants
  // to see the additions calls Table_schema::create directly.
  std::shared_ptr<Table> create(Table_definition definition,
                                Create_option option = Create_option::fail_existing)
  {
    return Table_schema::create(db_, definition, option);
  }
  // What ".schema" shows of the file, and the catalog's items and links.
  std::vector<std::string> file_state() const
  {
    // The parts are appended in a fixed order, each sorted by name, so two snapshots can be
    // compared as plain vectors and back() is the last link. Names starting with sqlite_ are
    // SQLite's own bookkeeping and stay out. Table rows are not part of the snapshot; tests that
    // care about data count rows separately.
    std::vector<std::string> state =
        rows("select type, name, sql from sqlite_master where name not like 'sqlite_%' order by "
             "type, name");
    for (const std::string& row : rows("select Name from GDB_Items order by Name"))
      state.push_back("item " + row);
    // Both ends are resolved from UUID to name, so a link reads as "link origin|destination". The
    // root folder has an empty name, which is why a table placed in it appears as "link
    // |main.Owners".
    for (const std::string& row : rows("select o.Name, d.Name from GDB_ItemRelationships r join "
                                       "GDB_Items o on o.UUID = r.OriginID join GDB_Items d on "
                                       "d.UUID = r.DestID order by 1, 2"))
      state.push_back("link " + row);
    return state;
  }
  // Attachments are switched on in the definition before creation, so that creating the base table
  // also makes its attachment table and relationship class.
  Table_definition with_attachments(const std::string& name)
  {
    Table_definition definition = catalog_test::table(name);
    definition.enable_attachments();
    return definition;
  }
};

TEST_F(Table_schema_test, an_existing_table_is_kept_when_equal_and_refused_when_different)
{
  Table_definition parcels = catalog_test::table("Parcels");
  const std::shared_ptr<Table> created =
      Table_schema::create(db_, parcels, Create_option::fail_existing);
  const std::vector<std::string> before = file_state();
  const std::string count = items_count();

  // The equal definition is taken from the live table, so it carries whatever creation settled on.
  // Because created is still held, the next line can demand the very same object and not just an
  // equal one.
  Table_definition same = created->describe();
  EXPECT_EQ(created, Table_schema::create(db_, same, Create_option::open_existing));
  EXPECT_EQ(before, file_state());
  EXPECT_EQ(count, items_count());

  Table_definition different = same;
  // One extra nullable field is enough to make the definitions differ. Opening an existing table
  // does not alter it to match: the call throws code 3054 and the snapshot stays equal.
  different.add_field(Field_definition("AREA", Value_type::float64, Field_definition::nullable, 0),
                      Create_option::fail_existing);
  try {
    Table_schema::create(db_, different, Create_option::open_existing);
    FAIL() << "a different definition was accepted";
  } catch (const Item_already_exists_exception& e) {
    EXPECT_EQ(3054u, e.code());
  }
  EXPECT_EQ(before, file_state());
  // The plain option leaves the refusal to the catalog and the file.
  EXPECT_ANY_THROW(Table_schema::create(db_, same, Create_option::fail_existing));
  EXPECT_EQ(before, file_state());
}

TEST_F(Table_schema_test, a_definition_without_object_id_gains_one_as_its_last_field)
{
  Table_definition owners;
  owners.set_name("Owners");
  owners.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                   Create_option::fail_existing);
  // Called directly so that owners itself is the definition being completed. It goes in with NAME
  // alone and comes out with two fields, NAME and then ObjectID, and the opened table describes
  // the same added field.
  const std::shared_ptr<Table> opened =
      Table_schema::create(db_, owners, Create_option::fail_existing);
  ASSERT_EQ(2u, owners.get_fields_().size());
  EXPECT_EQ("ObjectID", owners.get_fields_().back().get_name());
  EXPECT_EQ(Value_type::OID, owners.get_fields_().back().get_type());
  EXPECT_EQ("ObjectID", opened->describe().get_field_name(Value_type::OID));
  EXPECT_EQ(std::vector<std::string>{"Owners"}, Table_schema::list(db_));
  // In the root folder, as a table.
  EXPECT_EQ("link |main.Owners", file_state().back());
}

TEST_F(Table_schema_test, existence_counts_plain_tables_and_views_in_any_letter_case)
{
  register_table(catalog_test::table("Parcels"));
  // These two are made with bare SQL and bypass the catalog. exists() must still find them, while
  // list() must leave them out.
  db_->execute_sql_("create table Plain(a); create view Big_Parcels as select * from Parcels");
  for (const char* name : {"Parcels", "PARCELS", "plain", "big_parcels", "\"BIG_PARCELS\""})
    EXPECT_TRUE(Table_schema::exists(db_, name)) << name;
  // A near miss on either side must not match: "Parcel" is one character short of the table's name
  // and "Parcels_" one character longer.
  EXPECT_FALSE(Table_schema::exists(db_, "Parcel"));
  EXPECT_FALSE(Table_schema::exists(db_, "Parcels_"));
  // Only registered tables are listed.
  EXPECT_EQ(std::vector<std::string>{"Parcels"}, Table_schema::list(db_));
}

TEST_F(Table_schema_test,
       a_taken_spatial_index_name_or_an_invalid_subtype_is_refused_before_writing)
{
  Table_definition parcels = catalog_test::table("Parcels");
  // The index is given no name of its own, so get_spatial_index_name() has to supply one. The
  // assertion after it matters because that name is pasted into a create table statement, which
  // takes the name before the table is created.
  parcels.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                    Create_option::fail_existing);
  ASSERT_NE("", unquote_name(parcels.get_spatial_index_name()));
  db_->execute_sql_("create table " + parcels.get_spatial_index_name() + "(a)");
  const std::vector<std::string> before = file_state();
  Table_definition copy = parcels;
  try {
    Table_schema::create(db_, copy, Create_option::fail_existing);
    FAIL() << "the index name was taken";
  } catch (const Invalid_spatial_index_name_exception& e) {
    EXPECT_EQ(3055u, e.code());
  }
  EXPECT_EQ(before, file_state());

  // A field that names a domain for a code that is no subtype.
  Table_definition owners = catalog_test::table("Owners", true);
  owners.add_field(Field_definition("Kind", Value_type::int32, Field_definition::nullable, 0),
                   Create_option::fail_existing);
  // Subtype 1 is the sole code defined on Kind, so the domain set below for code 9 refers to a
  // subtype that does not exist.
  owners.enable_subtypes("Kind", 1, "One");
  Field_definition name = owners.get_field("NAME");
  name.set_domain_for_subtype(9, "Names");
  // The field changed above is a local copy; without this call the definition would keep its old
  // NAME field and hold nothing to refuse.
  owners.alter_field(name);
  EXPECT_THROW(Table_schema::create(db_, owners, Create_option::fail_existing),
               Subtype_invalid_exception);
  EXPECT_EQ(before, file_state());
}

TEST_F(Table_schema_test, opening_keeps_one_object_while_held_and_builds_anew_once_closed)
{
  create(catalog_test::table("Parcels"));
  // While first is held, each further open of the same table returns it, whatever the letter case
  // or quoting of the name.
  std::shared_ptr<Table> first = Table_schema::open(db_, "Parcels");
  EXPECT_EQ(first, Table_schema::open(db_, "PARCELS"));
  EXPECT_EQ(first, Table_schema::open(db_, "\"parcels\""));

  // Closing marks the object and detaches it from later opens, but does not destroy it: the holder
  // can still ask for its definition. The next open therefore builds a second object with a
  // definition of its own.
  Table_schema::close(first);
  EXPECT_TRUE(first->is_closed_());
  EXPECT_EQ("Parcels", first->describe().get_name());
  std::shared_ptr<Table> second = Table_schema::open(db_, "Parcels");
  EXPECT_NE(first, second);
  EXPECT_FALSE(second->is_closed_());
  EXPECT_NE(&first->describe(), &second->describe());
  std::shared_ptr<Table> none;
  // Closing an empty pointer is accepted and does nothing the test has to undo.
  Table_schema::close(none);

  // Nobody holds it: the entry goes and the next open reads again.
  first.reset();
  second.reset();
  // The cache does not keep tables alive. Once both pointers are reset, the entry looked up in
  // lower case has expired, and for_each, which hands out live tables, visits nothing.
  Cache<Table>& cache = get_cache<Table, Item_type::table_item_type>(*db_);
  EXPECT_TRUE(cache.get("parcels").expired());
  int entries = 0;
  cache.for_each([&entries](const std::shared_ptr<Table>&) { ++entries; });
  EXPECT_EQ(0, entries);
  EXPECT_THROW(Table_schema::open(db_, "Nowhere"), Item_not_found_exception);
}

TEST_F(Table_schema_test, attachment_tables_and_their_base_tables_describe_each_other)
{
  create(with_attachments("Parcels"));
  EXPECT_TRUE(Table_schema::exists(db_, "Parcels__ATTACH"));
  const Table_definition base = Table_schema::describe(db_, "Parcels");
  EXPECT_TRUE(base.get_attachments_enabled());
  EXPECT_FALSE(base.is_attachment_table_());
  // The link is described from both sides: the base reports attachments as enabled, while the
  // attachment table reports them as disabled and names its base table and the base's key field,
  // GlobalID.
  const Table_definition attachments = Table_schema::describe(db_, "parcels__attach");
  EXPECT_FALSE(attachments.get_attachments_enabled());
  EXPECT_EQ("Parcels", attachments.get_attachment_base_table_());
  EXPECT_EQ("GlobalID", attachments.get_attachment_base_table_key_());
  const std::vector<std::string> fields = [&attachments] {
    std::vector<std::string> names;
    for (const Field_definition& field : attachments.get_fields_())
      names.push_back(field.get_name());
    return names;
  }();
  EXPECT_EQ((std::vector<std::string>{"ATTACHMENTID", "REL_GLOBALID", "CONTENT_TYPE", "ATT_NAME",
                                      "DATA_SIZE", "DATA", "GLOBALID"}),
            fields);
  // The open base table owns a manager that found its companions.
  const std::shared_ptr<Table> opened = Table_schema::open(db_, "Parcels");
  // A fatal assertion, because the two lines below dereference the manager.
  ASSERT_NE(nullptr, opened->get_attachment_manager_());
  EXPECT_EQ("Parcels__ATTACH", opened->get_attachment_manager_()->get_attachment_table_name());
  EXPECT_EQ("Parcels__ATTACHREL", opened->get_attachment_manager_()->get_relationship_class_name());
}

// A companion name that is not cut is never numbered, so a table or class
// already holding it refuses the base table with attachments: as a name
// that exists, where the companion's own creation failed as an SQL error.
// Without attachments the name is free.
TEST_F(Table_schema_test, a_table_whose_attachment_companion_name_is_taken_is_refused_as_existing)
{
  create(catalog_test::table("y__ATTACH"));
  // Here the quotes belong to the name itself. That is why the expected message below shows them
  // inside the pair of quotes the message adds.
  create(catalog_test::table(held_name("\"q\"__ATTACH")));
  register_table(catalog_test::table("Owners", true));
  register_table(catalog_test::table("Lots", true));
  register_relationship_class("z__ATTACHREL", "Owners", "Lots");
  const std::vector<std::string> before = file_state();
  // Two names can be taken. For "y" it is the table y__ATTACH. For "z" the table name z__ATTACH is
  // free, but the class name z__ATTACHREL is held. "Y" shows that the clash ignores letter case
  // while the message uses the spelling asked for.
  const struct {
    std::string table;
    bool tracked;
    std::string taken;
  } cases[] = {
      {"y", false, "Table \"y__ATTACH\""},
      {"y", true, "Table \"y__ATTACH\""},
      {"Y", false, "Table \"Y__ATTACH\""},
      {held_name("\"q\""), false, "Table \"\"q\"__ATTACH\""},
      {"z", false, "Relationship class \"z__ATTACHREL\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + (c.tracked ? " tracked" : ""));
    Table_definition definition = with_attachments(c.table);
    definition.set_change_tracked(c.tracked);
    try {
      create(definition);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "created";
    } catch (const Item_already_exists_exception& e) {
      EXPECT_EQ(c.taken + " already exists.", e.message());
    }
    EXPECT_EQ(before, file_state());
  }
  // The same base names succeed once attachments are off, which shows that the companion names,
  // and not the base names, caused the refusals above.
  for (const std::string& name : {std::string("y"), held_name("\"q\""), std::string("z")})
    EXPECT_FALSE(create(catalog_test::table(name))->describe().get_attachments_enabled());
}

TEST_F(Table_schema_test, a_base_table_spelt_otherwise_by_its_class_is_still_the_base)
{
  // The class names its origin in other letter case and quoted.
  register_table(catalog_test::table("Parcels"));
  Table_definition attachments = catalog_test::table("Parcels__ATTACH", true);
  register_table(attachments);
  // The class is built by hand, since creating the table with attachments would not let the test
  // choose how the origin is spelt. The attachment flag set below marks it as the class that ties
  // an attachment table to its base.
  Relationship_class_definition relationship;
  relationship.set_name("Parcels__ATTACHREL");
  relationship.set_origin_table("\"PARCELS\"");
  relationship.set_destination_table("Parcels__ATTACH");
  relationship.set_origin_primary_key("GlobalID");
  relationship.set_origin_foreign_key("REL_GLOBALID");
  relationship.set_is_attachment_relationship_();
  const Catalog_item_reference item{Item_type::relationship_class_item_type,
                                    relationship.get_name()};
  // The class item is created before the links, because each link names it as one of its ends.
  catalog().create_item(item, relationship, nullptr);
  for (const char* end : {"Parcels", "Parcels__ATTACH"})
    catalog().create_relationship_between_items(Relationship_type::datasets_related_through,
                                                {Item_type::table_item_type, end}, item);

  const Table_definition base = Table_schema::describe(db_, "Parcels");
  EXPECT_TRUE(base.get_attachments_enabled());
  EXPECT_FALSE(base.is_attachment_table_());
  EXPECT_TRUE(item_names_equal(
      "Parcels", Table_schema::describe(db_, "Parcels__ATTACH").get_attachment_base_table_()));
}

TEST_F(Table_schema_test, a_relationship_table_takes_the_field_properties_its_class_stores)
{
  Table_definition table;
  table.set_name("OwnersParcels");
  table.add_field(Field_definition("RID", Value_type::OID, 0), Create_option::fail_existing);
  table.add_field(Field_definition("Share", Value_type::float64, Field_definition::nullable, 0),
                  Create_option::fail_existing);
  // Makes the SQL table without registering it, as the empty list at the end of the test confirms.
  create_table_basic(db_, table);

  Relationship_class_definition relationship;
  relationship.set_name("OwnersParcels");
  relationship.set_origin_table("Owners");
  relationship.set_destination_table("Parcels");
  // Each field is copied by value, so the alias goes to the class alone and the table definition
  // keeps its own field unchanged. When describing the table later yields "Share of the parcel",
  // that text can have come from nowhere but the class.
  for (Field_definition field : table.get_fields()) {
    if (field.get_name() == "Share")
      field.set_alias_name("Share of the parcel");
    relationship.add_field(std::move(field), Create_option::fail_existing);
  }
  ASSERT_TRUE(relationship.requires_table_());
  catalog().create_item({Item_type::relationship_class_item_type, "OwnersParcels"}, relationship,
                        nullptr);

  const Table_definition described = Table_schema::describe(db_, "ownersparcels");
  EXPECT_EQ("Share of the parcel", described.get_field("Share").get_alias_name());
  EXPECT_EQ(Value_type::OID, described.get_field("RID").get_type());
  // The table is no catalog item of its own.
  EXPECT_EQ(std::vector<std::string>{}, Table_schema::list(db_));
}

TEST_F(Table_schema_test, deleting_a_table_takes_its_classes_and_attachments_and_closes_it)
{
  create(with_attachments("Parcels"));
  register_table(catalog_test::table("Owners", true));
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  // Both tables are held open through the deletion, so the test can see that live objects are
  // closed too, the attachment table's included, although the call names just the base table.
  const std::shared_ptr<Table> held = Table_schema::open(db_, "Parcels");
  const std::shared_ptr<Table> held_attachments = Table_schema::open(db_, "Parcels__ATTACH");

  db_->delete_item<Table>("PARCELS");
  EXPECT_TRUE(held->is_closed_());
  EXPECT_TRUE(held_attachments->is_closed_());
  for (const char* name : {"Parcels", "Parcels__ATTACH"})
    EXPECT_FALSE(Table_schema::exists(db_, name)) << name;
  EXPECT_EQ(std::vector<std::string>{"Owners"}, Table_schema::list(db_));
  EXPECT_EQ(std::vector<std::string>{}, catalog().list(Item_type::relationship_class_item_type));
  // LIKE ignores ASCII letter case and the pattern matches anywhere in a name, so this also
  // catches leftover companions, views or indexes that carry the table's name.
  EXPECT_EQ(std::vector<std::string>{}, rows("select name from sqlite_master where name like "
                                             "'%Parcels%'"));
  try {
    Table_schema::open(db_, "Parcels");
    FAIL() << "a deleted table opened";
  } catch (const Item_not_found_exception& e) {
    EXPECT_EQ(3010u, e.code());
  }
  expect_sound_file();
}

TEST_F(Table_schema_test, replacing_a_table_rebuilds_it_with_its_companions)
{
  const std::shared_ptr<Table> old_table = create(with_attachments("Parcels"));
  register_table(catalog_test::table("Owners", true));
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  // This row makes the later count meaningful: zero rows shows that the table was rebuilt and its
  // data not carried over.
  db_->execute_sql_("insert into Parcels (NAME, GlobalID) values ('lot 1', "
                    "'{10000000-0000-4000-8000-000000000000}')");

  Table_definition replacement = with_attachments("Parcels");
  replacement.add_field(
      Field_definition("AREA", Value_type::float64, Field_definition::nullable, 0),
      Create_option::fail_existing);
  const std::shared_ptr<Table> replaced =
      Table_schema::create(db_, replacement, Create_option::overwrite_existing);
  EXPECT_TRUE(old_table->is_closed_());
  // old_table is still held, so its address cannot have been reused; different pointers really
  // mean different objects.
  EXPECT_NE(old_table, replaced);
  EXPECT_EQ("0", value("select count(*) from Parcels"));
  EXPECT_EQ("AREA", replaced->describe().get_field("area").get_name());
  // The user's class went with the old table; the attachment class and
  // table came back with the new one.
  EXPECT_EQ(std::vector<std::string>{"Parcels__ATTACHREL"},
            catalog().list(Item_type::relationship_class_item_type));
  EXPECT_TRUE(Table_schema::describe(db_, "Parcels").get_attachments_enabled());
  EXPECT_TRUE(Table_schema::exists(db_, "Parcels__ATTACH"));
  expect_sound_file();
}

// Each operation meets a statement the file refuses at a late step; the
// file and the catalog stay as they were.
TEST_F(Table_schema_test, a_failing_step_leaves_the_file_as_it_was)
{
  create(with_attachments("Parcels"));
  register_table(catalog_test::table("Owners", true));
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  db_->execute_sql_("insert into Parcels (NAME, GlobalID) values ('lot 1', "
                    "'{10000000-0000-4000-8000-000000000000}')");
  const std::vector<std::string> before = file_state();

  // The operation is stored as a function so that it runs later, inside the scope where the
  // refusal is active.
  struct Case {
    const char* what;
    int action;
    const char* table;
    std::function<void()> run;
  };
  // Both replace cases refuse the creation of a name the old table or its companion already held,
  // so the old one must have given way by then. Recovery has to bring back the definitions and the
  // single row, not merely skip the new table.
  const std::vector<Case> cases = {
      {"create, its attachment table refused", SQLITE_CREATE_TABLE, "Roads__ATTACH",
       [this] { create(with_attachments("Roads")); }},
      {"replace, the new table refused", SQLITE_CREATE_TABLE, "Parcels",
       [this] { create(with_attachments("Parcels"), Create_option::overwrite_existing); }},
      {"replace, the new attachment table refused", SQLITE_CREATE_TABLE, "Parcels__ATTACH",
       [this] { create(with_attachments("Parcels"), Create_option::overwrite_existing); }},
      {"delete, the table's drop refused", SQLITE_DROP_TABLE, "Parcels",
       [this] { Table_schema::delete_item(db_, "Parcels"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner scope ends the refusal before the state is read and before the next case
      // registers its own callback.
      Refused_statement refused(handle(), c.action, c.table);
      EXPECT_ANY_THROW(c.run());
      // Any exception satisfies the line above; a count over zero shows that the run did reach the
      // refused statement.
      EXPECT_LT(0, refused.refusals());
    }
    EXPECT_EQ(before, file_state());
    // Row counts are checked apart from the snapshot, which covers the schema and catalog but no
    // data.
    EXPECT_EQ("1", value("select count(*) from Parcels"));
    // The failed operation must also end the transaction it began, or the next case would start
    // inside it.
    EXPECT_FALSE(db_->in_transaction());
  }
  // The table is still usable as before.
  EXPECT_TRUE(Table_schema::describe(db_, "Parcels").get_attachments_enabled());
  expect_sound_file();
}

TEST_F(Table_schema_test, a_failing_step_inside_a_callers_transaction_undoes_only_its_own_work)
{
  std::unique_ptr<Transaction> outer = db_->create_transaction();
  outer->start();
  create(catalog_test::table("Owners", true));
  // Taken on the same connection inside the open transaction, so it already includes the
  // uncommitted Owners table.
  const std::vector<std::string> before = file_state();
  {
    Refused_statement refused(handle(), SQLITE_CREATE_TABLE, "Roads__ATTACH");
    // The caller's transaction is already running, so the failed creation must undo its own steps
    // without rolling back the whole transaction. Otherwise Owners would vanish and the snapshot
    // below would differ.
    EXPECT_ANY_THROW(create(with_attachments("Roads")));
  }
  EXPECT_EQ(before, file_state());
  // The caller's transaction is still open and can commit. Owners then remains, and Roads, whose
  // base table was part of the undone work, does not.
  outer->commit();
  EXPECT_TRUE(Table_schema::exists(db_, "Owners"));
  EXPECT_FALSE(Table_schema::exists(db_, "Roads"));
}

TEST_F(Table_schema_test, a_geometry_view_is_made_once_per_type_and_kept)
{
  create(catalog_test::table("Parcels"));
  const std::shared_ptr<Table> polygons =
      Table_schema::open_geometry_view(db_, "Parcels", Geometry::Geometry::enum_polygon);
  // The dot is part of one quoted name, not a schema prefix: the view is stored in the main
  // sqlite_master, as the next check shows. The polygon type covers both single and multi polygons
  // in its filter.
  EXPECT_EQ("temp.Parcels_polygon", polygons->describe().get_name());
  EXPECT_EQ(
      std::vector<std::string>{"CREATE VIEW \"temp.Parcels_polygon\" as select * from \"Parcels\" "
                               "where ST_GeometryType(\"SHAPE\") IN "
                               "('ST_POLYGON','ST_MULTIPOLYGON')"},
      rows("select sql from sqlite_master where type = 'view' and name like 'temp.%'"));
  EXPECT_EQ(polygons,
            Table_schema::open_geometry_view(db_, "parcels", Geometry::Geometry::enum_polygon));
  const std::shared_ptr<Table> points =
      Table_schema::open_geometry_view(db_, "Parcels", Geometry::Geometry::enum_point);
  // The view's definition narrows the geometry field to the type asked for, so a reader of the
  // view sees a point field.
  EXPECT_EQ("temp.Parcels_point", points->describe().get_name());
  EXPECT_EQ(Geometry::Geometry::enum_point,
            points->describe()
                .get_field(points->describe().get_field_name(Value_type::geometry))
                .get_shape_type());
  // Three opens have been made so far, two for polygon and one for point, yet just two views
  // exist: the repeated polygon request, spelt "parcels", found the first one.
  EXPECT_EQ("2", value("select count(*) from sqlite_master where name like 'temp.Parcels_%'"));
  // The views read through the spatial SQL functions.
  db_->execute_sql_("insert into Parcels (NAME, GlobalID, SHAPE) values ('lot', "
                    "'{10000000-0000-4000-8000-000000000000}', null)");
  const Field_definition shape = polygons->describe().get_field("SHAPE");
  // The geometry is written through a prepared command and not as SQL text. The spatial reference
  // and storage are taken from the view's shape field, so the bound value agrees with what the
  // column expects.
  auto insert = db_->create_database_command_();
  insert->set_sql("update Parcels set SHAPE = ?");
  insert->set_spatial_ref(shape.get_spatial_ref());
  insert->set_geometry_storage(shape.get_geometry_storage());
  insert->prepare(Database_command::Type::plain, nullptr);
  auto square = std::make_shared<Geometry::Polygon>();
  // The path visits (0,0), (0,1) and (1,1) and closes back to its start, giving one closed ring
  // with an area, which is all the polygon filter needs.
  square->start_path(0, 0);
  square->line_to(0, 1);
  square->line_to(1, 1);
  square->close_path_with_line();
  insert->bind_geometry(1, square, false);
  insert->execute();
  // Both views were opened before the shape was written, so the counts reflect current rows. The
  // table's one row passes the polygon filter and is left out by the point filter.
  EXPECT_EQ(1, polygons->get_row_count());
  EXPECT_EQ(0, points->get_row_count());
  // The view is no catalog item.
  EXPECT_EQ(std::vector<std::string>{"Parcels"}, Table_schema::list(db_));

  try {
    // An envelope is a geometry type but not one a view can be made for, so the request must throw
    // and not return a view without matches.
    Table_schema::open_geometry_view(db_, "Parcels", Geometry::Geometry::enum_envelope);
    FAIL() << "an envelope view was made";
  } catch (const Invalid_shape_type_exception& e) {
    EXPECT_STREQ("Geometry views only support point, multipoint, polyline and polygon",
                 e.message());
  }
}

} // namespace
