// Time clause of a time-aware feature layer. The bounds are written as the
// exact Julian dates of the instants: cutting them to whole days (which
// begin at noon) would keep or drop up to a day of rows at each end. Field
// names come from service JSON, so they reach the SQL text quoted.
#include "map_renderer/time_info.h"

#include "map_renderer/feature_cache.h"

#include "common/date_time.h"
#include "common/json_value.h"

#include <charconv>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

std::string string_member(const Common::JSON_object& object, const char* name)
{
  if (!object.has_pair(name))
    return std::string();
  const auto& value = object.get_JSON_value(name);
  if (!value || value->get_value_type() != Common::JSON_value::value_string)
    return std::string();
  return object.get_string(name);
}

// Plain decimal, no exponent, the shortest text that reads back as the
// same double, so the comparison in SQL sees exactly this number.
std::string day_number(std::int64_t unix_milliseconds)
{
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, Time_info::julian_date(unix_milliseconds),
                    std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

} // namespace

void Time_info::initialize_(const Common::JSON_object& time_info)
{
  start_time_field_ = string_member(time_info, "startTimeField");
  end_time_field_ = string_member(time_info, "endTimeField");
}

double Time_info::julian_date(std::int64_t unix_milliseconds)
{
  return Common::Date_time::from_unix_milliseconds(unix_milliseconds).to_julian_date();
}

std::string Time_info::get_time_extent_where(const Time_extent& extent) const
{
  if (start_time_field_.empty() && end_time_field_.empty())
    return std::string();
  const bool has_start = extent.start != std::numeric_limits<std::int64_t>::min();
  const bool has_end = extent.end != std::numeric_limits<std::int64_t>::max();
  if (!has_start && !has_end)
    return std::string();
  const std::string& start_field = end_time_field_.empty() ? start_time_field_ : end_time_field_;
  const std::string& end_field = start_time_field_.empty() ? end_time_field_ : start_time_field_;
  const std::string lower =
      has_start ? Feature_cache::quote_identifier(start_field) + " > " + day_number(extent.start)
                : std::string();
  const std::string upper =
      has_end ? Feature_cache::quote_identifier(end_field) + " < " + day_number(extent.end)
              : std::string();
  if (has_start && has_end)
    return "(" + lower + ") AND (" + upper + ")";
  return has_start ? lower : upper;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
