// The companions of a table with attachments, found through the catalog and
// made with the base table.
#include "geodatabase/attachment_manager.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

std::string with_suffix(const std::string& table, const char* suffix)
{
  if (is_quoted_name(table))
    return quote_name(unquote_name(table) + suffix);
  return table + suffix;
}

} // namespace

std::string attach_table_name(const std::string& table)
{
  return with_suffix(table, "__ATTACH");
}

std::string attach_rel_name(const std::string& table)
{
  return with_suffix(table, "__ATTACHREL");
}

Attachment_manager::Attachment_manager(std::shared_ptr<Database> db, std::string table)
    : db_(db), table_name_(std::move(table))
{
  if (!db->has_catalog_dataset_())
    return;
  Catalog_item_reference base{Item_type::table_item_type, table_name_};
  db->get_catalog_dataset_().for_each_relationship_class(
      base, [this](Relationship_class_definition& relationship) {
        if (relationship.get_is_attachment_relationship()) {
          relationship_class_ = relationship.get_name();
          attachment_table_ = relationship.get_destination_table();
        }
        return false;
      });
}

void Attachment_manager::enable_attachments(std::shared_ptr<Database> db,
                                            const Table_definition& base)
{
  const std::string origin = base.get_name();
  const bool by_global_id = !base.get_field_name(Value_type::globalID).empty();
  const char* foreign_key = by_global_id ? "REL_GLOBALID" : "REL_OBJECTID";

  Table_definition table;
  table.set_name(attach_table_name(origin));
  table.add_field(Field_definition("ATTACHMENTID", Value_type::OID, 0),
                  Create_option::fail_existing);
  table.add_field(Field_definition(foreign_key, by_global_id ? Value_type::GUID : Value_type::int64,
                                   Field_definition::not_nullable, 0),
                  Create_option::fail_existing);
  table.add_field(
      Field_definition("CONTENT_TYPE", Value_type::text, Field_definition::not_nullable, 150),
      Create_option::fail_existing);
  table.add_field(
      Field_definition("ATT_NAME", Value_type::text, Field_definition::not_nullable, 250),
      Create_option::fail_existing);
  table.add_field(
      Field_definition("DATA_SIZE", Value_type::int32, Field_definition::not_nullable, 0),
      Create_option::fail_existing);
  table.add_field(Field_definition("DATA", Value_type::blob, 0), Create_option::fail_existing);
  if (by_global_id)
    table.add_field(Field_definition("GLOBALID", Value_type::globalID, 0),
                    Create_option::fail_existing);
  table.set_change_tracked(base.get_change_tracked());
  Details::Table_schema::create(db, table, Create_option::fail_existing);

  Relationship_class_definition relationship;
  relationship.set_name(attach_rel_name(origin));
  relationship.set_origin_table(origin);
  relationship.set_origin_foreign_key(foreign_key);
  relationship.set_origin_primary_key(by_global_id ? base.get_field_name(Value_type::globalID)
                                                   : base.get_field_name(Value_type::OID));
  relationship.set_destination_table(table.get_name());
  relationship.set_cardinality(Relationship_class_definition::Cardinality::one_to_many);
  relationship.set_composite(true);
  relationship.set_is_attachment_relationship_();
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  const Catalog_item_reference item{Item_type::relationship_class_item_type,
                                    relationship.get_name()};
  catalog.create_item(item, relationship, nullptr);
  for (const std::string& end : {origin, table.get_name()})
    catalog.create_relationship_between_items(Relationship_type::datasets_related_through,
                                              {Item_type::table_item_type, end}, item);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
