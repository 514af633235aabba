// One maneuver or event that a recognizer found on a route. For now only
// the enumerations its extra values hold that styles and rules name by
// text; each is stored as an int extra value.
#pragma once

#include <cstdint>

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
};

} // namespace Trevan
} // namespace Wexo_ostrel
