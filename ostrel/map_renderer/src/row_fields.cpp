// Row field names and values as renderers and layers read them.
#include "map_renderer/row_fields.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/row_value.h"

#include <exception>

#include "common/date_time.h"

#include <cctype>
#include <locale>

namespace Wexo_ostrel {
namespace Map_renderer {

Variant variant_of_row_value(const Geodatabase::Row_value& value)
{
  using Geodatabase::Value_type;
  if (value.is_null())
    return Variant(Variant::Null{});
  switch (value.get_type()) {
  case Value_type::int16:
    return Variant(static_cast<short>(value));
  case Value_type::int32:
    return Variant(static_cast<int>(value));
  case Value_type::int64:
  case Value_type::OID:
    return Variant(static_cast<long long>(value));
  case Value_type::float32:
    return Variant(static_cast<float>(value));
  case Value_type::float64:
    return Variant(static_cast<double>(value));
  case Value_type::text:
  case Value_type::XML:
    return Variant(static_cast<std::string>(value));
  case Value_type::GUID:
  case Value_type::globalID:
    return Variant(static_cast<boost::uuids::uuid>(value));
  case Value_type::date:
    return Variant(Variant::Date_wrapper{
        double(static_cast<Common::Date_time>(value).to_unix_milliseconds())});
  default:
    return Variant(Variant::Unknown{});
  }
}

bool number_of_row_value(const Geodatabase::Bound_row_value& column, double& value)
{
  using Geodatabase::Value_type;
  if (column.is_null())
    return false;
  switch (column.get_type()) {
  case Value_type::int16:
  case Value_type::int32:
  case Value_type::int64:
  case Value_type::OID:
  case Value_type::float64:
    value = column;
    return true;
  case Value_type::float32:
    value = static_cast<float>(column);
    return true;
  case Value_type::blob:
  case Value_type::geometry:
  case Value_type::raster:
    return false;
  default:
    break;
  }
  // Dates, text and GUIDs take the attribute's reading of them; text that
  // is no number is no value, as it is for a graphic.
  try {
    const Variant attribute = variant_of_row_value(column.snapshot_());
    if (attribute.is_empty() || attribute.is_unknown() || attribute.type() == Variant::kind_null)
      return false;
    value = attribute.value_as_double();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string lower_case_field_name(const std::string& name)
{
  const std::locale locale;
  std::string lower(name);
  for (char& c : lower)
    c = std::tolower(c, locale);
  return lower;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
