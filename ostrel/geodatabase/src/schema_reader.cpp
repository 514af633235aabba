// Schema readers over SQLite's pragmas. A foreign GeoPackage may declare a
// text width we cannot read ("text(abc)"); such a field reads with width
// 0 rather than failing the whole table, since a width is only a hint.
// The pragmas are read through their table-valued forms with the name
// bound, so that the compiled statements are kept and reused: describing
// a schema runs them once per table and index, and compiling them anew
// each time was most of the cost of a catalog lookup.
#include "geodatabase/schema_reader.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/catalog_lookup.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/sql_type_mapping.h"
#include "geodatabase/sqlite_database.h"

#include "kept_statement.h"

#include "common/string_utils.h"

#include <boost/algorithm/string/predicate.hpp>

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

int declared_width(const std::string& declared)
{
  const std::size_t open = declared.find('(');
  const std::size_t close = declared.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return 0;
  try {
    return Common::to_number<int>(declared.substr(open + 1, close - open - 1));
  } catch (const std::runtime_error&) {
    return 0;
  }
}

bool is_virtual_table(Database& db, const std::string& table)
{
  auto* sqlite = dynamic_cast<Sqlite_database*>(&db.connection());
  return sqlite != nullptr && sqlite->is_virtual_table(unquote_name(table));
}

} // namespace

std::vector<Field_definition> populate_field_definitions(std::shared_ptr<Database> db,
                                                         const std::string& table)
{
  std::vector<Field_definition> fields;
  const bool geopackage = db->get_database_type() == 2;
  Cursor info = kept_query(*db, "select name, type, pk, \"notnull\" from pragma_table_info(?)");
  info.bind(1, unquote_name(table));
  while (info.next()) {
    const std::string name = info["name"];
    const std::string declared = info["type"];
    Value_type type = get_type(declared);
    if (static_cast<int>(info["pk"]) == 1 &&
        (type == Value_type::int16 || type == Value_type::int32 || type == Value_type::int64))
      type = Value_type::OID;
    if (is_change_tracking_field(name))
      continue;
    // SQLite lists the exact name; a definition holds it as a caller hands it.
    Field_definition field(held_name(name), type, 0);
    if (type == Value_type::text)
      field.set_width(declared_width(declared));
    else if (geopackage && boost::algorithm::iequals(declared, "DATE"))
      field.set_width(10);
    if (type != Value_type::OID && type != Value_type::globalID)
      field.set_nullable(static_cast<int>(info["notnull"]) == 0);
    if (type == Value_type::geometry && is_virtual_table(*db, table))
      field.set_geometry_storage_(Geometry_storage::shape_record);
    fields.push_back(field);
  }
  return fields;
}

std::vector<Index_definition>
populate_index_definitions(std::shared_ptr<Database> db, const std::string& table,
                           const std::vector<Field_definition>& fields)
{
  std::string geometry_field;
  std::string oid_field;
  Geometry_storage storage = Geometry_storage::compressed_shape;
  for (const Field_definition& field : fields) {
    if (field.get_type() == Value_type::geometry) {
      geometry_field = field.get_name();
      storage = field.get_geometry_storage();
    } else if (field.get_type() == Value_type::OID) {
      oid_field = field.get_name();
    }
  }

  std::vector<Index_definition> indexes;
  Cursor list = kept_query(*db, "select name, \"unique\" from pragma_index_list(?)");
  list.bind(1, unquote_name(table));
  while (list.next()) {
    const std::string name = list["name"];
    if (name.rfind("sqlite_autoindex_", 0) == 0)
      continue;
    Index_definition index(name, static_cast<int>(list["unique"]) != 0
                                     ? Index_definition::Index_type::unique
                                     : Index_definition::Index_type::normal);
    bool on_oid = false;
    bool tracking_index = false;
    Cursor info = kept_query(*db, "select name from pragma_index_info(?)");
    info.bind(1, name);
    while (info.next()) {
      const std::string column = held_name(info["name"]);
      if (is_change_tracking_field(column)) {
        // After the object id it is one of the indexes change tracking
        // keeps for itself.
        if (on_oid) {
          tracking_index = true;
          break;
        }
        continue;
      }
      index.add_field(column);
      if (column == oid_field)
        on_oid = true;
    }
    if (tracking_index || index.get_fields_().empty())
      continue;
    if (index.get_fields_().size() == 1 && on_oid)
      index.set_type(Index_definition::Index_type::primary_key);
    indexes.push_back(index);
  }

  if (geometry_field.empty())
    return indexes;
  const std::string spatial = create_spatial_index_name(table, geometry_field, storage);
  // The spatial index is a table with columns: found by name through the
  // schema's hash (letter case ignored), where listing tables reads them all.
  Cursor found = kept_query(*db, "select 1 from pragma_table_info(?) limit 1");
  found.bind(1, unquote_name(spatial));
  if (found.next()) {
    indexes.emplace_back(spatial, Index_definition::Index_type::spatial, geometry_field);
  } else if (schema_item_exists(db, "st_geometry_columns", "table")) {
    Cursor type = kept_query(*db, "SELECT \"spatial_index_type\" FROM \"st_geometry_columns\" "
                                  "WHERE \"f_table_name\" = ? collate nocase");
    type.bind(1, unquote_name(table));
    if (type.next() && !type["spatial_index_type"].is_null() &&
        static_cast<std::string>(type["spatial_index_type"]) == "VIRTUALXY")
      indexes.emplace_back("VIRTUALXY", Index_definition::Index_type::spatial, geometry_field);
  }
  return indexes;
}

std::vector<Field_definition> get_change_tracking_fields(std::shared_ptr<Database>& db,
                                                         const std::string& table)
{
  std::vector<Field_definition> fields;
  Cursor info = kept_query(*db, "select name, type from pragma_table_info(?)");
  info.bind(1, unquote_name(table));
  while (info.next()) {
    const std::string name = info["name"];
    if (is_change_tracking_field(name))
      fields.emplace_back(name, get_type(static_cast<std::string>(info["type"])), 0);
  }
  return fields;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
