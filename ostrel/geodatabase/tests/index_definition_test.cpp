/*
 * Checks how index definitions name themselves, follow a renamed field and compare with one
 * another. The naming cases share two helpers: one makes a table definition that has only a name,
 * the other makes an index on field F, lets it name itself against that table and returns the
 * name. Existing indexes go straight into the table's list, so clashes can be staged without
 * opening a database.
 */
#include "geodatabase/index_definition.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

#include <gtest/gtest.h>

#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

using Type = Index_definition::Index_type;

namespace {

Table_definition table_named(const std::string& name)
{
  Table_definition table;
  table.set_name(name);
  return table;
}

// The table is only read, and the new index is not added to it. Two calls on the same table
// therefore give the same name unless the test itself adds an entry between them.
std::string auto_named(const Table_definition& table, Type type)
{
  Index_definition index("", type, "F");
  index.auto_name(table);
  return index.get_name();
}

} // namespace

TEST(Index_definition, auto_name_numbers_past_existing_names)
{
  Table_definition parcels = table_named("Parcels");
  // The prefix follows the index type, and the base is the table name with its vowels dropped, so
  // Parcels becomes Prcls. The number starts at 1.
  EXPECT_EQ("IX_Prcls_1", auto_named(parcels, Type::normal));
  EXPECT_EQ("UX_Prcls_1", auto_named(parcels, Type::unique));
  EXPECT_EQ("PK_Prcls_1", auto_named(parcels, Type::primary_key));

  // Clashes are found whatever the letter case or quoting of the old name.
  parcels.get_indexes_().emplace_back("ix_prcls_1", Type::normal, "A");
  parcels.get_indexes_().emplace_back("\"IX_PRCLS_2\"", Type::normal, "B");
  // Numbers 1 and 2 are taken under IX, so 3 is the first one free. The whole name is compared,
  // prefix included, which is why UX still starts at 1.
  EXPECT_EQ("IX_Prcls_3", auto_named(parcels, Type::normal));
  EXPECT_EQ("UX_Prcls_1", auto_named(parcels, Type::unique));
}

TEST(Index_definition, auto_name_stays_a_valid_name)
{
  // Long names are cut so that the whole name fits in 128 characters.
  const std::string long_name(200, 'x');
  const std::string name = auto_named(table_named(long_name), Type::normal);
  // The letter x is no vowel, so only the cut shortens this base: 3 + 122 + 2 gives 127
  // characters.
  EXPECT_EQ("IX_" + std::string(122, 'x') + "_1", name);
  EXPECT_TRUE(is_valid_name(name));

  // Leading underscores join the prefix's into a run of five; the base is
  // shortened until the run is gone.
  EXPECT_EQ("IX____1", auto_named(table_named("____x"), Type::normal));

  Index_definition unnamed("keep", Type::normal);
  try {
    // The exception has to come before the index is touched, since its old name is checked
    // afterwards.
    unnamed.auto_name(Table_definition());
    ADD_FAILURE() << "unnamed table accepted";
  } catch (const Unnamed_table_exception& e) {
    EXPECT_EQ(3025u, e.code());
  }
  EXPECT_EQ("keep", unnamed.get_name());
}

TEST(Index_definition, spatial_indexes_are_named_by_geometry_storage)
{
  Table_definition table = table_named("Roads");
  Field_definition shape("Shape", Value_type::geometry, 0);
  shape.set_geometry_storage_(Geometry_storage::geopackage);
  table.get_fields_().push_back(shape);
  const std::string expected =
      create_spatial_index_name("Roads", "Shape", Geometry_storage::geopackage);
  // A clash does not matter: the storage owns that name.
  table.get_indexes_().emplace_back(expected, Type::spatial, "Shape");
  // The helper's index lists field F, yet the expected name holds Shape: a spatial index is named
  // after the table's geometry field, not after its own field list.
  EXPECT_EQ(expected, auto_named(table, Type::spatial));

  Index_definition without_geometry("keep", Type::spatial);
  EXPECT_THROW(without_geometry.auto_name(table_named("Plain")), Field_not_found_exception);
  EXPECT_EQ("keep", without_geometry.get_name());
}

TEST(Index_definition, follows_a_renamed_field_in_any_case)
{
  Field_definition field("OWNER", Value_type::text, 0);
  field.set_name("Holder");
  Index_definition index("IX", Type::normal, "owner", "Parcel", "Owner");
  // Only the field is passed, so the old name OWNER has to come from the field itself. Both
  // entries that match it are replaced, and Parcel between them keeps its place.
  index.field_renamed_(field);
  EXPECT_EQ((std::vector<std::string>{"Holder", "Parcel", "Holder"}), index.get_fields());
}

TEST(Index_definition, names_compare_without_case_fields_exactly)
{
  EXPECT_EQ(Index_definition("IX_A", Type::normal, "F"),
            Index_definition("ix_a", Type::normal, "F"));
  EXPECT_NE(Index_definition("IX_A", Type::normal, "F"),
            Index_definition("IX_A", Type::normal, "f"));
  EXPECT_NE(Index_definition("IX_A", Type::normal, "F"),
            Index_definition("IX_A", Type::unique, "F"));
  // The order of the fields counts, as an index on F then G is not the one on G then F.
  EXPECT_NE(Index_definition("IX_A", Type::normal, "F", "G"),
            Index_definition("IX_A", Type::normal, "G", "F"));

  const std::vector<Index_definition> indexes{Index_definition("IX_A_1", Type::normal)};
  EXPECT_TRUE(does_name_exist(indexes, "\"ix_a_1\""));
  // Whole names are compared: IX_A_1 is only the beginning of IX_A_10 and does not block it.
  EXPECT_FALSE(does_name_exist(indexes, "IX_A_10"));
}
