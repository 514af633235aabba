// A shape file set as a table of a geodatabase, in the two ways an
// application asks for: read in place through the "SHAPEFILE" module (the
// catalog item, the virtual table and its geometry registration, written
// together or not at all), or copied row by row into a new geodatabase
// file that no longer needs the set.
#include "data_sources/shape_file.h"
#include "data_sources/shape_file_module.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/table.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_schema.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Data_sources {

using Geodatabase::Row_value;
using Geodatabase::Value_type;

namespace {

// The geometry type code and coordinate dimension the geometry metadata
// keeps for a virtual table's column. Refused before anything is written:
// the module has no record form for these types.
std::pair<int, int> geometry_column_codes(const Geodatabase::Field_definition& field)
{
  int code = 0;
  switch (field.get_shape_type()) {
  case Geometry::Geometry::enum_point:
    code = 1;
    break;
  case Geometry::Geometry::enum_line:
    code = 2;
    break;
  case Geometry::Geometry::enum_multi_point:
    code = 4;
    break;
  case Geometry::Geometry::enum_polyline:
    code = 5;
    break;
  case Geometry::Geometry::enum_polygon:
    code = 6;
    break;
  case Geometry::Geometry::enum_envelope:
  case Geometry::Geometry::enum_bezier:
  case Geometry::Geometry::enum_elliptic_arc:
    throw Geodatabase::Invalid_shape_type_exception(
        "Bezier, elliptic arc and envelope are not supported types for a geometry field",
        Common::component_geodatabase);
  default:
    break;
  }
  if (field.get_has_z())
    code += 1000;
  if (field.get_has_m())
    code += 2000;
  const int dimension =
      field.get_has_z() ? (field.get_has_m() ? 4 : 3) : (field.get_has_m() ? 5 : 2);
  return {code, dimension};
}

// Widens the x and y bounds of the layer row; the z and m bounds are left
// as they are (a shape header's 2D extent says nothing about them).
void widen_layer_extent(std::shared_ptr<Geodatabase::Database>& db, const std::string& table,
                        const Geometry::Envelope& extent)
{
  if (extent.is_empty())
    return;
  Geodatabase::Command update = db->create_command(
      "update GDB_Layers set minx = min(?1, minx), maxx = max(?2, maxx), miny = min(?3, "
      "miny), maxy = max(?4, maxy) where table_name = ?5 collate nocase");
  update.bind(1, extent.get_xmin());
  update.bind(2, extent.get_xmax());
  update.bind(3, extent.get_ymin());
  update.bind(4, extent.get_ymax());
  update.bind(5, Geodatabase::unquote_name(table));
  update.execute();
}

// The catalog item, the virtual table over the set and, with a geometry
// field, its metadata row and registration; one transaction, so a refusal
// at any step leaves the database as it was.
void create_shape_file_table(std::shared_ptr<Geodatabase::Database>& db,
                             const Geodatabase::Table_definition& definition,
                             const std::string& path)
{
  const std::string name = definition.get_name();
  const std::string geometry = definition.get_field_name(Value_type::geometry);
  std::pair<int, int> codes{0, 2};
  if (!geometry.empty())
    codes = geometry_column_codes(definition.get_field(geometry));

  std::unique_ptr<Geodatabase::Transaction> transaction = db->create_transaction();
  transaction->start();
  db->get_catalog_dataset_().create_item({Geodatabase::Item_type::table_item_type, name},
                                         definition, nullptr);
  db->connection().create_virtual_table(Geodatabase::quote_name(name), "SHAPEFILE", path);
  if (!geometry.empty()) {
    const Geodatabase::Field_definition& field = definition.get_field(geometry);
    // A copy: the lookup changes the reference, which the definition shares.
    auto reference = std::make_shared<Geodatabase::Spatial_ref>(*field.get_spatial_ref());
    reference->check_custom_srid(db);
    Geodatabase::Command insert = db->create_command(
        "insert into st_geometry_columns (f_table_name, f_geometry_column, geometry_type, "
        "coord_dimension, srid, spatial_index_type) values (?, ?, ?, ?, ?, ?)");
    insert.bind(1, Geodatabase::unquote_name(name));
    insert.bind(2, Geodatabase::unquote_name(geometry));
    insert.bind(3, codes.first);
    insert.bind(4, codes.second);
    insert.bind(5, reference->get_srid());
    for (const Geodatabase::Index_definition& index : definition.get_indexes_())
      if (index.get_type() == Geodatabase::Index_definition::Index_type::spatial)
        insert.bind(6, std::string("VIRTUALXY"));
    insert.execute();
    Geodatabase::register_table_with_velm(db, definition);
    widen_layer_extent(db, name, definition.get_extent());
  }
  transaction->commit();
}

// One attribute or the geometry into parameter i of the generated insert;
// a null stays unbound (NULL).
void bind_value(Geodatabase::Database_command& command, int i, const Row_value& value)
{
  switch (value.get_type()) {
  case Value_type::int16:
    command.bind(i, static_cast<short>(value));
    break;
  case Value_type::int32:
    command.bind(i, static_cast<int>(value));
    break;
  case Value_type::int64:
  case Value_type::OID:
    command.bind(i, static_cast<long long>(value));
    break;
  case Value_type::float32:
    command.bind(i, static_cast<float>(value));
    break;
  case Value_type::float64:
    command.bind(i, static_cast<double>(value));
    break;
  case Value_type::date:
    command.bind(i, static_cast<Common::Date_time>(value), true);
    break;
  case Value_type::text:
  case Value_type::XML:
    command.bind(i, static_cast<std::string>(value));
    break;
  case Value_type::GUID:
  case Value_type::globalID:
    command.bind(i, static_cast<boost::uuids::uuid>(value));
    break;
  case Value_type::blob:
    command.bind(i, static_cast<std::vector<unsigned char>>(value));
    break;
  case Value_type::geometry: {
    const auto shape = static_cast<std::shared_ptr<Geometry::Geometry>>(value);
    if (shape)
      command.bind_geometry(i, shape, false);
    break;
  }
  default:
    break;
  }
}

} // namespace

std::shared_ptr<Geodatabase::Table> add_shapefile(std::shared_ptr<Geodatabase::Database>& db,
                                                  const std::string& path)
{
  Geodatabase::Table_definition definition;
  {
    // Only to describe the set: the virtual table opens a reader of its own.
    Shape_file::Shape_file shape_file;
    if (!shape_file.open(path))
      throw std::runtime_error("Shape file not found: " + path);
    definition = shape_file.describe();
  }
  create_shape_file_table(db, definition, path);
  return Geodatabase::Details::Table_schema::open(db, definition.get_name());
}

namespace Shape_file {

bool Shape_file::export_to_database(const std::string& path)
{
  if (!is_open())
    return false;
  std::shared_ptr<Geodatabase::Database> db =
      Geodatabase::create_database(path, Geodatabase::Create_option::overwrite_existing, 4096);
  try {
    copy_rows_(db);
  } catch (...) {
    // A copy cut short is no copy: the file goes, the error passes on.
    Geodatabase::delete_database(db);
    throw;
  }
  Geodatabase::close(db);
  return true;
}

void Shape_file::copy_rows_(std::shared_ptr<Geodatabase::Database>& db)
{
  Geodatabase::Table_definition definition = describe();
  std::shared_ptr<Geodatabase::Table> table = Geodatabase::Details::Table_schema::create(
      db, definition, Geodatabase::Create_option::fail_existing);
  const Geodatabase::Table_definition& stored = table->describe();

  // Every field but the object id, which the file numbers itself.
  std::vector<std::string> fields;
  const Geodatabase::Field_definition* geometry = nullptr;
  for (const Geodatabase::Field_definition& field : stored.get_fields_()) {
    if (field.get_type() == Value_type::OID)
      continue;
    fields.push_back(Geodatabase::unquote_name(field.get_name()));
    if (field.get_type() == Value_type::geometry && geometry == nullptr)
      geometry = &field;
  }
  std::unique_ptr<Geodatabase::Database_command> insert = db->create_database_command_();
  insert->set_table_to_write(Geodatabase::unquote_name(stored.get_name()));
  insert->set_fields_to_write(fields);
  if (geometry != nullptr) {
    insert->set_spatial_ref(geometry->get_spatial_ref());
    insert->set_geometry_storage(geometry->get_geometry_storage());
  }
  insert->prepare(Geodatabase::Database_command::Type::insert, &stored);

  std::unique_ptr<Geodatabase::Transaction> transaction = db->create_transaction();
  transaction->start();
  const int rows = get_row_count();
  for (int row = 0; row < rows; ++row) {
    const auto values = get_field_values(row);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const auto found = values.find(fields[i]);
      if (found != values.end())
        bind_value(*insert, static_cast<int>(i) + 1, found->second);
    }
    insert->execute();
    insert->reset();
    insert->clear_bindings();
  }
  if (geometry != nullptr)
    widen_layer_extent(db, stored.get_name(), *get_extent());
  transaction->commit();
  insert.reset();
  Geodatabase::Details::Table_schema::close(table);
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
