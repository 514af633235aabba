// The catalog's bookkeeping of a table kept in step with its rows (the
// object-id generator, the stored extent), the special tables a database
// makes (virtual tables of a module, the geometry views of a collection
// table) and the statements that carry a changed key into related tables.
// None of them keeps state in the Database.
#include "geodatabase/database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database_.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/table_schema.h"

#include "geometry/vertex_description.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr int component = Common::component_geodatabase;

// The st_geometry_columns code of a shape type: 1 point, 2 line, 4
// multipoint, 5 polyline, 6 polygon, 0 another; +1000 with Z, +2000 with M.
int virtual_geometry_type(const Field_definition& field)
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
    throw Invalid_shape_type_exception(
        "Bezier, elliptic arc and envelope are not supported types for a geometry field",
        component);
  default:
    break;
  }
  return code + (field.get_has_z() ? 1000 : 0) + (field.get_has_m() ? 2000 : 0);
}

int virtual_coordinate_dimension(const Field_definition& field)
{
  if (field.get_has_z())
    return field.get_has_m() ? 4 : 3;
  return field.get_has_m() ? 5 : 2;
}

} // namespace

// The row is named by its row id: an update that may touch several rows
// of the generators' key would open a statement journal on every call.
// The registration is looked up once, as the statement is made: an
// inserting table runs it for every row, and a name compared ignoring case
// cannot use the registry's index. A table not registered yet keeps the
// lookup by name, so a later registration is still found.
std::unique_ptr<Database_command> Database::create_oid_generator_command_(const std::string& table)
{
  std::unique_ptr<Database_command> lookup = create_database_command_();
  lookup->set_sql(
      "select registration_id from GDB_TableRegistry where table_name = ?1 collate nocase");
  lookup->prepare(Database_command::Type::query, nullptr);
  lookup->bind(1, unquote_name(table));
  const bool registered = lookup->next();
  const std::string registration =
      registered ? "?2"
                 : "(select registration_id from GDB_TableRegistry where table_name = ?2 "
                   "collate nocase)";
  std::unique_ptr<Database_command> command = create_database_command_();
  command->set_sql("update GDB_RowIDGenerators set base_id = ?1 where rowid = (select g.rowid "
                   "from GDB_RowIDGenerators g where g.registration_id = " +
                   registration + ") and base_id < ?1");
  command->reuse_compiled_statement();
  command->prepare(Database_command::Type::update, nullptr);
  if (registered)
    command->bind(2, lookup->get_as_int64(0));
  else
    command->bind(2, unquote_name(table));
  return command;
}

void raise_oid_generator_(Database_command& command, long long object_id)
{
  command.reset();
  command.bind(1, object_id + 1);
  command.execute();
}

void Database::update_oid_generator(const std::string& table, long long object_id)
{
  raise_oid_generator_(*create_oid_generator_command_(table), object_id);
}

// Only the ordinates the envelope has are written: min(NULL, x) is NULL in
// SQLite, so binding nothing for Z would wipe a Z-aware layer's bounds, and
// a bound stored as NULL takes the envelope's through coalesce.
void Database::update_extent_(const std::string& table, const Geometry::Envelope& envelope)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  if (envelope.is_empty())
    return;
  const bool geodatabase = get_catalog_dataset_().is_geodatabase();
  struct Bound {
    const char* column;
    const char* function;
    double value;
  };
  std::vector<Bound> bounds{{geodatabase ? "minx" : "min_x", "min", envelope.get_xmin()},
                            {geodatabase ? "maxx" : "max_x", "max", envelope.get_xmax()},
                            {geodatabase ? "miny" : "min_y", "min", envelope.get_ymin()},
                            {geodatabase ? "maxy" : "max_y", "max", envelope.get_ymax()}};
  if (geodatabase) {
    if (envelope.has_attribute(Semantics::enum_z)) {
      const Geometry::Envelope_1D z = envelope.query_interval(Semantics::enum_z, 0);
      bounds.push_back({"minz", "min", z.vmin});
      bounds.push_back({"maxz", "max", z.vmax});
    }
    if (envelope.has_attribute(Semantics::enum_m)) {
      const Geometry::Envelope_1D m = envelope.query_interval(Semantics::enum_m, 0);
      bounds.push_back({"minm", "min", m.vmin});
      bounds.push_back({"maxm", "max", m.vmax});
    }
  }
  std::string sql = geodatabase ? "update GDB_Layers set " : "update gpkg_contents set ";
  for (std::size_t i = 0; i < bounds.size(); ++i)
    sql += std::string(i == 0 ? "" : ", ") + bounds[i].column + " = " + bounds[i].function +
           "(?, coalesce(" + bounds[i].column + ", ?))";
  sql += " where table_name = ? collate nocase";
  std::unique_ptr<Database_command> command = create_database_command_();
  command->set_sql(sql);
  command->reuse_compiled_statement();
  command->prepare(Database_command::Type::update, nullptr);
  int index = 1;
  for (const Bound& bound : bounds) {
    command->bind(index++, bound.value);
    command->bind(index++, bound.value);
  }
  command->bind(index, unquote_name(table));
  command->execute();
  command->clear_bindings();
}

std::shared_ptr<Table> Database::create_virtual_table(const Table_definition& definition,
                                                      const std::string& module,
                                                      const std::vector<std::string>& arguments)
{
  std::shared_ptr<Database> self = shared_from_this();
  const std::string name = definition.get_name();
  const std::string geometry = definition.get_field_name(Value_type::geometry);
  // The shape type is checked before anything is created.
  const Field_definition* field =
      geometry.empty() ? nullptr : &*find_by_name(definition.get_fields_(), geometry);
  const int geometry_type = field ? virtual_geometry_type(*field) : 0;

  get_catalog_dataset_().create_item({Item_type::table_item_type, name}, definition, nullptr);
  std::string argument;
  for (const std::string& part : arguments)
    argument += (argument.empty() ? "" : ",") + part;
  connection_->create_virtual_table(unquote_name(name), module, argument);

  if (field) {
    Command command = create_command(
        "insert into st_geometry_columns (f_table_name, f_geometry_column, geometry_type, "
        "coord_dimension, srid, spatial_index_type) values (?, ?, ?, ?, ?, ?)");
    command.bind(1, unquote_name(name));
    command.bind(2, unquote_name(geometry));
    command.bind(3, geometry_type);
    command.bind(4, virtual_coordinate_dimension(*field));
    std::shared_ptr<Spatial_ref> reference =
        Spatial_ref::create(field->get_spatial_reference_text());
    reference->check_custom_srid(self);
    command.bind(5, reference->get_srid());
    for (const Index_definition& index : definition.get_indexes_())
      if (index.get_type() == Index_definition::Index_type::spatial) {
        command.bind(6, std::string("VIRTUALXY"));
        break;
      }
    command.execute();
    register_table_with_velm(self, definition);
    update_extent_(name, definition.get_extent());
  }
  return open<Table>(name);
}

int Database::register_virtual_table_module(const std::string& module,
                                            const sqlite3_module* description, void* client_data)
{
  return connection_->register_virtual_table_module(module, description, client_data);
}

std::vector<std::shared_ptr<Table>>
Database::create_geometry_collection_views(const std::string& table)
{
  std::shared_ptr<Database> self = shared_from_this();
  std::vector<std::shared_ptr<Table>> views;
  for (const auto type : {Geometry::Geometry::enum_point, Geometry::Geometry::enum_multi_point,
                          Geometry::Geometry::enum_polyline, Geometry::Geometry::enum_polygon})
    views.push_back(Details::Table_schema::open_geometry_view(self, table, type));
  return views;
}

std::vector<Command> Database::create_foreign_key_updaters_(const std::string& table,
                                                            const std::string& field)
{
  std::shared_ptr<Database> self = shared_from_this();
  std::vector<Command> updaters;
  std::vector<Relationship_class_definition> classes;
  Catalog_item_reference reference{Item_type::table_item_type, table};
  get_catalog_dataset_().for_each_relationship_class(
      reference, [&](Relationship_class_definition& relationship) {
        classes.push_back(relationship);
        return false;
      });
  for (const Relationship_class_definition& relationship : classes) {
    std::string target;
    std::string key;
    if (item_names_equal(relationship.get_origin_table(), table)) {
      if (item_names_equal(relationship.get_origin_primary_key(), field)) {
        target = relationship.requires_table_() ? relationship.get_name()
                                                : relationship.get_destination_table();
        key = relationship.get_origin_foreign_key();
      }
    } else if (item_names_equal(relationship.get_destination_primary_key(), field) &&
               relationship.requires_table_()) {
      target = relationship.get_name();
      key = relationship.get_destination_foreign_key();
    }
    if (target.empty())
      continue;
    const std::string column = requoted_name(key);
    updaters.push_back(create_command("update " + requoted_name(target) + " set " + column +
                                      " = ? where " + column + " = ?"));
  }
  return updaters;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
