// The display strings of the map grids.
#pragma once

#include <array>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class String_resources {
public:
  enum Id {
    mgrs_easting = 0, // first letter of MGRS easting labels
    mgrs_northing,    // first letter of MGRS northing labels
    arctic_circle,    // line names of the latitude-longitude circle grid
    tropic_of_cancer,
    equator,
    tropic_of_capricorn,
    antarctic_circle,
    prime_meridian,
    east_hemisphere, // hemisphere letters of latitude-longitude labels
    north_hemisphere,
    west_hemisphere,
    south_hemisphere,
    count
  };

  String_resources();

  const std::string& get(Id id) const { return strings_[id]; }

private:
  std::array<std::string, count> strings_;
};

} // namespace Common
} // namespace Wexo_ostrel
