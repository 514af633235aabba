// The data of one route part as directions generation reads it. For now
// only the enumerations that directions styles and rules name by text: the
// road class of a record and the kind of network source of an element.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_data {
public:
  // Numbers as styles and rules know them; 7, 8 and 9 are not used.
  enum class Road_class : std::int32_t {
    unknown = 0,
    street = 1,
    highway = 2,
    ramp = 3,
    ferry = 4,
    roundabout = 5,
    major_road = 6,
    walkway = 10,
    turning_arc = 11,
    stairs = 12,
    escalator = 13,
    elevator = 14,
    pedestrian_ramp = 15
  };

  enum class Source_type : std::int32_t { unknown = 0, streets = 1, walkways = 2, elevations = 3 };
};

} // namespace Trevan
} // namespace Wexo_ostrel
