// Table creation and registration. The registry rows are what other readers
// of the file rely on to find a table's object ids, columns and layer, so
// their codes follow the stored format exactly; everything the caller names
// is bound or quoted, never pasted into SQL as it came.
#include "geodatabase/table_creation.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sql_type_mapping.h"
#include "geodatabase/transaction.h"

#include "kept_statement.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;
namespace ct = Change_tracking;

constexpr int shape_point = 513;
constexpr int shape_line = 5122;
constexpr int shape_multipoint = 8710;
constexpr int shape_polyline = 25607;
constexpr int shape_polygon = 27656;

constexpr int no_spatial_index_flag = 0x40000000;

const Field_definition* first_geometry_field(const Table_definition& definition)
{
  for (const Field_definition& field : definition.get_fields_())
    if (field.get_type() == Value_type::geometry)
      return &field;
  return nullptr;
}

bool has_field_of_type(const Table_definition& definition, Value_type type)
{
  for (const Field_definition& field : definition.get_fields_())
    if (field.get_type() == type)
      return true;
  return false;
}

int table_object_flags(const Table_definition& definition)
{
  int flags = first_geometry_field(definition) != nullptr ? 0x4007 : 0x3;
  if (has_field_of_type(definition, Value_type::XML))
    flags |= 0x400000;
  if (definition.get_change_tracked())
    flags |= 0x40000;
  return flags;
}

int layer_flags(const Table_definition& definition, const Field_definition& geometry)
{
  int flags;
  switch (geometry.get_shape_type()) {
  case shape_point:
    flags = 0x4400083;
    break;
  case shape_multipoint:
    flags = 0x4440083;
    break;
  case shape_line:
  case shape_polyline:
    flags = 0x444008D;
    break;
  case shape_polygon:
    flags = 0x4440091;
    break;
  default:
    flags = 0x4400081;
    break;
  }
  if (geometry.get_has_m())
    flags |= 0x80000;
  if (geometry.get_has_z())
    flags |= 0x10000;
  if (definition.get_spatial_index_name().empty())
    flags |= no_spatial_index_flag;
  return flags;
}

int spatial_reference_id(std::shared_ptr<Database>& db, const Field_definition& geometry)
{
  const std::shared_ptr<Spatial_ref> reference = geometry.get_spatial_ref();
  if (reference == nullptr)
    return 0;
  if (reference->get_srid() == 0 || reference->get_srid() > 300000)
    reference->check_custom_srid(db);
  return reference->get_srid();
}

std::unique_ptr<Database_command> function_call(std::shared_ptr<Database>& db,
                                                const std::string& name, int arguments)
{
  std::string sql = "select " + name + " (";
  for (int i = 0; i < arguments; ++i)
    sql += i == 0 ? "?" : ",?";
  sql += ")";
  std::unique_ptr<Database_command> command = db->create_database_command_();
  command->set_sql(sql);
  command->prepare(Database_command::Type::plain, nullptr);
  return command;
}

void run_with_name(std::shared_ptr<Database>& db, const std::string& sql, const std::string& name)
{
  Command command = db->create_command(sql);
  command.bind(1, name);
  command.execute();
}

} // namespace

Sql_function::Sql_function(std::shared_ptr<Database>& db, const std::string& name,
                           int argument_count)
{
  if (argument_count < 1)
    throw Invalid_argument_exception("", component);
  command_ = function_call(db, name, argument_count);
}

void create_sql(const Field_definition& field, std::string& text, bool change_tracked)
{
  const std::string& name = field.get_name();
  if (!is_valid_name(name))
    throw Name_longer_than_128_characters_exception(name, component);
  text += quote_name(name);
  text += ' ';
  text += get_type_name(field.get_type());
  if (field.get_type() == Value_type::text && field.get_width() > 0)
    text += " (" + std::to_string(field.get_width()) + ")";
  if (field.get_type() == Value_type::OID && (!change_tracked || is_change_tracking_field(name))) {
    text += " primary key autoincrement";
  } else if (field.get_type() == Value_type::globalID) {
    text += change_tracked ? " not null" : " unique not null";
  } else if (!field.get_nullable()) {
    text += " not null";
  } else if (name == ct::GDB_FROM_DATE) {
    text += " default (gdb_transaction_time())";
  } else if (name == ct::GDB_TO_DATE) {
    text += std::string(" default (") + ct::GDB_INFINITE_DATE + ")";
  }
}

std::string create_sql(const Table_definition& definition)
{
  // The limit is the name's own: quotes it was handed in do not count.
  if (!is_valid_name(unquote_name(definition.get_name())))
    throw Name_longer_than_128_characters_exception(definition.get_name(), component);
  const bool tracked = definition.get_change_tracked();
  std::string text = "create table " + quote_name(definition.get_name()) + " (";
  bool first = true;
  auto append = [&](const Field_definition& field) {
    if (!first)
      text += ", ";
    first = false;
    create_sql(field, text, tracked);
  };
  for (const Field_definition& field : definition.get_fields_())
    if (field.get_type() != Value_type::geometry)
      append(field);
  if (tracked)
    for (const Field_definition& field : get_change_tracking_fields())
      append(field);
  // A table of geometry columns only would give "()", which is not SQL.
  if (first)
    throw Invalid_argument_exception("A table needs at least one column besides its geometry",
                                     component);
  text += ")";
  return text;
}

int velm_field_type(const Field_definition& field)
{
  switch (field.get_type()) {
  case Value_type::int16:
    return 1;
  case Value_type::int32:
  case Value_type::OID:
    return 2;
  case Value_type::int64:
    return 11;
  case Value_type::GUID:
  case Value_type::globalID:
    return 12;
  case Value_type::float32:
  case Value_type::float64:
    return 4;
  case Value_type::date:
    return 7;
  case Value_type::text:
    return field.get_width() <= 0 ? 13 : 5;
  case Value_type::blob:
    return 6;
  case Value_type::geometry:
    return 8;
  case Value_type::raster:
    return 9;
  case Value_type::XML:
    return 10;
  default:
    throw Common::Internal_error_exception("", component);
  }
}

std::string ogc_type_string(const Field_definition& field)
{
  std::string word;
  switch (field.get_shape_type()) {
  case shape_point:
    word = "point";
    break;
  case shape_line:
    word = "linestring";
    break;
  case shape_multipoint:
    word = "multipoint";
    break;
  case shape_polyline:
    word = "multilinestring";
    break;
  case shape_polygon:
    word = "multipolygon";
    break;
  default:
    throw Common::Internal_error_exception("", component);
  }
  if (field.get_has_z())
    word += 'z';
  if (field.get_has_m())
    word += 'm';
  return word;
}

std::string dimension_string(const Field_definition& field)
{
  std::string word = "xy";
  if (field.get_has_z())
    word += 'z';
  if (field.get_has_m())
    word += 'm';
  return word;
}

void create_table_basic(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  // One transaction for every step: a table that could not be registered
  // or indexed is not left behind half made.
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  db->execute_sql_(create_sql(definition));
  add_geometry_column(db, definition);
  register_table_with_velm(db, definition);
  // The name as the definition holds it: create_index unquotes it itself.
  const std::string& table = definition.get_name();
  const bool tracked = definition.get_change_tracked();
  for (const Index_definition& index : definition.get_indexes_())
    create_index(db, table, index, tracked);
  if (tracked) {
    std::string oid = definition.get_field_name(Value_type::OID);
    if (oid.empty())
      oid = "ObjectID";
    const long long id = get_sqlite_master_id(db, definition.get_name(), "table");
    for (const Index_definition& index : get_change_tracking_indexes(id, oid, false))
      create_index(db, table, index, tracked);
  }
  transaction->commit();
}

void add_geometry_column(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  const Field_definition* geometry = first_geometry_field(definition);
  if (geometry == nullptr)
    return;
  const int srid = spatial_reference_id(db, *geometry);
  // Both words first: an unknown shape type fails before anything is added.
  const std::string type = ogc_type_string(*geometry);
  const std::string dimension = dimension_string(*geometry);
  std::unique_ptr<Database_command> call = function_call(db, "AddGeometryColumn", 6);
  call->bind(2, unquote_name(definition.get_name()));
  call->bind(3, unquote_name(geometry->get_name()));
  call->bind(4, srid);
  call->bind(5, type);
  call->bind(6, dimension);
  call->execute();
}

void register_table_with_velm(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  const std::string table = unquote_name(definition.get_name());
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  {
    Command insert = db->create_command(
        "insert into GDB_TableRegistry "
        "(table_name,rowid_column,object_flags,registration_date,minimum_id) values "
        "(?,?,?,strftime('%s','now'),1)");
    insert.bind(1, table);
    insert.bind(2, definition.get_field_name(Value_type::OID));
    insert.bind(3, table_object_flags(definition));
    insert.execute();
  }
  touch_velm_table(db, "GDB_TableRegistry");
  run_with_name(db,
                "insert into GDB_RowIDGenerators values ((select registration_id from "
                "GDB_TableRegistry where table_name = ? collate nocase),1,-1,1)",
                table);
  int layer_id = -1;
  if (const Field_definition* geometry = first_geometry_field(definition)) {
    const int srid = spatial_reference_id(db, *geometry);
    Command insert = db->create_command(
        "insert into GDB_Layers "
        "(table_name,spatial_column,eflags,layer_mask,minx,miny,maxx,maxy,cdate,minimum_id,"
        "srid,base_layer_id)                    values "
        "(?,?,?,0,9.999E+35,9.999E+35,-9.999E+35,-9.999E+35,(select registration_date from "
        "GDB_TableRegistry where table_name = ? collate nocase),1,?,0)");
    insert.bind(1, table);
    insert.bind(2, geometry->get_name());
    insert.bind(3, layer_flags(definition, *geometry));
    insert.bind(4, table);
    insert.bind(5, srid);
    insert.execute();
    touch_velm_table(db, "GDB_Layers");
    Cursor layer = db->query("select layer_id from GDB_Layers where table_name = ? collate nocase");
    layer.bind(1, table);
    if (layer.next())
      layer_id = static_cast<int>(layer["layer_id"]);
  }
  Command inserter = create_column_registry_inserter(db);
  for (const Field_definition& field : definition.get_fields_())
    write_column_info(inserter, table, field, layer_id);
  touch_velm_table(db, "GDB_ColumnRegistry");
  transaction->commit();
}

Command create_column_registry_inserter(std::shared_ptr<Database> db)
{
  // Every created table and added field writes through it: compiled once.
  std::unique_ptr<Database_command> command =
      kept_statement(*db,
                     "insert into GDB_ColumnRegistry "
                     "(table_name,column_name,velm_type,column_size,decimal_digits,"
                     "object_flags,object_id)        values (?,?,?,?,?,?,?)",
                     false);
  return Command(command);
}

void write_column_info(Command& inserter, std::string table, const Field_definition& field,
                       int layer_id)
{
  const int type = velm_field_type(field);
  int flags = 0;
  inserter.bind(1, table);
  inserter.bind(2, field.get_name());
  inserter.bind(3, type);
  switch (field.get_type()) {
  case Value_type::int16:
  case Value_type::int32:
  case Value_type::int64:
  case Value_type::date:
    inserter.bind(4, 0);
    break;
  case Value_type::OID:
    inserter.bind(4, 0);
    flags = 3;
    break;
  case Value_type::GUID:
    inserter.bind(4, 38);
    break;
  case Value_type::globalID:
    inserter.bind(4, 38);
    // The item type tables of the catalog keep their GlobalIDs unflagged.
    if (!names_equal(table, "GDB_ItemTypes") && !names_equal(table, "GDB_ItemRelationshipTypes"))
      flags = 0x100;
    break;
  case Value_type::float32:
  case Value_type::float64:
    inserter.bind(4, 0);
    inserter.bind(5, 0);
    break;
  case Value_type::text:
    inserter.bind(4, field.get_width());
    break;
  case Value_type::geometry:
    if (layer_id < 0) {
      inserter.clear_bindings();
      throw Invalid_argument_exception("A geometry column needs its layer", component);
    }
    inserter.bind(7, layer_id);
    flags = 0x8000;
    break;
  case Value_type::XML:
    flags = 0x80;
    break;
  default:
    break;
  }
  if (field.get_nullable())
    flags |= 4;
  inserter.bind(6, flags);
  inserter.execute();
  inserter.clear_bindings();
}

void touch_velm_table(std::shared_ptr<Database>& db, const std::string& system_table)
{
  run_with_name(db,
                "update GDB_TablesModified set time_last_modified = "
                "julianday('now','localtime') where table_name = ?",
                system_table);
}

void create_index(std::shared_ptr<Database>& db, const std::string& table,
                  const Index_definition& index, bool change_tracked)
{
  const std::vector<std::string>& fields = index.get_fields_();
  if (index.get_type() == Index_definition::Index_type::spatial) {
    if (fields.empty())
      throw Invalid_argument_exception("A spatial index needs its geometry field", component);
    Sql_function call(db, "CreateSpatialIndex", 4);
    call.command().bind(2, unquote_name(table));
    call.command().bind(3, unquote_name(fields.front()));
    call.command().bind(4, std::string("RTREEXY"));
    call.execute();
    set_has_spatial_index(db, unquote_name(table), true);
    return;
  }
  const std::string& name = index.get_name_();
  if (!is_valid_name(name))
    throw Name_longer_than_128_characters_exception(name, component);
  if (fields.empty())
    throw Invalid_argument_exception("An index needs at least one field", component);
  const bool unique = index.get_type() == Index_definition::Index_type::unique;
  std::string sql = unique ? "create unique index " : "create index ";
  sql += quote_name(name) + " on " + requoted_name(table) + " (";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0)
      sql += ", ";
    sql += requoted_name(fields[i]);
  }
  // Uniqueness holds among the current versions of a tracked table, so
  // the end date joins every unique index but the version indexes.
  if (unique && change_tracked && !is_change_tracking_index(name))
    sql += std::string(", ") + ct::GDB_TO_DATE;
  sql += ");";
  db->execute_sql_(sql);
}

void drop_index(std::shared_ptr<Database>& db, const std::string& table,
                const Index_definition& index)
{
  if (index.get_type() != Index_definition::Index_type::spatial) {
    db->execute_sql_("drop index " + quote_name(index.get_name_()));
    return;
  }
  const std::vector<std::string>& fields = index.get_fields_();
  if (fields.empty())
    throw Invalid_argument_exception("A spatial index needs its geometry field", component);
  std::unique_ptr<Database_command> call = function_call(db, "DropSpatialIndex", 3);
  call->bind(2, unquote_name(table));
  call->bind(3, unquote_name(fields.front()));
  call->execute();
  set_has_spatial_index(db, unquote_name(table), false);
  db->execute_sql_(
      "drop table if exists " +
      create_spatial_index_name(table, fields.front(), Geometry_storage::compressed_shape));
}

void set_has_spatial_index(std::shared_ptr<Database>& db, const std::string& table, bool has)
{
  Cursor layer = db->query("select eflags from GDB_Layers where table_name = ? collate nocase");
  layer.bind(1, table);
  if (!layer.next())
    return;
  int flags = static_cast<int>(layer["eflags"]);
  flags = has ? flags & ~no_spatial_index_flag : flags | no_spatial_index_flag;
  Command update =
      db->create_command("update GDB_Layers set eflags = ? where table_name = ? collate nocase");
  update.bind(1, flags);
  update.bind(2, table);
  update.execute();
  touch_velm_table(db, "GDB_Layers");
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
