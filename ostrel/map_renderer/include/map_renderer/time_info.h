// The time fields of a time-aware feature layer and the where-clause text
// that keeps the rows whose time span meets a time extent. Read-only once
// made, so drawing and hit-test threads share it without a lock.
#pragma once

#include "map_renderer/time_extent.h"

#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_object;
}
namespace Map_renderer {

class Time_info {
public:
  // The "timeInfo" object of a layer description; a name that is not a
  // JSON string stays empty.
  void initialize_(const Common::JSON_object& time_info);

  // Empty when there is nothing to filter: no time field, or an extent open
  // at both ends. A row passes when its span ends after the extent starts
  // and begins before it ends; with one field both tests use it. The date
  // fields hold Julian dates, compared with the bounds' exact day numbers.
  std::string get_time_extent_where(const Time_extent& extent) const;

  const std::string& start_time_field() const { return start_time_field_; }
  const std::string& end_time_field() const { return end_time_field_; }

  // The instant as a Julian date: milliseconds / 86400000 + 2440587.5.
  static double julian_date(std::int64_t unix_milliseconds);

private:
  std::string start_time_field_;
  std::string end_time_field_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
