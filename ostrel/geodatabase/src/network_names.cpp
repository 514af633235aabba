// The network name tables as constant arrays, scanned in order: they are a
// handful of rows each. Unknown names are reported through the system log
// once per table and name (a set under a mutex, reached only on that rare
// path), since a stored document that names something this build does not
// know is worth one line, not one per read.
#include "geodatabase/network_names.h"

#include "platform/system_log.h"

#include <iterator>
#include <mutex>
#include <set>
#include <utility>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

struct Name_row {
  std::int32_t code;
  const char* name;
  std::int32_t variant_type; // data types only
};

constexpr Name_row unit_rows[] = {
    {0, "Unknown", 0},        {1, "Feet", 0},       {2, "Miles", 0},
    {3, "Meters", 0},         {4, "Kilometers", 0}, {5, "NauticalMiles", 0},
    {6, "DecimalDegrees", 0}, {7, "Minutes", 0},    {8, "Hours", 0}};
constexpr Name_row length_unit_rows[] = {
    {0, "wexoTNUUnknown", 0},       {1, "wexoTNUFeet", 0},       {2, "wexoTNUMiles", 0},
    {3, "wexoTNUMeters", 0},        {4, "wexoTNUKilometers", 0}, {5, "wexoTNUNauticalMiles", 0},
    {6, "wexoTNUDecimalDegrees", 0}};
constexpr Name_row usage_type_rows[] = {{0, "wexoTNUTCost", 0},
                                        {1, "wexoTNUTRestriction", 0},
                                        {2, "wexoTNUTDescriptor", 0},
                                        {3, "wexoTNUTHierarchy", 0}};
// Codes 1, 2 and 4: there is no data type 3.
constexpr Name_row data_type_rows[] = {
    {1, "wexoTNDTBoolean", 11}, {2, "wexoTNDTInteger", 3}, {4, "wexoTNDTDouble", 5}};
constexpr Name_row edge_direction_rows[] = {{0, "wexoNEDAlongDigitized", 0},
                                            {1, "wexoNEDAgainstDigitized", 0}};
constexpr Name_row element_type_rows[] = {
    {0, "wexoNETJunction", 0}, {1, "wexoNETEdge", 0}, {2, "wexoNETTurn", 0}};
constexpr Name_row parameter_usage_type_rows[] = {{0, "wexoTNPUTGeneral", 0},
                                                  {1, "wexoTNPUTRestriction", 0}};

struct Table_rows {
  const Name_row* begin;
  const Name_row* end;
};

template <std::size_t N>
constexpr Table_rows rows_of(const Name_row (&rows)[N])
{
  return {rows, rows + N};
}

Table_rows rows_of(Network_name_table table)
{
  switch (table) {
  case Network_name_table::unit:
    return rows_of(unit_rows);
  case Network_name_table::length_unit:
    return rows_of(length_unit_rows);
  case Network_name_table::usage_type:
    return rows_of(usage_type_rows);
  case Network_name_table::data_type:
    return rows_of(data_type_rows);
  case Network_name_table::edge_direction:
    return rows_of(edge_direction_rows);
  case Network_name_table::element_type:
    return rows_of(element_type_rows);
  case Network_name_table::parameter_usage_type:
    return rows_of(parameter_usage_type_rows);
  }
  return rows_of(unit_rows);
}

const Name_row& row_of_code(Network_name_table table, std::int32_t code)
{
  const Table_rows rows = rows_of(table);
  for (const Name_row* row = rows.begin; row != rows.end; ++row)
    if (row->code == code)
      return *row;
  return *rows.begin;
}

void log_unknown_once(Network_name_table table, const std::string& name)
{
  static std::mutex mutex;
  static std::set<std::pair<std::int32_t, std::string>> logged;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!logged.emplace(static_cast<std::int32_t>(table), name).second)
      return;
  }
  Platform::log_write(Platform::log_warn, "Ostrel",
                      "unknown network name \"" + name + "\" (table " +
                          std::to_string(static_cast<int>(table)) + ") read as \"" +
                          rows_of(table).begin->name + "\"");
}

} // namespace

const char* network_name_of(Network_name_table table, std::int32_t code)
{
  return row_of_code(table, code).name;
}

std::int32_t network_code_of(Network_name_table table, const std::string& name)
{
  const Table_rows rows = rows_of(table);
  for (const Name_row* row = rows.begin; row != rows.end; ++row)
    if (name == row->name) // same length and bytes
      return row->code;
  log_unknown_once(table, name);
  return rows.begin->code;
}

std::int32_t network_data_type_variant(std::int32_t code)
{
  return row_of_code(Network_name_table::data_type, code).variant_type;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
