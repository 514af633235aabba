// The in-memory schema of one table: its name and its fields in column
// order. Definitions never list the change-tracking columns among their
// fields; the storage layer adds and hides those itself.
#pragma once

#include "geodatabase/field_definition.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/row_value.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Table_definition {
public:
  const std::string& get_name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }

  std::vector<Field_definition>& get_fields_() { return fields_; }
  const std::vector<Field_definition>& get_fields_() const { return fields_; }
  std::vector<Field_definition> get_fields() const { return fields_; }
  // The name of the first field of that type; empty when there is none.
  std::string get_field_name(Value_type type) const;
  // Field_not_found_exception when the table has no field of that name
  // (letter case ignored).
  Field_definition get_field(const std::string& name) const;

  std::vector<Index_definition>& get_indexes_() { return indexes_; }
  const std::vector<Index_definition>& get_indexes_() const { return indexes_; }
  std::vector<Index_definition> get_indexes() const { return indexes_; }

private:
  std::string name_;
  std::vector<Field_definition> fields_;
  std::vector<Index_definition> indexes_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
