// One index of a geodatabase table: its kind, its name and the ordered
// names of the fields it covers. A plain value; nothing is checked here,
// the owners check an index against its table when they add it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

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

  std::string get_name() const { return name_; }
  const std::string& get_name_() const { return name_; }
  Index_type get_type() const { return type_; }
  void set_type(Index_type type) { type_ = type; }
  std::vector<std::string> get_fields() const { return fields_; }
  const std::vector<std::string>& get_fields_() const { return fields_; }
  void add_field(const std::string& name) { fields_.push_back(name); }

private:
  std::string name_;
  Index_type type_ = Index_type::normal;
  std::vector<std::string> fields_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
