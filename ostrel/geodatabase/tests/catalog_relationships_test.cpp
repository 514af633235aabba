// Relationships between catalog items on a real geodatabase: which items
// each query lists, how the kinds of one and two type GUIDs meet, what a
// missing end does, deleting links, and visiting a table's relationship
// classes.
#include "catalog_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/range_domain.h"

#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using catalog_test::table;
using Strings = std::vector<std::string>;
using References = std::vector<Catalog_relationship_reference>;

namespace {

// Works on a small geodatabase that SetUp builds for each test: a range domain, two tables whose
// Level field uses it, and a relationship class AB joining the tables. The tests go through the
// catalog's link queries, edits and visits, and then confirm the outcome with SQL on GDB_Items and
// GDB_ItemRelationships. The static helpers build the kind-and-name references those calls take.
// Names are often passed in another letter case than the stored one, because lookups must match
// regardless of case.
class Catalog_relationships : public catalog_test::Catalog_test {
protected:
  void SetUp() override
  {
    // The steps after this one follow the references: the domain is stored before a field names
    // it, and both tables before the class that joins them, since a link to an item that does not
    // exist is refused.
    Catalog_test::SetUp();
    catalog().create_item({Item_type::range_domain_item_type, "Depth"},
                          Range_domain("Depth", Value_type::int32), nullptr);
    Table_definition a = table("A");
    a.add_field(Field_definition("Level", Value_type::int32, 0), Create_option::fail_existing);
    // This is a local copy, so the domain reaches the table definition only through alter_field.
    Field_definition level = a.get_field("Level");
    level.set_domain("Depth");
    a.alter_field(level);
    register_table(a);
    Table_definition b = table("B", true);
    b.add_field(Field_definition("Level", Value_type::int32, 0), Create_option::fail_existing);
    b.alter_field([&] {
      Field_definition field = b.get_field("Level");
      // Spelled differently from the stored "Depth"; B must be linked to that domain all the same.
      field.set_domain("DEPTH");
      return field;
    }());
    register_table(b);
    register_relationship_class("AB", "A", "B");
  }
  static Catalog_item_reference tbl(const std::string& name)
  {
    return {Item_type::table_item_type, name};
  }
  static Catalog_item_reference rc(const std::string& name)
  {
    return {Item_type::relationship_class_item_type, name};
  }
  // Uses the general domain kind, which stands for the GUIDs of range and coded value domains
  // together, so the caller need not know which of the two "Depth" is.
  static Catalog_item_reference domain(const std::string& name)
  {
    return {Item_type::domain_item_type, name};
  }
  static Catalog_item_reference item(Item_type type, const std::string& name)
  {
    return {type, name};
  }
  std::string links() const { return value("select count(*) from GDB_ItemRelationships"); }
};

TEST_F(Catalog_relationships, each_end_lists_the_items_at_the_other_end)
{
  for (const char* name : {"A", "b"}) {
    // The method name tells the end at which the given item stands, not the end that is returned:
    // with the table as origin, the result holds the destinations of its links, here the class AB.
    const References origins = catalog().get_related_items_origins(tbl(name));
    ASSERT_FALSE(origins.empty()) << name;
    // Compares just the last entry. The table is also the origin of a link to its domain, and AB
    // comes last because it was registered last.
    EXPECT_EQ(
        (Catalog_relationship_reference{rc("AB"), Relationship_type::datasets_related_through}),
        origins.back())
        << name;
  }
  // Asked from the destination end, the domain yields the tables that use it, in the order they
  // were registered.
  EXPECT_EQ((References{{tbl("A"), Relationship_type::domain_in_dataset},
                        {tbl("B"), Relationship_type::domain_in_dataset}}),
            catalog().get_related_items_destinations(domain("depth")));
  // The relationship class and the domain are absent: of the items made in SetUp, the two tables
  // are the ones linked to the folder.
  EXPECT_EQ((References{{tbl("A"), Relationship_type::dataset_in_folder},
                        {tbl("B"), Relationship_type::dataset_in_folder}}),
            catalog().get_related_items_origins({Item_type::folder_item_type, ""}));
  // A is the class's origin table and B its destination table, yet both stand at the origin end of
  // their link to the class.
  EXPECT_EQ((References{{tbl("A"), Relationship_type::datasets_related_through},
                        {tbl("B"), Relationship_type::datasets_related_through}}),
            catalog().get_related_items_destinations(rc("ab")));
  // An unknown item gives an empty list, not an exception.
  EXPECT_EQ(References{}, catalog().get_related_items_origins(tbl("Nowhere")));
  // count(distinct) skips nulls, so 1 means that the Properties values present agree; nothing
  // after the bar means that no link has text in Attributes.
  EXPECT_EQ("1|", rows("select count(distinct Properties), max(Attributes) from "
                       "GDB_ItemRelationships")[0]);
  expect_sound_file();
}

TEST_F(Catalog_relationships, existence_is_tested_across_kinds_of_one_and_two_type_guids)
{
  // Depth is a range domain, so it is found through the general and the range kind but not through
  // the coded value kind. The last three rows have a wrong link type, swapped ends and an unknown
  // item; each answers false without throwing.
  const struct {
    Relationship_type type;
    Catalog_item_reference origin;
    Catalog_item_reference destination;
    bool exists;
  } cases[] = {
      {Relationship_type::datasets_related_through, tbl("a"), rc("AB"), true},
      {Relationship_type::dataset_in_folder, item(Item_type::folder_item_type, ""), tbl("B"), true},
      {Relationship_type::domain_in_dataset, tbl("B"), domain("Depth"), true},
      {Relationship_type::domain_in_dataset, tbl("B"),
       item(Item_type::range_domain_item_type, "Depth"), true},
      {Relationship_type::domain_in_dataset, tbl("B"),
       item(Item_type::coded_value_domain_item_type, "Depth"), false},
      {Relationship_type::dataset_in_folder, tbl("a"), rc("AB"), false},
      {Relationship_type::datasets_related_through, rc("AB"), tbl("A"), false},
      {Relationship_type::datasets_related_through, tbl("Nowhere"), rc("AB"), false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.exists, catalog().relationship_exists(c.type, c.origin, c.destination))
        << c.origin.name << " -> " << c.destination.name;
}

TEST_F(Catalog_relationships, a_missing_end_is_refused_by_the_table_and_writes_nothing)
{
  const std::string before = links();
  // The change count kept for the link table is compared as well as the number of rows, so a
  // refused link must not be reported as a change either.
  const std::string count =
      value("select last_modified_count from GDB_tables_last_modified where table_name = "
            "'GDB_ItemRelationships'");
  // Here the destination is missing, in the next call the origin. Both surface as an SQLite
  // constraint error, not as Item_not_found_exception.
  EXPECT_THROW(catalog().create_relationship_between_items(Relationship_type::dataset_in_folder,
                                                           {Item_type::folder_item_type, ""},
                                                           tbl("Nowhere")),
               Common::Sqlite_constraint_exception);
  EXPECT_THROW(catalog().create_relationship_between_items(Relationship_type::domain_in_dataset,
                                                           tbl("Nowhere"), domain("Depth")),
               Common::Sqlite_constraint_exception);
  EXPECT_EQ(before, links());
  EXPECT_EQ(count, value("select last_modified_count from GDB_tables_last_modified where "
                         "table_name = 'GDB_ItemRelationships'"));
}

TEST_F(Catalog_relationships, deleting_a_link_removes_only_that_direction_between_two_items)
{
  catalog().delete_relationship_between_items(tbl("a"), domain("DEPTH"));
  // B keeps its link to the same domain, so the deletion is bound to the pair of items and not to
  // the domain.
  EXPECT_EQ((References{{tbl("B"), Relationship_type::domain_in_dataset}}),
            catalog().get_related_items_destinations(domain("Depth")));
  // The other direction and missing items: nothing.
  const std::string before = links();
  // The stored link runs from A to AB, so asking for AB to A matches nothing. Deleting with a
  // missing item is silent too, unlike creating.
  catalog().delete_relationship_between_items(rc("AB"), tbl("A"));
  catalog().delete_relationship_between_items(tbl("Nowhere"), rc("AB"));
  EXPECT_EQ(before, links());
  expect_sound_file();
}

TEST_F(Catalog_relationships, visiting_stores_only_the_classes_the_callback_changed)
{
  const std::string document = value("select Definition from GDB_Items where Name = 'main.AB'");
  int visits = 0;
  // AB is reached from its origin table and from its destination table, one visit each, which
  // makes the 2 expected below.
  for (const char* name : {"A", "B"}) {
    Catalog_item_reference reference = tbl(name);
    // The callback gets a definition it may change, and its return value decides whether the
    // change is stored: false leaves the row as it is, true writes it back.
    catalog().for_each_relationship_class(reference, [&](Relationship_class_definition& found) {
      ++visits;
      EXPECT_EQ("AB", found.get_name());
      EXPECT_EQ("B", found.get_destination_table());
      return false;
    });
  }
  EXPECT_EQ(2, visits);
  EXPECT_EQ(document, value("select Definition from GDB_Items where Name = 'main.AB'"));

  Catalog_item_reference a = tbl("a");
  catalog().for_each_relationship_class(a, [](Relationship_class_definition& found) {
    found.set_destination_table("C");
    found.set_name("AC");
    return true;
  });
  // A rename has to reach three columns: the qualified name, its upper-case form, and the path,
  // which carries the bare name.
  EXPECT_EQ("main.AC|MAIN.AC|\\AC",
            rows("select Name, PhysicalName, Path from GDB_Items where Name like '%AC'")[0]);
  Relationship_class_definition read;
  catalog().get_item_definition(rc("ac")).get_item_definition(read);
  // SetUp registers no table C, so storing the class does not depend on its destination table
  // existing.
  EXPECT_EQ("C", read.get_destination_table());
  expect_sound_file();
}

TEST_F(Catalog_relationships, a_class_the_lookup_cannot_find_stops_the_visit_after_the_earlier_ones)
{
  register_relationship_class("AB2", "A", "B");
  // Listed through the link, but no longer a relationship class row.
  db_->execute_sql_("update GDB_Items set Type = '{CD06BC3B-789D-4C51-AAFA-A467912B8965}' where "
                    "Name = 'main.AB2'");
  Catalog_item_reference a = tbl("A");
  int visits = 0;
  // A's links are visited in order: AB is found, changed and stored, then the lookup of AB2 throws
  // before the callback runs for it.
  EXPECT_THROW(catalog().for_each_relationship_class(a,
                                                     [&](Relationship_class_definition& found) {
                                                       ++visits;
                                                       found.set_composite(true);
                                                       return true;
                                                     }),
               Item_not_found_exception);
  EXPECT_EQ(1, visits);
  Relationship_class_definition stored;
  catalog().get_item_definition(rc("AB")).get_item_definition(stored);
  // The change to AB outlives the exception. A caller that needs all or nothing has to wrap the
  // visit in a transaction of its own.
  EXPECT_TRUE(stored.get_composite());
}

} // namespace
