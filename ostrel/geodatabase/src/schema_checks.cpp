// Schema change checks shared by the definitions and the storage layer.
#include "geodatabase/schema_checks.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"
#include "geodatabase/table_definition.h"

namespace Wexo_ostrel {
namespace Geodatabase {

// Guards that throw when an operation is not allowed and otherwise return with nothing changed.
// One pair rejects tables that are not editable, the table form by way of its definition; the last
// compares a stored field with its proposed replacement.
void if_not_editable_throw(const Table_definition& table)
{
  if (!table.get_is_editable())
    throw Table_not_editable_exception(table.get_name(), Common::component_geodatabase);
}

void if_not_editable_throw(const Table& table)
{
  if_not_editable_throw(table.describe());
}

// The first failing check throws, so a field differing in both type and width reports the type.
void validate_field_update(const Field_definition& stored, const Field_definition& updated)
{
  const auto component = Common::component_geodatabase;
  if (stored.get_type() != updated.get_type())
    throw Cannot_alter_field_type_exception("", component);
  // Widening is refused like narrowing: 50 to 80 throws. For other types a width difference
  // passes.
  if (stored.get_type() == Value_type::text && stored.get_width() != updated.get_width())
    throw Cannot_alter_field_width_exception("", component);
  if (stored.get_nullable() && !updated.get_nullable())
    throw Cannot_alter_field_to_nullable_exception("", component);
  // One-way: true to false passes, false to true throws.
  if (!stored.get_editable() && updated.get_editable())
    throw Cannot_alter_field_to_editable_exception("", component);
  if (!stored.get_deletable() && updated.get_deletable())
    throw Cannot_alter_field_to_deletable_exception("", component);
  // Types are equal by here, so testing the stored one covers both.
  if (stored.get_type() == Value_type::geometry &&
      (stored.get_shape_type() != updated.get_shape_type() ||
       stored.get_spatial_reference_code() != updated.get_spatial_reference_code() ||
       stored.get_geometry_storage() != updated.get_geometry_storage() ||
       stored.get_has_m() != updated.get_has_m() || stored.get_has_z() != updated.get_has_z()))
    throw Cannot_alter_geometry_properties_exception("", component);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
