// One index of a geodatabase table: its kind, its name and the ordered
// names of the fields it covers. A plain value; nothing is checked here,
// the owners check an index against its table when they add it.
#pragma once

#include "geodatabase/field_definition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Table_definition;

class Index_definition {
public:
  enum class Index_type : std::int32_t { normal = 0, unique = 1, primary_key = 2, spatial = 3 };

  Index_definition() = default;
  Index_definition(const std::string& name, Index_type type) : name_(name), type_(type) {}
  Index_definition(const std::string& name, Index_type type, const std::string& field)
      : name_(name), type_(type), fields_{field}
  {
  }
  Index_definition(const std::string& name, Index_type type, const std::string& first,
                   const std::string& second)
      : name_(name), type_(type), fields_{first, second}
  {
  }
  Index_definition(const std::string& name, Index_type type, const std::string& first,
                   const std::string& second, const std::string& third)
      : name_(name), type_(type), fields_{first, second, third}
  {
  }

  std::string get_name() const { return name_; }
  const std::string& get_name_() const { return name_; }
  Index_type get_type() const { return type_; }
  void set_type(Index_type type) { type_ = type; }
  std::vector<std::string> get_fields() const { return fields_; }
  const std::vector<std::string>& get_fields_() const { return fields_; }
  void add_field(const std::string& name) { fields_.push_back(name); }

  // Follows a pending rename of a field: every entry naming the field's
  // stored name, in any letter case, takes the new name.
  void field_renamed_(const Field_definition& altered);
  // A name unused among the table's indexes: the kind's prefix, the table
  // name shortened and a number; spatial indexes take the name their
  // geometry storage implies. Unnamed_table_exception for an unnamed table.
  void auto_name(const Table_definition& table);

  // Names compare without letter case, field lists exactly and in order.
  bool operator==(const Index_definition& other) const;
  bool operator!=(const Index_definition& other) const { return !(*this == other); }

private:
  std::string name_;
  Index_type type_ = Index_type::normal;
  std::vector<std::string> fields_;
};

// Whether an index of the list carries the name, both unquoted, letter case
// ignored.
bool does_name_exist(const std::vector<Index_definition>& indexes, const std::string& name);

} // namespace Geodatabase
} // namespace Wexo_ostrel
