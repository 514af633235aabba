// Declared SQL column types and field value types, both ways. The reading
// direction has to make sense of types other writers declared (GeoPackage
// tables, hand-made SQL), so it goes by the words SQLite's own type
// affinity looks for; the writing direction gives the one type name this
// layer declares for each value type.
#pragma once

#include "geodatabase/field_definition.h"
#include "geodatabase/row_value.h"

#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

// Value_type::null for a type it cannot place.
Value_type get_type(std::string declared_type);
// Value_type::null for a null pointer, as SQLite gives for an expression
// column.
Value_type get_type(const char* declared_type);
// Common::Internal_error_exception for a value outside the field types.
std::string get_type_name(Value_type type);
// Whether the value may be stored in the field: its own kind, integers in
// an object-id field, GUIDs in a GlobalID field, text in an XML field.
// Never a null value.
bool check_data_type_match(const Row_value& value, const Field_definition& field);

} // namespace Geodatabase
} // namespace Wexo_ostrel
