// Shared by the property-set tests: tab-separated fixture rows, the
// definition tables by the names the fixtures use, and a text form of a
// set's pairs that shows key, kind and value in storage order.
#pragma once

#include "cim_rasterizer/property_set_def.h"

#include <string>
#include <vector>

namespace cim_test {

// Rows of tests/data/<name>, comment lines (#) left out.
std::vector<std::vector<std::string>> read_rows(const std::string& name);

struct Table {
  const Wexo_ostrel::Cim_rasterizer::Property_set_def* defs;
  unsigned count;
};
Table table_named(const std::string& name);

// "key:value" per pair, separated by spaces: booleans as true/false,
// integers in decimal, doubles in their shortest exact form, texts in JSON
// quotes, lists in brackets.
std::string dump(const Wexo_ostrel::Cim_rasterizer::Property_set& set);

} // namespace cim_test
