// One catalog item as stored, and how it becomes a definition: the
// document is read by the definition's own reader, and a table or
// relationship class then takes the fields and indexes that the SQLite
// schema reported, which are the truth about the stored columns.
#include "geodatabase/catalog_dataset.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

template <typename Definition>
Definition& as_kind(Item_definition& definition)
{
  auto* kind = dynamic_cast<Definition*>(&definition);
  if (kind == nullptr)
    throw Wrong_item_type_exception("", component);
  return *kind;
}

} // namespace

Item_record::Item_record(Item_type type, std::vector<unsigned char>&& definition,
                         long long dataset_id)
    : type_(type), definition_(std::move(definition)), dataset_id_(dataset_id)
{
}

Item_record::Item_record(Item_type type, std::vector<unsigned char>&& definition,
                         std::vector<Index_definition>&& indexes,
                         std::vector<Field_definition>&& fields, Geometry::Envelope&& extent,
                         long long dataset_id)
    : type_(type), definition_(std::move(definition)), indexes_(std::move(indexes)),
      fields_(std::move(fields)), extent_(std::move(extent)), dataset_id_(dataset_id)
{
}

Item_record::Item_record(Item_type type, std::vector<Index_definition>&& indexes,
                         std::vector<Field_definition>&& fields, Geometry::Envelope&& extent,
                         long long dataset_id)
    : type_(type), indexes_(std::move(indexes)), fields_(std::move(fields)),
      extent_(std::move(extent)), dataset_id_(dataset_id)
{
}

Item_record::Item_record(Item_type type, std::vector<Index_definition>&& indexes,
                         std::vector<Field_definition>&& fields, long long dataset_id)
    : type_(type), indexes_(std::move(indexes)), fields_(std::move(fields)), dataset_id_(dataset_id)
{
}

void Item_record::get_item_definition(Item_definition& definition)
{
  // A row whose Definition is empty has no document to read: refused here
  // rather than handed to the reader as a zero-length buffer.
  if (definition_.empty() ||
      definition_.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw Bad_xml_exception("", component);
  // The kind is checked before anything is read into the definition.
  if (type_ == Item_type::table_item_type)
    as_kind<Table_definition>(definition);
  else if (type_ == Item_type::relationship_class_item_type)
    as_kind<Relationship_class_definition>(definition);
  else if (definition.get_item_type() != type_)
    throw Wrong_item_type_exception("", component);

  // The reader scans only the bytes it is given and needs no terminator.
  Xml_reader reader;
  if (!reader.load(reinterpret_cast<const char*>(definition_.data()),
                   static_cast<int>(definition_.size())))
    throw Bad_xml_exception("", component);
  definition.read_(reader);
  definition.set_dataset_id_(dataset_id_);
  if (type_ == Item_type::table_item_type) {
    auto& table = as_kind<Table_definition>(definition);
    table.set_fields_and_indexes_(std::move(fields_), std::move(indexes_));
    table.set_extent_(std::move(extent_));
  } else if (type_ == Item_type::relationship_class_item_type) {
    as_kind<Relationship_class_definition>(definition)
        .set_fields_and_indexes_(std::move(fields_), std::move(indexes_));
  }
  fields_.clear();
  indexes_.clear();
}

void Item_record::set_nonreg_item_definition(const std::string& name, Table_definition& definition)
{
  definition.set_name(name);
  definition.set_fields_and_indexes_(std::move(fields_), std::move(indexes_));
  definition.set_extent_(std::move(extent_));
  fields_.clear();
  indexes_.clear();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
