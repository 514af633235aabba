// The kinds of curve that join two positions on the spheroid, as the
// projection engine's line functions number them.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

class Geodetic_curve {
public:
  enum Type : int {
    geodesic = 0,
    loxodrome = 1,
    great_elliptic = 2,
    normal_section = 3,
    shape_preserving = 4
  };
};

} // namespace Geometry
} // namespace Wexo_ostrel
