// How renderers and feature layers read the fields of a geodatabase row:
// the lower-case form field names are looked up by, and a column value as
// the attribute value a graphic would hold, so that rows and graphics of
// the same values draw alike.
#pragma once

#include "map_renderer/variant.h"

#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {
class Bound_row_value;
class Row_value;
} // namespace Geodatabase
namespace Map_renderer {

// Integers keep their width, floating-point values their precision, text
// (and XML) stays text, a GUID stays a GUID and a date becomes its Unix
// milliseconds; a null value is Variant::Null, and blobs and geometries,
// which have no attribute form, are Variant::Unknown.
Variant variant_of_row_value(const Geodatabase::Row_value& value);

// The column's value as the number a graphic's attribute of the same value
// gives (Variant::value_as_double of variant_of_row_value): numbers as they
// are, a date as its Unix milliseconds, text read as a graphic's text is.
// False for a null value, for blobs and geometries (a graphic's unknown
// attribute), for text that is no number and for a value the column cannot
// give (a date text that is no date); it never throws for those.
bool number_of_row_value(const Geodatabase::Bound_row_value& column, double& value);

// The field-name form every lookup by field name uses (the C++ locale's
// lower case, byte by byte).
std::string lower_case_field_name(const std::string& name);

} // namespace Map_renderer
} // namespace Wexo_ostrel
