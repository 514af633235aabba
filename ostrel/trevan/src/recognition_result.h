// One maneuver or event that a recognizer found on a route. For now the
// enumerations its extra values hold that styles and rules name by text,
// the keys of its extra values, and the store of its integer extras, which
// the directions rules read.
#pragma once

#include <cstdint>
#include <map>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_result {
public:
  enum class Fork_side : std::int32_t { none = 0, left = 1, right = 2, center = 3 };
  enum class Elevation_course : std::int32_t { level = 0, up = 1, down = 2 };
  enum class Door_transition_type : std::int32_t { none = 0, enter = 1, exit = 2, pass = 3 };
  enum class Landmark_position : std::int32_t {
    none = 0,
    side_left = 1,
    side_right = 2,
    near_corner_left = 3,
    near_corner_right = 4,
    far_corner_left = 5,
    far_corner_right = 6
  };
  // Single bits: one stop combines them (the route's first stop is a
  // header and a departure).
  enum class Stop_type : std::int32_t { none = 0, header = 1, depart = 2, footer = 4, arrive = 8 };
  enum class Department_type : std::int32_t { none = 0, start = 1, continuation = 2 };

  // The keys of the extra values; 1 is not used.
  enum class Extra_data_type : std::int32_t {
    fork_side = 0,
    junction_record = 2,
    sequence_end_record = 3,
    road_record = 4,
    restriction_name = 5,
    second_turn_record = 6,
    door_transition = 7,
    road_class = 8,
    turning_arc = 9,
    destination_record = 10,
    elevation = 11,
    elevation_course = 12,
    last_road_record = 13,
    keyed_string_id = 14,
    stop_index = 15,
    stop_info = 16,
    stop_side = 17,
    azimuth = 18,
    beginning_record = 19,
    second_turn_angle = 20,
    landmark_position = 21,
    landmark_id = 22,
    landmark_text = 23,
    landmark_name = 24,
    recognizer_type = 25,
    department_type = 26
  };

  // Integer extras: a later value of a key replaces the earlier.
  void set_extra(Extra_data_type type, int value) { int_extras_[type] = value; }
  // Whether the key holds an integer; the output is written only then.
  bool get_extra(Extra_data_type type, int& value) const
  {
    const auto found = int_extras_.find(type);
    if (found == int_extras_.end())
      return false;
    value = found->second;
    return true;
  }

private:
  std::map<Extra_data_type, int> int_extras_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
