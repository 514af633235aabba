// Checking values against a table before they are written: field types,
// required values, subtypes and domains as a list of findings, geometry
// properties as exceptions, and the defaults a new row starts from.
#include "geodatabase/table.h"

#include "geodatabase/database.h"
#include "geodatabase/domain.h"
#include "geodatabase/domain_schema.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sql_type_mapping.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Error = Table::Field_error::Error_code;

struct Row_subtype {
  bool has_subtype = false;
  std::int32_t code = -1;
};

// The subtype the values name. A value that is no subtype code (a 64-bit
// integer, a null, a text) is a finding like any other misfit.
Row_subtype extract_subtype_info(const Row_values& values, const Table_definition& definition,
                                 std::vector<Table::Field_error>& errors)
{
  Row_subtype subtype;
  if (!definition.get_subtypes_enabled())
    return subtype;
  const std::string& field = definition.get_subtype_field();
  const auto found = values.find(field);
  if (found == values.end()) {
    errors.emplace_back(field, Error::value_required);
    return subtype;
  }
  const Row_value& value = found->second;
  if (value.get_type() == Value_type::int32)
    subtype.code = static_cast<std::int32_t>(value);
  else if (value.get_type() == Value_type::int16)
    subtype.code = static_cast<short>(value);
  else {
    errors.emplace_back(field, Error::type_mismatch);
    return subtype;
  }
  if (definition.get_subtype_exists(subtype.code))
    subtype.has_subtype = true;
  else
    errors.emplace_back(field, Error::value_not_in_domain);
  return subtype;
}

// The field's domain for the row: the subtype's choice when the row has a
// subtype (none when the field names none for it), else its own.
std::shared_ptr<Domain> fetch_domain(const Row_subtype& subtype, const Field_definition& field,
                                     std::shared_ptr<Database>& db)
{
  const std::string name =
      subtype.has_subtype ? field.get_domain_for_subtype(subtype.code) : field.get_domain();
  if (name.empty())
    return nullptr;
  return Details::Domain_schema::describe(db, name);
}

} // namespace

std::vector<Table::Field_error> Table::validate_for_insert(const Row_values& values)
{
  return validate_(values, true);
}

std::vector<Table::Field_error> Table::validate_for_update(const Row_values& values)
{
  return validate_(values, false);
}

// An insert needs every non-nullable field that the table does not fill
// itself; an update only the fields it changes. Both store a null in a
// nullable field as it is.
std::vector<Table::Field_error> Table::validate_(const Row_values& values, bool insert)
{
  std::vector<Field_error> errors;
  const Row_subtype subtype = extract_subtype_info(values, definition_, errors);
  std::set<std::string, iless> unmatched;
  for (const auto& entry : values)
    unmatched.insert(entry.first);
  for (const Field_definition& field : definition_.get_fields_()) {
    unmatched.erase(field.get_name());
    if (definition_.get_subtypes_enabled() &&
        item_names_equal(field.get_name(), definition_.get_subtype_field()))
      continue;
    const auto found = values.find(field.get_name());
    if (found == values.end()) {
      if (insert && !field.get_nullable() && field.get_type() != Value_type::OID &&
          field.get_type() != Value_type::globalID)
        errors.emplace_back(field.get_name(), Error::value_required);
      continue;
    }
    const Row_value& value = found->second;
    if (value.is_null()) {
      if (!field.get_nullable())
        errors.emplace_back(field.get_name(), Error::value_required);
      continue;
    }
    if (!check_data_type_match(value, field)) {
      errors.emplace_back(field.get_name(), Error::type_mismatch);
      continue;
    }
    const std::shared_ptr<Domain> domain = fetch_domain(subtype, field, db_);
    if (domain && !domain->is_valid(value))
      errors.emplace_back(field.get_name(), Error::value_not_in_domain);
  }
  for (const auto& entry : values)
    if (unmatched.count(entry.first) != 0)
      errors.emplace_back(entry.first, Error::unknown_field);
  return errors;
}

int find_field(const std::map<std::string, int>& positions, const std::string& name)
{
  const std::string unquoted = unquote_name(name);
  const auto exact = positions.find(unquoted);
  if (exact != positions.end())
    return exact->second;
  for (const auto& entry : positions)
    if (names_equal(entry.first, unquoted))
      return entry.second;
  throw Field_not_found_exception("Insert values has a non-existent field.",
                                  Common::component_geodatabase);
}

void Table::validate_geometry_properties_(const Geometry::Geometry& geometry)
{
  const std::string name = definition_.get_field_name(Value_type::geometry);
  if (name.empty())
    throw Field_not_found_exception("", Common::component_geodatabase);
  validate_geometry_properties_(geometry, *find_by_name(definition_.get_fields_(), name));
}

void Table::validate_geometry_properties_(const Geometry::Geometry& geometry,
                                          const Field_definition& field)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  const bool z = geometry.has_attribute(Semantics::enum_z);
  const bool m = geometry.has_attribute(Semantics::enum_m);
  if (field.get_has_z() && !z && !get_z_default_())
    throw Shape_requires_z_exception("", Common::component_geodatabase);
  if (field.get_has_m() && !m)
    throw Shape_requires_m_exception("", Common::component_geodatabase);
  if (!field.get_has_z() && z)
    throw Shape_no_z_exception("", Common::component_geodatabase);
  if (!field.get_has_m() && m)
    throw Shape_no_m_exception("", Common::component_geodatabase);
  if (geometry.get_geometry_type() != field.get_shape_type())
    throw Shape_wrong_type_exception("", Common::component_geodatabase);
}

Row_values Table::get_defaults() const
{
  Row_values defaults;
  for (const Field_definition& field : definition_.get_fields_()) {
    Row_value value = field.get_default_value();
    if (!value.is_null())
      defaults.emplace(field.get_name(), std::move(value));
  }
  return defaults;
}

Row_values Table::get_defaults(std::int32_t subtype) const
{
  Row_values defaults;
  for (const Field_definition& field : definition_.get_fields_()) {
    Row_value value = field.get_default_value_for_subtype(subtype);
    if (!value.is_null())
      defaults.emplace(field.get_name(), std::move(value));
  }
  return defaults;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
