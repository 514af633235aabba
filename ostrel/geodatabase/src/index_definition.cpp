// Index definitions: generated names that never clash with the table's other
// indexes and stay valid names, and the rename that keeps an index on its
// field.
#include "geodatabase/index_definition.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Leaves room for a prefix, an underscore and a number within 128 characters.
constexpr unsigned base_length = 122;

const char* prefix_of(Index_definition::Index_type type)
{
  switch (type) {
  case Index_definition::Index_type::normal:
    return "IX_";
  case Index_definition::Index_type::unique:
    return "UX_";
  case Index_definition::Index_type::primary_key:
    return "PK_";
  default:
    return "";
  }
}

} // namespace

void Index_definition::field_renamed_(const Field_definition& altered)
{
  for (std::string& field : fields_)
    if (names_equal(field, altered.get_original_name_()))
      field = altered.get_name();
}

void Index_definition::auto_name(const Table_definition& table)
{
  const std::string& table_name = table.get_name();
  if (table_name.empty())
    throw Unnamed_table_exception("", Common::component_geodatabase);
  if (type_ == Index_type::spatial) {
    const std::string field_name = table.get_field_name(Value_type::geometry);
    const Field_definition field = table.get_field(field_name);
    name_ = create_spatial_index_name(table_name, field_name, field.get_geometry_storage());
    return;
  }
  const std::string prefix = prefix_of(type_);
  unsigned limit = base_length;
  std::string base = trim_name(table_name, limit);
  unsigned number = 1;
  for (;;) {
    const std::string candidate = prefix + base + "_" + std::to_string(number);
    const bool valid = is_valid_name(candidate);
    if (valid && !does_name_exist(table.get_indexes_(), candidate)) {
      name_ = candidate;
      return;
    }
    if (valid) {
      ++number;
    } else {
      // Too long, or the base ends in underscores that run into the
      // separator: shorten the base and try the same number again.
      --limit;
      base = trim_name(base, limit);
    }
  }
}

bool Index_definition::operator==(const Index_definition& other) const
{
  return type_ == other.type_ && names_equal(name_, other.name_) &&
         vectors_are_equal(fields_, other.fields_);
}

bool does_name_exist(const std::vector<Index_definition>& indexes, const std::string& name)
{
  const std::string wanted = unquote_name(name);
  for (const Index_definition& index : indexes)
    if (names_equal(unquote_name(index.get_name_()), wanted))
      return true;
  return false;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
