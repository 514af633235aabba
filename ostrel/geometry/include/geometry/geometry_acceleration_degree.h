// How much acceleration an operator may build for a geometry.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

// How much acceleration Operator::accelerate_geometry builds.
enum Geometry_acceleration_degree : int {
  Acceleration_low = 0,
  Acceleration_medium = 1,
  Acceleration_high = 2
};

} // namespace Geometry
} // namespace Wexo_ostrel
