// The item model: pending renames of definitions, the item and
// relationship kinds with their catalog GUIDs, the stored names of items
// and the rows a new catalog receives in its two type tables.
#include "storage_fixture.h"

#include "geodatabase/catalog_types.h"
#include "geodatabase/gdb_utility.h"

#include <boost/uuid/nil_generator.hpp>

#include <gtest/gtest.h>

#include <set>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;

namespace {

// The least definition: its document is not the point here.
class Plain_definition : public Item_definition {
public:
  using Item_definition::Item_definition;
  // None of the tests reads this kind; the empty overrides just let the class be built.
  Item_type get_item_type() const override { return Item_type::folder_item_type; }
  void write_(Xml_writer&, bool) const override {}
  void read_(Xml_reader&) override {}
  void get_catalog_dataset_fields_(std::string&, int&, int&, std::string&, std::string&,
                                   std::string&, std::string&, int&) const override
  {
  }
};

// Comparisons are made between parsed ids, so the spelling of the text does not matter to them.
boost::uuids::uuid guid(const char* text)
{
  return from_string(text);
}

} // namespace

TEST(Item_definition, a_pending_rename_reports_the_name_before_the_last_rename)
{
  Plain_definition definition("First");
  // A definition that has not been given an id reports -1.
  EXPECT_EQ(-1, definition.get_dataset_id());
  EXPECT_EQ("First", definition.get_original_name_());
  definition.set_name("Second");
  definition.set_name("Third");
  // One earlier name is kept, not the whole chain: after First, Second, Third the original is
  // Second.
  EXPECT_EQ("Second", definition.get_original_name_());
  EXPECT_EQ("Third", definition.get_name());
  definition.clear_change_tracking_();
  // With tracking cleared, the current name counts as the original, so no rename is pending any
  // more.
  EXPECT_EQ("Third", definition.get_original_name_());
}

TEST(Item_definition, copies_and_moves_carry_no_rename)
{
  Plain_definition source("Old");
  source.set_dataset_id_(7);
  // The change-tracked flag is a property of the item and travels with a copy, unlike the pending
  // rename, in spite of the similar names.
  source.set_change_tracked(true);
  source.set_name("New");
  // The copy has to come before the move, which may leave source without its contents.
  const Plain_definition copy(source);
  Plain_definition moved(std::move(source));
  // The braced list needs one element type; the cast gives the address of the non-const object the
  // same type as that of the const one.
  for (const Plain_definition* d : {&copy, static_cast<const Plain_definition*>(&moved)}) {
    EXPECT_EQ("New", d->get_name());
    EXPECT_EQ("New", d->get_original_name_());
    EXPECT_EQ(7, d->get_dataset_id());
    EXPECT_TRUE(d->get_change_tracked());
  }
}

TEST(Item_types, kinds_map_to_their_guids_in_query_order)
{
  const char* table = "{CD06BC3B-789D-4C51-AAFA-A467912B8965}";
  const char* feature_class = "{70737809-852C-4A03-9E22-2CECEA5B9BFA}";
  const char* range = "{C29DA988-8C3E-45F7-8B5C-18E51EE7BEB4}";
  const char* coded = "{8C368B12-A12E-4C7E-9638-C9C64E69E98F}";
  // For each kind: the GUIDs it maps to, in order, and the kind that those GUIDs map back to. The
  // two differ where the mapping is one-way.
  struct Case {
    Item_type type;
    std::vector<const char*> guids;
    Item_type read_back;
  } cases[] = {
      {Item_type::unknown_item_type, {}, Item_type::unknown_item_type},
      {Item_type::workspace_item_type,
       {"{C673FE0F-7280-404F-8532-20755DD8FC06}"},
       Item_type::workspace_item_type},
      {Item_type::table_item_type, {table, feature_class}, Item_type::table_item_type},
      {Item_type::domain_item_type, {range, coded}, Item_type::unknown_item_type},
      {Item_type::range_domain_item_type, {range}, Item_type::range_domain_item_type},
      {Item_type::coded_value_domain_item_type, {coded}, Item_type::coded_value_domain_item_type},
      {Item_type::relationship_class_item_type,
       {"{B606A7E1-FA5B-439C-849C-6E9C2481537B}"},
       Item_type::relationship_class_item_type},
      {Item_type::network_dataset_item_type,
       {"{7771FC7D-A38B-4FD3-8225-639D17E9A131}"},
       Item_type::network_dataset_item_type},
      {Item_type::folder_item_type,
       {"{F3783E6F-65CA-4514-8315-CE3985DAD3B1}"},
       Item_type::folder_item_type},
      {Item_type::historical_marker_item_type,
       {"{DC64B6E4-DC0F-43BD-B4F5-F22385DCF055}"},
       Item_type::historical_marker_item_type},
      // Replicas and their datasets are found by name: their GUIDs read
      // back as no kind.
      {Item_type::sync_replica_item_type,
       {"{5B966567-FB87-4DDE-938B-B4B37423539D}"},
       Item_type::unknown_item_type},
      {Item_type::sync_dataset_item_type,
       {"{D86502F9-9758-45C6-9D23-6DD1A0107B47}"},
       Item_type::unknown_item_type},
      {Item_type::tiles_item_type, {}, Item_type::unknown_item_type},
      {static_cast<Item_type>(99), {}, Item_type::unknown_item_type},
  };
  for (const Case& c : cases) {
    const auto guids = map_type_to_guid(c.type);
    // Stops the test on a wrong count, since the loop below indexes the expected list by the same
    // number. A value outside the enumeration, such as 99, must give an empty list.
    ASSERT_EQ(c.guids.size(), guids.size()) << static_cast<int>(c.type);
    for (std::size_t i = 0; i < guids.size(); ++i) {
      EXPECT_EQ(guid(c.guids[i]), guids[i]);
      // The general domain kind has no single answer to compare: its two GUIDs read back as the
      // range and the coded value kind, which have rows of their own.
      if (c.type != Item_type::domain_item_type) {
        EXPECT_EQ(c.read_back, map_guid_to_type(guids[i])) << c.guids[i];
      }
    }
  }
  // Tables and feature classes share one kind, so the kind alone does not tell which of the two
  // GUIDs a row holds.
  EXPECT_EQ(Item_type::table_item_type, map_guid_to_type(guid(feature_class)));
  EXPECT_EQ(Item_type::unknown_item_type, map_guid_to_type(boost::uuids::nil_uuid()));
  // "Dataset", a parent type, is no kind of its own.
  EXPECT_EQ(Item_type::unknown_item_type,
            map_guid_to_type(guid("{28DA9E89-FF80-4D6D-8926-4EE2B161677D}")));
}

TEST(Relationship_types, the_five_kinds_map_both_ways_and_nothing_else_does)
{
  // Listed in the order of the enumeration's values, so the GUID at index 0 belongs to value 1.
  const char* guids[] = {
      "{725BADAB-3452-491B-A795-55F32D67229C}", "{17E08ADB-2B31-4DCD-8FDD-DF529E88F843}",
      "{DC78F1AB-34E4-43AC-BA47-1C4EABD0E7C7}", "{CC28387C-441F-4D7C-A802-41A160317FE0}",
      "{79CC71C8-B7D9-4141-9014-B6373E236ABB}"};
  for (int value = 1; value <= 5; ++value) {
    const auto type = static_cast<Relationship_type>(value);
    EXPECT_EQ(guid(guids[value - 1]), map_relationship_type_to_guid(type));
    EXPECT_EQ(type, map_guid_to_relationship_type(map_relationship_type_to_guid(type)));
  }
  // The values next to the valid range and a negative one give the nil id, not an exception.
  for (int value : {0, 6, -1})
    EXPECT_EQ(boost::uuids::nil_uuid(),
              map_relationship_type_to_guid(static_cast<Relationship_type>(value)));
  // "DatasetOfReplicaDataset", row 16 of the catalog's table.
  EXPECT_EQ(Relationship_type::unknown_relationship_type,
            map_guid_to_relationship_type(guid("{D022DE33-45BD-424C-88BF-5B1B6B957BD3}")));
  // Nil reads back as the unknown type, so an unknown type stays unknown after a round trip.
  EXPECT_EQ(Relationship_type::unknown_relationship_type,
            map_guid_to_relationship_type(boost::uuids::nil_uuid()));
}

TEST(Item_types, stored_names_qualify_tables_relationship_classes_and_networks)
{
  // Kinds backed by a database object get the schema prefix. Code that looks an item up by its
  // Name column has to use this form.
  EXPECT_EQ("main.Parcels", qualified_catalog_name(Item_type::table_item_type, "Parcels"));
  // The blank makes quotes necessary, and they enclose the object name but not the prefix.
  EXPECT_EQ("main.\"Land Use\"",
            qualified_catalog_name(Item_type::relationship_class_item_type, "Land Use"));
  // Quotes in the input are removed when the name does not need them, so both spellings give one
  // stored name.
  EXPECT_EQ("main.Streets",
            qualified_catalog_name(Item_type::network_dataset_item_type, "\"Streets\""));
  // Domains and historical markers are not database objects, so their names are stored as given,
  // without prefix or quotes, even with a blank or when the name is an SQL keyword.
  EXPECT_EQ("Land Use",
            qualified_catalog_name(Item_type::coded_value_domain_item_type, "Land Use"));
  EXPECT_EQ("DEFAULT", qualified_catalog_name(Item_type::historical_marker_item_type, "DEFAULT"));
}

// Builds by hand the four tables that the two insert functions work on, with simplified column
// types and no constraints besides the primary keys. The functions can thus be tested without
// creating a whole geodatabase.
class Type_tables_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    db_ = Sqlite::create_temp_database(true, 4096);
    // The registry spells gdb_itemtypes in lower case, so finding its generator has to ignore
    // case. The row Other is a control whose generator must not move.
    db_->execute_sql_(
        "create table GDB_TableRegistry(registration_id integer primary key, table_name text);"
        "create table GDB_RowIDGenerators(registration_id integer, base_id integer);"
        "insert into GDB_TableRegistry values (1, 'gdb_itemtypes'), "
        "(2, 'GDB_ItemRelationshipTypes'), (3, 'Other');"
        "insert into GDB_RowIDGenerators values (1, 1), (2, 1), (3, 1);"
        "create table GDB_ItemTypes(ObjectID integer primary key, UUID text, ParentTypeID text,"
        " Name text);"
        "create table GDB_ItemRelationshipTypes(ObjectID integer primary key, UUID text,"
        " OrigItemTypeID text, DestItemTypeID text, Name text, ForwardLabel text,"
        " BackwardLabel text, IsContainment integer)");
  }
  std::string text(const std::string& sql) { return query_text(connection_of(db_).handle(), sql); }

  std::shared_ptr<Database> db_;
};

TEST_F(Type_tables_test, a_new_catalog_receives_the_34_item_type_rows_and_the_generator_moves)
{
  insert_item_types(db_.get());
  EXPECT_EQ("34", text("select count(*) from GDB_ItemTypes"));
  // The root names the nil id as its parent, which is how it is told from the other rows.
  EXPECT_EQ("1|Item|{8405ADD5-8DF8-4227-8FAC-3FCADE073386}|{00000000-0000-0000-0000-000000000000}",
            text("select ObjectID || '|' || Name || '|' || UUID || '|' || ParentTypeID "
                 "from GDB_ItemTypes where ObjectID = 1"));
  // Joining a row to its parent through the UUID checks the stored id and the hierarchy in one
  // query.
  EXPECT_EQ("34|Coded Value Domain|{8C368B12-A12E-4C7E-9638-C9C64E69E98F}|Domain",
            text("select t.ObjectID || '|' || t.Name || '|' || t.UUID || '|' || p.Name "
                 "from GDB_ItemTypes t join GDB_ItemTypes p on p.UUID = t.ParentTypeID "
                 "where t.ObjectID = 34"));
  // Every parent but the root's is a row of the table.
  EXPECT_EQ("33", text("select count(*) from GDB_ItemTypes t join GDB_ItemTypes p "
                       "on p.UUID = t.ParentTypeID"));
  EXPECT_EQ("Network Dataset|Extension Dataset",
            text("select t.Name || '|' || p.Name from GDB_ItemTypes t join GDB_ItemTypes p "
                 "on p.UUID = t.ParentTypeID where t.ObjectID = 27"));
  // base_id is the next id to hand out: it starts at 1, 34 rows take 1 to 34, and 35 is left.
  // Without the update, the next insert through the generator would reuse an id already taken.
  EXPECT_EQ("35", text("select base_id from GDB_RowIDGenerators where registration_id = 1"));
  EXPECT_EQ("1", text("select base_id from GDB_RowIDGenerators where registration_id = 3"));
  // Distinct ids also keep the joins above honest, since a repeated UUID would make one row match
  // several parents.
  EXPECT_EQ("34", text("select count(distinct UUID) from GDB_ItemTypes"));
}

TEST_F(Type_tables_test, table_and_domain_kinds_sit_under_their_abstract_rows)
{
  insert_item_types(db_.get());
  // The item name is appended to this text, so the names in the cases carry their own SQL quotes.
  const std::string parent_of = "select p.Name from GDB_ItemTypes t join GDB_ItemTypes p on "
                                "p.UUID = t.ParentTypeID where t.Name = ";
  const std::pair<const char*, const char*> cases[] = {{"'Table'", "AbstractTable"},
                                                       {"'Feature Class'", "AbstractTable"},
                                                       {"'Coded Value Domain'", "Domain"},
                                                       {"'Range Domain'", "Domain"}};
  for (const auto& c : cases)
    EXPECT_EQ(c.second, text(parent_of + c.first)) << c.first;
}

TEST_F(Type_tables_test, a_new_catalog_receives_the_18_relationship_type_rows)
{
  // The relationship type rows name item types by UUID, so the joins below find nothing unless the
  // item types are inserted too.
  insert_item_types(db_.get());
  insert_relationship_types(db_.get());
  EXPECT_EQ("18", text("select count(*) from GDB_ItemRelationshipTypes"));
  EXPECT_EQ("18", text("select count(*) from GDB_ItemRelationshipTypes "
                       "where ForwardLabel = '' and BackwardLabel = ''"));
  // The column holds 0 or 1, so the sum is the number of containment types: 6 of the 18.
  EXPECT_EQ("6", text("select sum(IsContainment) from GDB_ItemRelationshipTypes"));
  // Rows 16 and 17 show one type of each sort: the first links without containment, the second
  // makes the sync dataset part of its replica.
  EXPECT_EQ("16|DatasetOfReplicaDataset|Replica Dataset|Dataset|0",
            text("select r.ObjectID || '|' || r.Name || '|' || o.Name || '|' || d.Name || '|' || "
                 "r.IsContainment from GDB_ItemRelationshipTypes r "
                 "join GDB_ItemTypes o on o.UUID = r.OrigItemTypeID "
                 "join GDB_ItemTypes d on d.UUID = r.DestItemTypeID where r.ObjectID = 16"));
  EXPECT_EQ("17|SyncDatasetInSyncReplica|Sync Replica|Sync Dataset|1",
            text("select r.ObjectID || '|' || r.Name || '|' || o.Name || '|' || d.Name || '|' || "
                 "r.IsContainment from GDB_ItemRelationshipTypes r "
                 "join GDB_ItemTypes o on o.UUID = r.OrigItemTypeID "
                 "join GDB_ItemTypes d on d.UUID = r.DestItemTypeID where r.ObjectID = 17"));
  // Every origin and destination is a row of the item types.
  EXPECT_EQ("18", text("select count(*) from GDB_ItemRelationshipTypes r "
                       "join GDB_ItemTypes o on o.UUID = r.OrigItemTypeID "
                       "join GDB_ItemTypes d on d.UUID = r.DestItemTypeID"));
  // The same rule as for the item types, on the second generator: 18 rows from 1 leave 19 as the
  // next id.
  EXPECT_EQ("19", text("select base_id from GDB_RowIDGenerators where registration_id = 2"));
}

TEST(Item_types, the_tables_hold_distinct_guids_and_the_kinds_name_their_rows)
{
  // One set serves both lists, so an id may not be repeated within a list nor shared between an
  // item type and a relationship type. insert reports a repeat through its second result.
  std::set<boost::uuids::uuid> seen;
  for (const Item_type_row& row : item_type_rows())
    EXPECT_TRUE(seen.insert(row.uuid).second) << row.name;
  for (const Relationship_type_row& row : relationship_type_rows())
    EXPECT_TRUE(seen.insert(row.uuid).second) << row.name;
  EXPECT_EQ(34u + 18u, seen.size());
  // The index counts from zero, so this is the sixth row.
  EXPECT_STREQ("DatasetsRelatedThrough", relationship_type_rows()[5].name);
  // The mapping and the row list have to agree: links are joined to their type row by UUID, and
  // one stored with a differing id would find no name.
  EXPECT_EQ(map_relationship_type_to_guid(Relationship_type::datasets_related_through),
            relationship_type_rows()[5].uuid);
}
