// The names a transportation network definition's document uses for its
// enumerations (units, usage and data types, edge directions, element
// types, parameter usage), each table a fixed list of code and name pairs.
// Stored definitions carry these names, so they are compared exactly
// (length and bytes, letter case counts), and a name or code the table does
// not list falls back to the table's first row rather than refusing a
// stored document; an unknown name is logged once per table and name.
//
// The tables are constant and read by any thread without a lock.
#pragma once

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

enum class Network_name_table : std::int32_t {
  unit = 0,                // the "Units" element of network attributes
  length_unit = 1,         // the directions' "DefaultOutputLengthUnits"
  usage_type = 2,          // "UsageType"
  data_type = 3,           // "DataType"
  edge_direction = 4,      // "NetworkEdgeDirection"
  element_type = 5,        // "NetworkElementType" and "ElementType"
  parameter_usage_type = 6 // "ParameterUsageType"
};

// The name of a code; the first row's name for a code the table lacks.
const char* network_name_of(Network_name_table table, std::int32_t code);
// The code of a name; the first row's code for a name the table lacks.
std::int32_t network_code_of(Network_name_table table, const std::string& name);
// The variant type written for a data type's parameters ("VarType": 11
// boolean, 3 four-byte integer, 5 double); the first row's for an unknown
// code.
std::int32_t network_data_type_variant(std::int32_t code);

} // namespace Geodatabase
} // namespace Wexo_ostrel
