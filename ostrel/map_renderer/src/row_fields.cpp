// Row field names and values as renderers and layers read them.
#include "map_renderer/row_fields.h"

#include "geodatabase/row_value.h"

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

std::string lower_case_field_name(const std::string& name)
{
  const std::locale locale;
  std::string lower(name);
  for (char& c : lower)
    c = std::tolower(c, locale);
  return lower;
}

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
