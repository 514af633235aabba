// Opened tables and relationship classes: one live object per name while
// held, the live table answering descriptions, and a stored change reaching
// the next open without altering the object already handed out.
#include "catalog_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/range_domain.h"

#include "common/exception.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using catalog_test::table;

namespace {

class Item_opening : public catalog_test::Catalog_test {};

TEST_F(Item_opening, a_table_is_one_live_object_until_its_holders_let_go)
{
  register_table(table("Parcels"));
  std::shared_ptr<Table> opened = db_->open<Table>("Parcels");
  // Comparing shared pointers compares addresses, so this asks for the very same object and not
  // merely an equal one. The name is matched whatever its case.
  EXPECT_EQ(opened, db_->open<Table>("PARCELS"));
  EXPECT_EQ(Item_type::table_item_type, opened->get_item_type());
  EXPECT_EQ(table("Parcels"), opened->describe());
  EXPECT_EQ(4, opened->describe().get_dataset_id());

  // A stored change: the opened table takes it, and stays the one object.
  Table_definition changed = opened->describe();
  // The definition is a copy: the new alias reaches neither the opened table nor the file until
  // the update below.
  changed.set_alias_name("Land");
  Details::Table_schema::update(db_, changed);
  // The table opened before the update answers with the new alias without being opened again, and
  // a description asked of the database by name agrees with it.
  EXPECT_EQ("Land", opened->describe().get_alias_name());
  EXPECT_EQ("Land", db_->describe<Table>("parcels").get_alias_name());
  EXPECT_EQ(opened, db_->open<Table>("Parcels"));
  EXPECT_THROW(db_->open<Table>("Nowhere"), Item_not_found_exception);
}

TEST_F(Item_opening, a_relationship_class_opens_with_its_stored_definition)
{
  // Both end tables are registered before the relationship class that names them.
  register_table(table("Owners", true));
  register_table(table("Parcels"));
  register_relationship_class("OwnersParcels", "Owners", "Parcels");
  std::shared_ptr<Relationship_class> opened =
      Details::Relationship_class_schema::open(db_, "ownersparcels");
  EXPECT_EQ(opened, Details::Relationship_class_schema::open(db_, "OwnersParcels"));
  EXPECT_EQ("Owners", opened->describe().get_origin_table());
  EXPECT_EQ("Parcels", opened->describe().get_destination_table());
  EXPECT_EQ(Item_type::relationship_class_item_type, opened->get_item_type());
  // Parcels exists, but as a table. The lookup goes by item type as well as by name, so it is not
  // found here.
  EXPECT_THROW(Details::Relationship_class_schema::open(db_, "Parcels"), Item_not_found_exception);
}

TEST_F(Item_opening, a_table_update_keeps_domain_links_in_step_and_changes_columns)
{
  // Both domains are stored before the table update that moves the field from one to the other.
  catalog().create_item({Item_type::range_domain_item_type, "Depth"},
                        Range_domain("Depth", Value_type::float64), nullptr);
  catalog().create_item({Item_type::range_domain_item_type, "Width"},
                        Range_domain("Width", Value_type::float64), nullptr);
  Table_definition wells = table("Wells", true);
  wells.add_field(Field_definition("Level", Value_type::float64, 0), Create_option::fail_existing);
  // The field is a copy too: its domain becomes part of the table definition only when alter_field
  // puts it back.
  Field_definition level = wells.get_field("Level");
  level.set_domain("Depth");
  wells.alter_field(level);
  register_table(wells);

  Table_definition changed = db_->describe<Table>("Wells");
  // One update carries two changes, a field moved from Depth to Width and a new column, so links
  // and columns must both follow from it.
  level = changed.get_field("Level");
  level.set_domain("Width");
  changed.alter_field(level);
  changed.add_field(Field_definition("Note", Value_type::text, Field_definition::nullable, 20),
                    Create_option::fail_existing);
  Details::Table_schema::update(db_, changed);
  const auto linked = catalog().get_related_items_origins({Item_type::table_item_type, "Wells"});
  std::vector<std::string> domains;
  // A table can be linked to other items as well, so only its domain links are collected.
  for (const auto& related : linked)
    if (related.type == Relationship_type::domain_in_dataset)
      domains.push_back(related.item.name);
  // The list must hold Width alone: the link to Depth has to be removed, not just a new one added
  // beside it.
  EXPECT_EQ(std::vector<std::string>{"Width"}, domains);
  EXPECT_EQ("1", value("select count(*) from pragma_table_info('Wells') where name = 'Note'"));
  EXPECT_EQ("Width", db_->describe<Table>("Wells").get_field("Level").get_domain());

  // Dropping a column rebuilds the table without it.
  Table_definition dropped = db_->describe<Table>("Wells");
  dropped.delete_field("Note");
  Details::Table_schema::update(db_, dropped);
  EXPECT_EQ("0", value("select count(*) from pragma_table_info('Wells') where name = 'Note'"));
  expect_sound_file();
}

} // namespace
