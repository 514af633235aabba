// The catalog's item operations on a real geodatabase: what each stores in
// GDB_Items, how items are found (qualified, unqualified, without a row,
// by kind), renames, extents, deletions together with relationship
// classes, and the faults these operations once had.
#include "catalog_fixture.h"

#include "geodatabase/coded_value_domain.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/range_domain.h"
#include "geodatabase/transaction.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using catalog_test::table;
using Strings = std::vector<std::string>;

namespace {

// Runs the catalog's create, lookup, update and delete operations against a new geodatabase file
// for each test, then reads GDB_Items back with plain SQL so that stored columns are checked apart
// from the catalog's own readers. Tests usually start with register_table, which makes the SQLite
// table, the catalog row and its links, and then read through lookup or read_table below. Several
// queries pick the row by ObjectID = 4, the id the first item registered in a new file receives,
// so registering something else first would point them at another row. Some tests edit the system
// tables directly to reach states the catalog would not write itself.
class Catalog_items : public catalog_test::Catalog_test {
protected:
  // Returns a record even for a table that has no catalog row but exists in SQLite, so callers
  // that need a stored document must check has_definition first. Throws Item_not_found_exception
  // when neither place knows the name.
  Item_record lookup(Item_type type, const std::string& name)
  {
    return catalog().get_item_definition({type, name});
  }
  // Parses the stored document into a fresh definition. Lookup failures pass through, and a record
  // without a definition ends in Bad_xml_exception rather than an empty table.
  Table_definition read_table(const std::string& name)
  {
    Table_definition read;
    lookup(Item_type::table_item_type, name).get_item_definition(read);
    return read;
  }
};

TEST_F(Catalog_items, a_feature_class_is_stored_qualified_and_listed_by_its_name)
{
  const Table_definition parcels = table("Parcels");
  register_table(parcels);
  // The stored Name carries the main. qualifier and keeps its letter case, PhysicalName is the
  // same text in upper case, and Path is a backslash with the unqualified name. The two empty
  // fields after SHAPE are DatasetInfo2 and Documentation.
  EXPECT_EQ(rows("select Name, PhysicalName, Path, DatasetSubtype1, DatasetSubtype2, "
                 "DatasetInfo1, DatasetInfo2, Documentation, Properties, Type from GDB_Items "
                 "where ObjectID = 4"),
            Strings{"main.Parcels|MAIN.PARCELS|\\Parcels|1|4|SHAPE|||1|"
                    "{70737809-852C-4A03-9E22-2CECEA5B9BFA}"});
  // The document took the row's id in place of the unassigned one.
  EXPECT_EQ("1", value("select instr(Definition, '<DSID>4</DSID>') > 0 from GDB_Items where "
                       "ObjectID = 4"));
  EXPECT_EQ(Strings{"Parcels"}, catalog().list(Item_type::table_item_type));
  const std::vector<Catalog_item_reference> all = catalog().list();
  // The unnamed folder is the root that a new file already holds. It has to be there before
  // register_table runs, which links each table to it.
  EXPECT_EQ(all, (std::vector<Catalog_item_reference>{{Item_type::folder_item_type, ""},
                                                      {Item_type::table_item_type, "Parcels"}}));
  EXPECT_TRUE(catalog().item_exists({Item_type::table_item_type, "PARCELS"}));

  Table_definition read = read_table("parcels");
  // The definition was passed by const reference, so the original still has its unassigned id
  // while the copy read back has 4. They compare equal all the same, which is why the id needs its
  // own check on the next line.
  EXPECT_EQ(parcels, read);
  EXPECT_EQ(4, read.get_dataset_id());
  expect_sound_file();
}

TEST_F(Catalog_items, names_that_need_quotes_are_stored_quoted_and_handed_back_plain)
{
  register_table(table("my roads", true));
  // Quotes go around the table part alone, after the qualifier, and PhysicalName is upper-cased
  // inside them. Path keeps the plain name. The type GUID differs from that of Parcels because
  // this table has no shape field.
  EXPECT_EQ("main.\"my roads\"|MAIN.\"MY ROADS\"|\\my roads|{CD06BC3B-789D-4C51-AAFA-A467912B8965}",
            rows("select Name, PhysicalName, Path, Type from GDB_Items where ObjectID = 4")[0]);
  EXPECT_EQ(Strings{"my roads"}, catalog().list(Item_type::table_item_type));
  EXPECT_EQ("my roads", read_table("My Roads").get_name());
}

TEST_F(Catalog_items, only_documents_with_an_unassigned_dataset_id_are_rewritten)
{
  // A range domain has no dataset id to fill in, so its document must reach the row byte for byte.
  // Serializing the same object again gives the expected text.
  Range_domain depth("Depth", Value_type::float64);
  catalog().create_item({Item_type::range_domain_item_type, "Depth"}, depth, nullptr);
  Xml_writer writer;
  depth.write_(writer, true);
  EXPECT_EQ(std::string(writer.get_bytes(), writer.get_byte_len()),
            value("select Definition from GDB_Items where Name = 'Depth'"));
  // A domain has no path and no dataset columns. The ifnull calls turn NULL subtypes into -1, so
  // they show up in the joined row instead of looking like empty text.
  EXPECT_EQ("|-1|-1|||1", rows("select Path, ifnull(DatasetSubtype1, -1), "
                               "ifnull(DatasetSubtype2, -1), DatasetInfo1, DatasetInfo2, "
                               "Properties from GDB_Items where Name = 'Depth'")[0]);
}

TEST_F(Catalog_items, every_creation_counts_once_and_advances_the_row_id_generator)
{
  // Both counters are read before the creation and compared by difference, since building the file
  // has already moved them by an amount the test should not depend on.
  const std::string before = items_count();
  const std::string generator =
      value("select base_id from GDB_RowIDGenerators g join GDB_TableRegistry r using "
            "(registration_id) where r.table_name = 'GDB_Items'");
  catalog().create_item({Item_type::range_domain_item_type, "Depth"},
                        Range_domain("Depth", Value_type::int32), nullptr);
  EXPECT_EQ(std::to_string(std::stoi(before) + 1), items_count());
  EXPECT_EQ(std::to_string(std::stoi(generator) + 1),
            value("select base_id from GDB_RowIDGenerators g join GDB_TableRegistry r using "
                  "(registration_id) where r.table_name = 'GDB_Items'"));
}

using storage_test::Sql_log;

TEST_F(Catalog_items, a_row_stored_unqualified_is_found_on_the_second_attempt_only_by_lookup)
{
  register_table(table("Legacy", true));
  // The catalog stores main.Legacy, so the row is edited by hand to the unqualified form. Lookup
  // tries the qualified name, misses, and then finds the row by the name as given. item_exists
  // makes the first attempt alone and reports false for the same row.
  db_->execute_sql_("update GDB_Items set Name = 'Legacy' where Name = 'main.Legacy'");
  EXPECT_EQ("Legacy", read_table("Legacy").get_name());
  EXPECT_FALSE(catalog().item_exists({Item_type::table_item_type, "Legacy"}));

  // A name that carries the qualifier already is the same case the other
  // way round.
  db_->execute_sql_("update GDB_Items set Name = 'main.Legacy' where Name = 'Legacy'");
  EXPECT_EQ("Legacy", read_table("main.Legacy").get_name());
  EXPECT_FALSE(catalog().item_exists({Item_type::table_item_type, "main.Legacy"}));
  // Deletion does not use the second attempt either, so a name passed with its qualifier is
  // refused even though a row with exactly that text exists.
  EXPECT_THROW(catalog().delete_item({Item_type::table_item_type, "main.Legacy"}),
               Item_not_found_exception);
  const std::string document = value("select Definition from GDB_Items where Name = 'main.Legacy'");
  // An update that matches no row neither throws nor writes. The unchanged document is the sole
  // sign of it, so a caller cannot take a quiet return as proof that something was stored.
  catalog().update_item({Item_type::table_item_type, "main.Legacy"}, table("main.Legacy", true),
                        nullptr);
  EXPECT_EQ(document, value("select Definition from GDB_Items where Name = 'main.Legacy'"));
}

TEST_F(Catalog_items, a_table_only_in_sqlite_is_described_from_its_schema)
{
  // Created with plain SQL, so SQLite knows the table but GDB_Items has no row for it.
  db_->execute_sql_("create table Loose (id integer primary key, label text(20))");
  db_->execute_sql_("create index Loose_label on Loose (label)");
  Item_record record = lookup(Item_type::table_item_type, "loose");
  EXPECT_FALSE(record.has_definition());
  EXPECT_EQ(-1, record.get_dataset_id());
  Table_definition described;
  // With no document to parse, the definition is built from the SQLite schema under the name
  // passed in: two columns, one index and an empty extent. The record itself had only signalled
  // the case through has_definition and the id -1.
  record.set_nonreg_item_definition("Loose", described);
  EXPECT_EQ("Loose", described.get_name());
  ASSERT_EQ(2u, described.get_fields_().size());
  EXPECT_EQ("label", described.get_fields_()[1].get_name());
  ASSERT_EQ(1u, described.get_indexes_().size());
  EXPECT_EQ("Loose_label", described.get_indexes_()[0].get_name());
  EXPECT_TRUE(described.get_extent_().is_empty());
  // Existence is answered from the catalog rows, so a table that lookup can return may still not
  // exist as an item.
  EXPECT_FALSE(catalog().item_exists({Item_type::table_item_type, "Loose"}));

  // Written as try and catch because the code and message are checked too, which EXPECT_THROW does
  // not allow. FAIL returns from the test, so the last check does not run if nothing is thrown.
  // The message repeats the name as the caller wrote it.
  try {
    lookup(Item_type::table_item_type, "Nowhere");
    FAIL() << "no such table";
  } catch (const Item_not_found_exception& error) {
    EXPECT_EQ(3010u, error.code());
    EXPECT_STREQ("Nowhere", error.message());
  }
  // The fallback to the SQLite schema applies to tables. Loose exists there, but asking for it as
  // a relationship class still fails.
  EXPECT_THROW(lookup(Item_type::relationship_class_item_type, "Loose"), Item_not_found_exception);
}

TEST_F(Catalog_items, a_domain_looked_up_as_a_domain_reports_its_kind)
{
  Coded_value_domain kinds("Kinds", Value_type::int32);
  kinds.add_code(Row_value(1), "One");
  catalog().create_item({Item_type::coded_value_domain_item_type, "Kinds"}, kinds, nullptr);
  catalog().create_item({Item_type::range_domain_item_type, "Depth"},
                        Range_domain("Depth", Value_type::float64), nullptr);
  // Both lookups ask for the general domain kind, and the record must answer with the specific
  // kind of the stored row, so a caller can choose the matching definition class before reading
  // it.
  const struct {
    const char* name;
    Item_type kind;
  } cases[] = {{"Kinds", Item_type::coded_value_domain_item_type},
               {"DEPTH", Item_type::range_domain_item_type}};
  for (const auto& c : cases) {
    Item_record record = lookup(Item_type::domain_item_type, c.name);
    EXPECT_EQ(c.kind, record.get_Item_Type()) << c.name;
    EXPECT_TRUE(record.has_definition());
  }
  Coded_value_domain read;
  lookup(Item_type::domain_item_type, "kinds").get_item_definition(read);
  EXPECT_EQ(kinds.get_codes_and_values(), read.get_codes_and_values());
  // A record of one kind does not fill a definition of another.
  Range_domain wrong;
  EXPECT_THROW(lookup(Item_type::domain_item_type, "kinds").get_item_definition(wrong),
               Wrong_item_type_exception);
  // Listing by the general kind gathers both specific kinds, here in the order the two domains
  // were created.
  EXPECT_EQ((Strings{"Kinds", "Depth"}), catalog().list(Item_type::domain_item_type));
}

TEST_F(Catalog_items, an_empty_stored_document_is_a_record_without_a_definition)
{
  register_table(table("Parcels"));
  for (const char* empty : {"''", "NULL"}) {
    db_->execute_sql_(std::string("update GDB_Items set Definition = ") + empty +
                      " where Name = 'main.Parcels'");
    Table_definition read;
    // NULL and empty text fail at different moments. For NULL the lookup itself throws, so there
    // is no record to examine and the loop moves on. For empty text the lookup succeeds,
    // has_definition is false, and the error comes when the definition is read.
    if (std::string(empty) == "NULL") {
      EXPECT_THROW(lookup(Item_type::table_item_type, "Parcels"), Common::Null_value_exception);
      continue;
    }
    Item_record record = lookup(Item_type::table_item_type, "Parcels");
    EXPECT_FALSE(record.has_definition());
    EXPECT_THROW(record.get_item_definition(read), Bad_xml_exception);
  }
}

TEST_F(Catalog_items, an_update_renames_the_row_only_when_the_name_changed)
{
  register_table(table("Parcels"));
  const std::string columns = "select Name, PhysicalName, Path from GDB_Items where ObjectID = 4";
  // The cases run in order on one row, each starting from the name the previous one left. The
  // third leaves main.Parcels2, which the fourth finds as PARCELS2 and renames to main.parcels.
  // Reordering them would make the later updates miss the row.
  const struct {
    const char* stored;
    const char* renamed;
    const char* expected;
  } cases[] = {{"Parcels", "Parcels", "main.Parcels|MAIN.PARCELS|\\Parcels"},
               {"parcels", "Parcels", "main.Parcels|MAIN.PARCELS|\\Parcels"},
               {"Parcels", "Parcels2", "main.Parcels2|MAIN.PARCELS2|\\Parcels2"},
               {"PARCELS2", "parcels", "main.parcels|MAIN.PARCELS|\\parcels"}};
  for (const auto& c : cases) {
    Table_definition changed = table(c.renamed);
    changed.set_alias_name(std::string("alias of ") + c.renamed);
    const std::string count = items_count();
    catalog().update_item({Item_type::table_item_type, c.stored}, changed, nullptr);
    EXPECT_EQ(c.expected, rows(columns)[0]) << c.stored << " -> " << c.renamed;
    // Each update adds one to the change count, whether or not the name changed.
    EXPECT_EQ(std::to_string(std::stoi(count) + 1), items_count());
    EXPECT_EQ("1", value(std::string("select instr(Definition, 'alias of ") + c.renamed +
                         "') > 0 from GDB_Items where ObjectID = 4"));
  }
  // The columns written only at creation keep their values.
  EXPECT_EQ("1|4|SHAPE|1", rows("select DatasetSubtype1, DatasetSubtype2, DatasetInfo1, "
                                "Properties from GDB_Items where ObjectID = 4")[0]);
  expect_sound_file();
}

TEST_F(Catalog_items, a_layer_row_gives_the_extent_with_z_and_m_only_when_x_is_in_order)
{
  register_table(table("Parcels"));
  // Z has both ends, -1 and 9, so it joins the extent. M has no lower end, so it is left out
  // although X and Y are valid.
  db_->execute_sql_("update GDB_Layers set minx = 1, maxx = 5, miny = 2, maxy = 6, minz = -1, "
                    "maxz = 9, minm = NULL where table_name = 'Parcels'");
  Geometry::Envelope extent = read_table("Parcels").get_extent();
  using Semantics = Geometry::Vertex_description::Semantics;
  EXPECT_EQ(1, extent.get_xmin());
  EXPECT_EQ(6, extent.get_ymax());
  EXPECT_TRUE(extent.has_attribute(Semantics::enum_z));
  EXPECT_FALSE(extent.has_attribute(Semantics::enum_m));
  EXPECT_EQ(9, extent.query_interval(Semantics::enum_z, 0).vmax);
  // The layer row is found for a name in another letter case too.
  EXPECT_EQ(6, read_table("PARCELS").get_extent().get_ymax());

  // Now minx 7 is above maxx 5, and the whole extent becomes empty. Z is dropped although its
  // stored range is unchanged, and M is dropped although both its ends are now present.
  db_->execute_sql_("update GDB_Layers set minx = 7, minm = 1, maxm = 2 where table_name = "
                    "'Parcels'");
  extent = read_table("Parcels").get_extent();
  EXPECT_TRUE(extent.is_empty());
  EXPECT_FALSE(extent.has_attribute(Semantics::enum_z));
  EXPECT_FALSE(extent.has_attribute(Semantics::enum_m));
}

TEST_F(Catalog_items, deleting_a_table_takes_its_relationship_classes_and_leaves_the_links)
{
  // Parcels is the destination of the first class and the origin of the second, so its deletion
  // has to find classes linked from either role.
  register_table(table("Owners", true));
  register_table(table("Parcels"));
  register_table(table("Permits", true));
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  register_relationship_class("ParcelsPermits", "Parcels", "Permits");
  const std::string links = value("select count(*) from GDB_ItemRelationships");
  const std::string items = value("select count(*) from GDB_Items");
  // Set to a known value here so that the later check can show the deletion left it as the caller
  // had it.
  db_->execute_sql_("PRAGMA foreign_keys = OFF");

  catalog().delete_item({Item_type::table_item_type, "parcels"});
  // Three rows go: Parcels, OwnersParcels and ParcelsPermits. The link rows stay, so the link
  // count must not move.
  EXPECT_EQ(std::to_string(std::stoi(items) - 3), value("select count(*) from GDB_Items"));
  EXPECT_EQ(links, value("select count(*) from GDB_ItemRelationships"));
  EXPECT_EQ((Strings{"Owners", "Permits"}), catalog().list(Item_type::table_item_type));
  EXPECT_EQ(Strings{}, catalog().list(Item_type::relationship_class_item_type));
  // Rows left pointing at deleted items are never seen.
  EXPECT_EQ(0u, catalog().get_related_items_origins({Item_type::table_item_type, "Owners"}).size());
  // The connection's foreign-key setting is the caller's.
  EXPECT_EQ("0", value("PRAGMA foreign_keys"));
  EXPECT_THROW(catalog().delete_item({Item_type::table_item_type, "Parcels"}),
               Item_not_found_exception);
  expect_sound_file();
}

TEST_F(Catalog_items, a_failure_between_the_rows_of_a_deletion_leaves_all_of_them_in_a_transaction)
{
  register_table(table("Owners", true));
  register_table(table("Parcels"));
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  // Refuses the class row while leaving the table row deletable, which stops delete_item partway.
  // SQLite's raise(abort) undoes the failing statement alone, so earlier changes in the open
  // transaction remain until it is rolled back.
  db_->execute_sql_("create trigger refuse_class before delete on GDB_Items when old.Name = "
                    "'main.OwnersParcels' begin select raise(abort, 'refused'); end");
  const std::string items = value("select count(*) from GDB_Items");
  std::unique_ptr<Transaction> transaction = db_->create_transaction();
  transaction->start();
  EXPECT_THROW(catalog().delete_item({Item_type::table_item_type, "Owners"}),
               Common::Sqlite_exception);
  // The rollback by the caller is what restores the full set of rows. Code that deletes a table
  // with relationship classes needs a transaction around the call to get all or nothing.
  transaction->abort();
  EXPECT_EQ(items, value("select count(*) from GDB_Items"));
  EXPECT_TRUE(catalog().item_exists({Item_type::table_item_type, "Owners"}));
}

TEST_F(Catalog_items, the_definition_alone_is_rewritten_for_kinds_of_one_and_two_type_guids)
{
  register_table(table("Parcels"));
  catalog().create_item({Item_type::range_domain_item_type, "Depth"},
                        Range_domain("Depth", Value_type::float64), nullptr);
  const std::string count = items_count();

  // The name differs from the stored one in letter case. The row is still found, and its Name
  // column remains main.Parcels because this path rewrites the document alone.
  Table_definition parcels = table("PARCELS");
  parcels.set_alias_name("Land parcels");
  EXPECT_TRUE(update_definition(db_, parcels));
  EXPECT_EQ("1", value("select instr(Definition, 'Land parcels') > 0 from GDB_Items where "
                       "Name = 'main.Parcels'"));
  Range_domain depth("Depth", Value_type::float64);
  depth.set_description("metres");
  EXPECT_TRUE(update_definition(db_, depth));
  EXPECT_EQ("1", value("select instr(Definition, 'metres') > 0 from GDB_Items where Name = "
                       "'Depth'"));
  // A definition with no matching row gives false instead of an exception. Unlike update_item,
  // none of these calls moves the change count.
  EXPECT_FALSE(update_definition(db_, Range_domain("Width", Value_type::float64)));
  EXPECT_EQ(count, items_count());
}

TEST_F(Catalog_items, kinds_map_to_their_type_guids_and_tables)
{
  Table_definition plain = table("Plain", true);
  EXPECT_EQ(from_string("{CD06BC3B-789D-4C51-AAFA-A467912B8965}"),
            map_definition_to_guid(Item_type::table_item_type, plain));
  EXPECT_EQ(from_string("{70737809-852C-4A03-9E22-2CECEA5B9BFA}"),
            map_definition_to_guid(Item_type::table_item_type, table("Shaped")));
  // The general domain kind covers two stored types, so no single GUID can be given for it. It is
  // refused in the same way as the unknown kind.
  EXPECT_THROW(map_definition_to_guid(Item_type::domain_item_type, plain),
               Common::Internal_error_exception);
  EXPECT_THROW(map_definition_to_guid(Item_type::unknown_item_type, plain),
               Common::Internal_error_exception);

  Relationship_class_definition simple;
  Relationship_class_definition many;
  many.set_cardinality(Relationship_class_definition::Cardinality::many_to_many);
  // A relationship class counts as a table only when it is many-to-many; a default definition does
  // not. For a range domain the answer is false even though a relationship definition is passed
  // along.
  EXPECT_TRUE(is_table_type(Item_type::table_item_type, plain));
  EXPECT_FALSE(is_table_type(Item_type::relationship_class_item_type, simple));
  EXPECT_TRUE(is_table_type(Item_type::relationship_class_item_type, many));
  EXPECT_FALSE(is_table_type(Item_type::range_domain_item_type, simple));
}

TEST_F(Catalog_items, system_indexes_are_on_the_id_fields_alone)
{
  const Table_definition parcels = table("Parcels");
  // An index is a system index when each of its fields is one of the id fields, so one ordinary
  // field such as NAME is enough to make it false. Names are compared with letter case, hence
  // false for objectid, and an index without fields passes because nothing contradicts the rule.
  const struct {
    std::vector<std::string> fields;
    bool system;
  } cases[] = {
      {{"OBJECTID"}, true},          {{"GlobalID"}, true},  {{"OBJECTID", "GlobalID"}, true},
      {{"OBJECTID", "NAME"}, false}, {{"objectid"}, false}, {{}, true}};
  for (const auto& c : cases) {
    Index_definition built("I", Index_definition::Index_type::normal);
    for (const std::string& field : c.fields)
      built.add_field(field);
    EXPECT_EQ(c.system, is_system_index(built, parcels)) << c.fields.size();
  }
}

TEST_F(Catalog_items, a_shape_type_without_a_code_is_refused_before_the_row_is_written)
{
  const std::string items = value("select count(*) from GDB_Items");
  // Starts from a plain table so that the added SHAPE, with shape type 1234, is its one geometry
  // field. The error must come before the insert, because no transaction is open here to take a
  // written row back.
  Table_definition odd = table("Odd", true);
  odd.add_field(Field_definition("SHAPE", 1234, 4326), Create_option::fail_existing);
  EXPECT_THROW(catalog().create_item({Item_type::table_item_type, "Odd"}, odd, nullptr),
               Invalid_shape_type_exception);
  EXPECT_EQ(items, value("select count(*) from GDB_Items"));
}

} // namespace
