// The read-only catalog of a GeoPackage. Names are always bound, never
// pasted into the SQL, and looked up without regard to letter case in every
// GeoPackage table, as the contents table's lookup does: a table named in
// another case keeps its geometry.
#include "geodatabase/geopackage_catalog.h"

#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/schema_reader.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

#include <strings.h>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// A reference the file names by its EPSG code is made from the code, so it
// keeps its well-known id: made from the definition text alone it has none,
// and a map in the same coordinate system by id would not take the table's
// layer as its own. A code the library does not know falls back to the text.
Field_definition geometry_field(const std::string& column, int shape_type, Cursor& reference)
{
  const std::string definition = reference["definition"];
  // The null checks come before the conversions, so a reference without an organization or code
  // goes straight to its text. The cursor must already stand on the row.
  if (!reference["organization"].is_null() && !reference["organization_coordsys_id"].is_null() &&
      strcasecmp(static_cast<std::string>(reference["organization"]).c_str(), "EPSG") == 0) {
    const int code = reference["organization_coordsys_id"];
    // Zero and negative codes are not tried against the library.
    if (code > 0) {
      // The catch takes every standard exception, so a failed construction continues to the return
      // below and does not fail the opening of the table.
      try {
        return Field_definition(column, shape_type, Geometry::Spatial_reference::Code(code));
      } catch (const std::exception&) {
        // A code the geometry engine does not know: made from the text below.
      }
    }
  }
  return Field_definition(column, shape_type, definition);
}

using Geometry_type = Geometry::Geometry::Geometry_type;

// The refusals of the writers carry the common component, as callers of
// the GeoPackage reader match them.
[[noreturn]] void refuse(const char* message)
{
  throw Common::Not_implemented_exception(message, Common::component_common);
}

// Attributes and namespaces belong to a start tag, so they are added before end_start_element
// closes it. The elements that follow are children of DEWorkspace up to its end element.
std::string make_workspace_document()
{
  Xml_writer writer;
  writer.begin_start_element("DEWorkspace");
  writer.add_attribute(Xml_types::XSITYPE, "typens:DEWorkspace");
  add_namespaces(writer);
  writer.end_start_element();
  write_element(writer, "CatalogPath", "\\");
  write_empty_element(writer, "Name");
  write_element(writer, "ChildrenExpanded", "false");
  write_element(writer, "WorkspaceType", "wexoLocalDatabaseWorkspace");
  writer.begin_start_element("WorkspaceFactoryProgID");
  writer.end_empty_element();
  writer.begin_start_element("ConnectionString");
  writer.end_empty_element();
  writer.begin_start_element("ConnectionInfo");
  writer.add_attribute(Xml_types::XSI_IS_NIL, "true");
  writer.end_empty_element();
  writer.begin_start_element("Domains");
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfDomain");
  writer.end_empty_element();
  write_element(writer, "MajorVersion", "0");
  write_element(writer, "MinorVersion", "0");
  write_element(writer, "BugfixVersion", "0");
  writer.begin_start_element("Realm");
  writer.end_empty_element();
  writer.add_end_element("DEWorkspace");
  // The string is built from an explicit length, so it does not rely on the writer's buffer being
  // terminated.
  const std::size_t length = writer.get_byte_len();
  return std::string(writer.get_bytes(), length);
}

} // namespace

const std::string& geopackage_workspace_document()
{
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The language makes this initialization run once even when threads race to it.
  static const std::string document = make_workspace_document();
  return document;
}

// The match is exact, and any other data type becomes unknown_item_type, so one unfamiliar row
// does not make list() fail.
Item_type Item_type_from_gpkg_type(const std::string& data_type)
{
  if (data_type == "features")
    return Item_type::table_item_type;
  if (data_type == "tiles")
    return Item_type::tiles_item_type;
  return Item_type::unknown_item_type;
}

// The reverse direction is strict: only tables and tiles have a name to search for, and
// unknown_item_type throws because it stands for no single data type.
std::string Gpkg_type_from_item_type(Item_type type)
{
  if (type == Item_type::table_item_type)
    return "features";
  if (type == Item_type::tiles_item_type)
    return "tiles";
  throw Item_not_found_exception("Item type not supported in Geopackage",
                                 Common::component_geodatabase);
}

Geometry_type Geometry_type_from_gpkg_type(const std::string& name)
{
  // Single and multi-part names share one kind: LINESTRING and MULTILINESTRING both become a
  // polyline. A point and a multipoint stay apart.
  static const std::pair<const char*, Geometry_type> types[] = {
      {"POINT", Geometry_type::enum_point},
      {"MULTILINESTRING", Geometry_type::enum_polyline},
      {"MULTIPOLYGON", Geometry_type::enum_polygon},
      {"MULTIPOINT", Geometry_type::enum_multi_point},
      {"LINESTRING", Geometry_type::enum_polyline},
      {"POLYGON", Geometry_type::enum_polygon}};
  for (const auto& type : types)
    if (strcasecmp(name.c_str(), type.first) == 0)
      return type.second;
  // A generic name such as GEOMETRY ends here as unknown, without an exception.
  return Geometry_type::enum_unknown;
}

Geopackage_catalog::~Geopackage_catalog() = default;

// The catalog holds the database weakly and so does not keep it alive. Callers keep the returned
// pointer in a local for as long as they use cursors on it.
std::shared_ptr<Database> Geopackage_catalog::database_() const
{
  std::shared_ptr<Database> db = database_weak_.lock();
  if (!db)
    throw Common::Internal_error_exception("catalog without a database",
                                           Common::component_geodatabase);
  return db;
}

void Geopackage_catalog::open_catalog_dataset(std::shared_ptr<Database>& db)
{
  // Must run before any method that calls database_(), which throws until this pointer is set. It
  // is set before the check below and stays set when that check throws.
  database_weak_ = db;
  // The presence of the contents table is the whole test for a GeoPackage here; a view of that
  // name does not count.
  if (!db->query("select 1 from sqlite_master where type = 'table' and name = 'gpkg_contents'")
           .next())
    throw Item_not_found_exception("gpkg_contents", Common::component_geodatabase);
}

void Geopackage_catalog::create_catalog_dataset(std::shared_ptr<Database>&)
{
  refuse("Cannot create Geopackage databases");
}

std::vector<Catalog_item_reference> Geopackage_catalog::list()
{
  // Rows of every data type are returned, including those whose type maps to unknown_item_type.
  std::shared_ptr<Database> db = database_();
  Cursor rows = db->query("SELECT table_name, data_type FROM gpkg_contents");
  std::vector<Catalog_item_reference> items;
  while (rows.next())
    items.push_back({Item_type_from_gpkg_type(rows["data_type"]), rows["table_name"]});
  return items;
}

std::vector<std::string> Geopackage_catalog::list(const Item_type& type)
{
  // Mapped before the database is touched, so an unsupported type throws and does not give an
  // empty list.
  const std::string data_type = Gpkg_type_from_item_type(type);
  std::shared_ptr<Database> db = database_();
  Cursor rows = db->query("SELECT table_name FROM gpkg_contents where data_type = ?");
  rows.bind(1, data_type);
  std::vector<std::string> names;
  while (rows.next())
    names.push_back(rows["table_name"]);
  return names;
}

bool Geopackage_catalog::item_exists(const Catalog_item_reference& item)
{
  // Tiles are listed by list() but do not exist as items here, in line with get_item_definition,
  // which refuses them too.
  if (item.type != Item_type::table_item_type)
    return false;
  std::shared_ptr<Database> db = database_();
  // Only the name ignores case. The data type must be exactly "features", so a tiles entry with
  // the same name does not match.
  Cursor rows = db->query(
      "SELECT 1 FROM gpkg_contents WHERE table_name = ? collate nocase AND data_type = ?");
  rows.bind(1, item.name);
  rows.bind(2, std::string("features"));
  return rows.next();
}

Item_record Geopackage_catalog::get_item_definition(const Catalog_item_reference& item)
{
  // The workspace has no row to look up: its document is fixed, and this branch returns without
  // needing an open database.
  if (item.type == Item_type::workspace_item_type) {
    // The document with its terminating zero, as stored documents are read.
    const std::string& document = geopackage_workspace_document();
    std::vector<unsigned char> bytes(document.begin(), document.end());
    bytes.push_back(0);
    return Item_record(Item_type::workspace_item_type, std::move(bytes), -1);
  }
  if (item.type != Item_type::table_item_type)
    throw Item_not_found_exception("Item type not supported by Geopackage",
                                   Common::component_geodatabase);
  std::shared_ptr<Database> db = database_();
  std::vector<Field_definition> fields = populate_field_definitions(db, item.name);
  // A table without any fields is treated as not found.
  if (fields.empty())
    throw Item_not_found_exception(item.name, Common::component_geodatabase);

  Cursor geometry = db->query("select column_name, geometry_type_name, z, m, srs_id from "
                              "gpkg_geometry_columns where table_name = ? collate nocase");
  geometry.bind(1, item.name);
  // The row is optional. A table without one keeps its fields as the SQLite schema gave them.
  if (geometry.next()) {
    const std::string column = geometry["column_name"];
    const int srs_id = geometry["srs_id"];
    Cursor reference =
        db->query("select srs_id, definition, organization, organization_coordsys_id "
                  "from gpkg_spatial_ref_sys where srs_id = ?");
    reference.bind(1, srs_id);
    // A geometry column whose srs_id has no reference row is refused here. The row also has to be
    // fetched before geometry_field reads from the cursor.
    if (!reference.next())
      throw Item_not_found_exception("gpkg_spatial_ref_sys", Common::component_geodatabase);
    Field_definition field = geometry_field(
        column, Geometry_type_from_gpkg_type(geometry["geometry_type_name"]), reference);
    // This is the file's own srs_id, which may differ from the EPSG code used to build the
    // reference. Blob headers carry the file's id, and read_geopackage_header compares it with the
    // column's.
    field.get_spatial_ref()->set_srid(srs_id);
    field.set_geometry_storage_(Geometry_storage::geopackage);
    // GeoPackage stores 0 for prohibited, 1 for mandatory and 2 for optional, so a column with
    // optional z values counts as having them. The same holds for m below.
    field.set_has_z(static_cast<int>(geometry["z"]) > 0);
    field.set_has_m(static_cast<int>(geometry["m"]) > 0);
    // A geometry column that is not one of the table's own is left out.
    const auto own = find_by_name(fields, column);
    // Replaced in place, so the field keeps its position among the table's columns.
    if (own != fields.end())
      fields[static_cast<std::size_t>(own - fields.begin())] = field;
  }

  Geometry::Envelope extent;
  Cursor contents = db->query(
      "SELECT min_x, min_y, max_x, max_y FROM gpkg_contents where table_name = ? collate nocase");
  contents.bind(1, item.name);
  // With no contents row, or a null min_x, the extent stays as default-constructed.
  if (contents.next() && !contents["min_x"].is_null())
    extent.set_coords(contents["min_x"], contents["min_y"], contents["max_x"], contents["max_y"]);
  // Runs after the geometry field has been replaced, so the indexes are read against the final
  // fields, and before those fields are moved into the record.
  std::vector<Index_definition> indexes = populate_index_definitions(db, item.name, fields);
  // This record carries no document, and Item_record::get_item_definition refuses an empty one.
  // Its fields, indexes and extent reach a definition through set_nonreg_item_definition.
  return Item_record(Item_type::table_item_type, std::move(indexes), std::move(fields),
                     std::move(extent), -1);
}

void Geopackage_catalog::create_item(const Catalog_item_reference&, const Item_definition&,
                                     const std::vector<unsigned char>*)
{
  // Like the other writers below, this throws before looking at its arguments, so the file is left
  // untouched.
  refuse("Cannot create datasets in Geopackage databases");
}

void Geopackage_catalog::update_item(const Catalog_item_reference&, const Item_definition&,
                                     const std::vector<unsigned char>*)
{
  refuse("Cannot update dataset schema in Geopackage databases");
}

void Geopackage_catalog::delete_item(const Catalog_item_reference&)
{
  refuse("Cannot delete datasets Geopackage databases");
}

void Geopackage_catalog::create_relationship_between_items(const Relationship_type&,
                                                           const Catalog_item_reference&,
                                                           const Catalog_item_reference&)
{
  refuse("Cannot create datasets in Geopackage databases");
}

void Geopackage_catalog::delete_relationship_between_items(const Catalog_item_reference&,
                                                           const Catalog_item_reference&)
{
  refuse("Cannot delete datasets Geopackage databases");
}

void Geopackage_catalog::update_replica_definition(Sync_replica_definition&)
{
  refuse("Replicas not supported in Geopackage databases");
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
