// The fixed data behind a rule engine's geometry conversion types: every
// "GCT_" name with the ordinal that converted geometries carry, and, per
// standard, the tactical lines and areas whose control points follow a
// construction of their own. Keys are characters 3 to 10 of the symbol
// identifier, the status included, so a row of one status never answers
// an identifier of another.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

struct Gct_ordinal {
  const char* name;
  std::int32_t ordinal;
};

struct Gct_row {
  const char* key;
  const char* conversion_type;
};

// The 26 conversion types, "GCT_Point" 0 to "GCT_UOrTShape" 25.
const std::vector<Gct_ordinal>& gct_ordinals();

// The rows of a standard by its dictionary file name, compared whole and
// with case ("mil2525c", "app6b"); empty for every other name.
const std::vector<Gct_row>& gct_line_rows(const std::string& dictionary_name);
const std::vector<Gct_row>& gct_area_rows(const std::string& dictionary_name);

// Adds the ordinals and the standard's rows to the tables; an entry
// already there is kept, so a second fill changes nothing.
void fill_gct_tables(const std::string& dictionary_name,
                     std::map<std::string, std::int32_t>& ordinals,
                     std::map<std::string, std::string>& line_table,
                     std::map<std::string, std::string>& area_table);

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
