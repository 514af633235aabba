// The tables a network dataset names: its source feature classes, its
// time-zone table and its historical traffic profiles.
//
// Their names come from the network's stored definition, which arrives with
// the file from outside. A name is therefore used only once the catalog
// confirms a table of that name, the table is opened through the database
// (its definition read from the catalog), and the rows are read with SQL in
// which every table and column name is quoted and every column is one the
// table's definition lists.
#include "geodatabase/transportation_network.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/time_zone_names.h"

#include "common/exception.h"

#include <strings.h>

#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// The column of the time-zone table that names each row's zone.
const char time_zone_name_field[] = "MSTIMEZONE";

[[noreturn]] void corrupt(const char* operation)
{
  throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
}

// The catalog's table of that name, refused when the catalog lists none.
void check_catalog_table(Database& db, const std::string& name)
{
  if (name.empty() || !db.get_catalog_dataset_().item_exists({Item_type::table_item_type, name}))
    throw Item_not_found_exception(name, Common::component_geodatabase);
}

std::shared_ptr<Table> open_catalog_table(Database& db, const std::string& name)
{
  check_catalog_table(db, name);
  return db.open<Table>(name);
}

// Reads every row of the table: the object id and the listed columns, each
// a field of the table's definition.
Cursor query_columns(Database& db, const std::string& table, const std::string& oid_field,
                     const std::vector<std::string>& columns)
{
  std::string sql = "SELECT " + quote_name(oid_field);
  for (const std::string& column : columns)
    sql += ", " + quote_name(column);
  sql += " FROM " + quote_name(table);
  return db.query(sql, oid_field);
}

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A row's object id as a position in 1 to count; the caller's error when
// it is not.
std::size_t checked_object_id(long long object_id, std::size_t count, const char* operation)
{
  if (object_id < 1 || static_cast<unsigned long long>(object_id) > count)
    corrupt(operation);
  return static_cast<std::size_t>(object_id);
}

} // namespace

Database& Transportation_network::database_(const char* operation) const
{
  if (!db_)
    throw Common::Illegal_state_exception(operation, Common::component_geodatabase);
  return *db_;
}

void Transportation_network::read_time_zone_table_()
{
  constexpr const char* operation = "Transportation_network::read_time_zone_table_";
  Database& db = database_(operation);
  const std::string name = definition_.get_time_zone_table_name();
  const std::shared_ptr<Table> table = open_catalog_table(db, name);
  const Table_definition& described = table->describe();
  const std::string oid_field = described.get_field_name(Value_type::OID);
  std::string name_field;
  for (const Field_definition& field : described.get_fields_())
    if (equal_ignoring_case(field.get_name(), time_zone_name_field))
      name_field = field.get_name();
  if (oid_field.empty() || name_field.empty())
    corrupt(operation);
  Cursor rows = query_columns(db, name, oid_field, {name_field});
  std::vector<std::pair<long long, std::string>> zones;
  while (rows.next())
    zones.emplace_back(static_cast<long long>(rows[oid_field]),
                       static_cast<std::string>(rows[name_field]));
  // Object ids 1 to the row count, each a zone; 0 stays no zone.
  time_zone_codes_.assign(zones.size() + 1, 0);
  for (const auto& zone : zones)
    time_zone_codes_[checked_object_id(zone.first, zones.size(), operation)] =
        zone_table_name_to_switch_code(zone.second);
}

void Transportation_network::read_historical_profiles_table_()
{
  constexpr const char* operation = "Transportation_network::read_historical_profiles_table_";
  Database& db = database_(operation);
  const Transportation_network_definition::Traffic_data& traffic = definition_.get_traffic_data();
  const std::shared_ptr<Table> table = open_catalog_table(db, traffic.profiles_table_name);
  const Table_definition& described = table->describe();
  const std::string oid_field = described.get_field_name(Value_type::OID);
  const std::vector<Field_definition>& fields = described.get_fields_();

  std::size_t first = 0;
  while (first < fields.size() &&
         !equal_ignoring_case(fields[first].get_name(), traffic.first_time_slice_field_name))
    ++first;
  std::size_t last = first;
  while (last < fields.size() &&
         !equal_ignoring_case(fields[last].get_name(), traffic.last_time_slice_field_name))
    ++last;
  // A slice of no length, or longer than a day, cannot cut a day into
  // slices (the first slice's index divides by it).
  if (oid_field.empty() || last >= fields.size() || traffic.time_slice_duration_minutes <= 0 ||
      traffic.time_slice_duration_minutes > 1440 || traffic.first_time_slice_start_minutes < 0)
    corrupt(operation);

  std::vector<std::string> slice_fields;
  for (std::size_t k = first; k <= last; ++k)
    slice_fields.push_back(fields[k].get_name());
  const bool factors_stored = !traffic.join_table_base_travel_time_field_name.empty();
  std::vector<std::pair<long long, std::vector<double>>> profiles;
  Cursor rows = query_columns(db, traffic.profiles_table_name, oid_field, slice_fields);
  while (rows.next()) {
    profiles.emplace_back(static_cast<long long>(rows[oid_field]), std::vector<double>());
    for (const std::string& field : slice_fields)
      profiles.back().second.push_back(static_cast<double>(rows[field]));
  }
  if (profiles.size() >
      static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / slice_fields.size())
    corrupt(operation);

  slice_duration_ms_ = traffic.time_slice_duration_minutes * 60000;
  slices_per_profile_ = static_cast<std::int32_t>(slice_fields.size());
  first_slice_index_ = traffic.first_time_slice_start_minutes / traffic.time_slice_duration_minutes;
  last_slice_index_ = first_slice_index_ + slices_per_profile_ - 1;
  max_historical_profile_id_ = static_cast<std::int32_t>(profiles.size());
  profile_factors_.assign(profiles.size() * slice_fields.size(), -1.0f);
  for (const auto& profile : profiles) {
    const std::size_t at =
        (checked_object_id(profile.first, profiles.size(), operation) - 1) * slice_fields.size();
    for (std::size_t k = 0; k < slice_fields.size(); ++k) {
      const double v = profile.second[k];
      // Without a base time field the table stores speeds relative to the
      // base: the factor is their reciprocal, and a stored 0 has none.
      if (factors_stored)
        profile_factors_[at + k] = static_cast<float>(v);
      else if (v != 0.0)
        profile_factors_[at + k] = static_cast<float>(1.0 / v);
    }
  }
}

void Transportation_network::check_source_index_(int source_index, const char* operation) const
{
  if (source_index < 0 || source_index >= definition_.get_source_count())
    throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

std::shared_ptr<Table> Transportation_network::get_table_for_source(int source_index)
{
  constexpr const char* operation = "Transportation_network::get_table_for_source";
  check_source_index_(source_index, operation);
  const std::lock_guard<std::mutex> lock(tables_mutex_);
  std::shared_ptr<Table>& table = source_tables_[static_cast<std::size_t>(source_index)];
  if (!table)
    table =
        open_catalog_table(database_(operation),
                           definition_.get_sources()[static_cast<std::size_t>(source_index)].name);
  return table;
}

long long Transportation_network::get_table_id_for_source(int source_index)
{
  constexpr const char* operation = "Transportation_network::get_table_id_for_source";
  check_source_index_(source_index, operation);
  const std::lock_guard<std::mutex> lock(tables_mutex_);
  long long& id = source_table_ids_[static_cast<std::size_t>(source_index)];
  if (id >= 0)
    return id;
  const std::shared_ptr<Table>& table = source_tables_[static_cast<std::size_t>(source_index)];
  if (table) {
    id = table->describe().get_dataset_id();
  } else {
    Database& db = database_(operation);
    const std::string& name =
        definition_.get_sources()[static_cast<std::size_t>(source_index)].name;
    check_catalog_table(db, name);
    id = db.describe<Table>(name).get_dataset_id();
  }
  return id;
}

int Transportation_network::get_source_index_for_table(long long table_id)
{
  for (int i = 0; i < definition_.get_source_count(); ++i)
    if (get_table_id_for_source(i) == table_id)
      return i;
  return -1;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
