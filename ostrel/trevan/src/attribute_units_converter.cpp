// Lengths and times between their base units, network attribute units
// and output distance units.
#include "attribute_units_converter.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

using Definition = Geodatabase::Transportation_network_definition;

const Attribute_units_converter::Factors Attribute_units_converter::s_factors = [] {
  Factors read{};
  for (std::uint32_t units = 0; units < s_unit_count; ++units) {
    const auto unit = static_cast<Attribute_units>(units);
    read.miles[units] = Definition::convert_units_to_miles(unit);
    read.seconds[units] = Definition::convert_units_to_seconds(unit);
    read.is_length[units] = read.seconds[units] <= 0.0 && read.miles[units] > 0.0;
    read.base[units] = read.seconds[units] > 0.0 ? read.seconds[units] : read.miles[units];
  }
  return read;
}();

void Attribute_units_converter::unsupported_()
{
  throw std::invalid_argument("Unsupported conversion");
}

double Attribute_units_converter::to(Distance_units units) const
{
  if (!m_valid || !m_is_length)
    unsupported_();
  Attribute_units length_units = Attribute_units::unknown;
  switch (units) {
  case Distance_units::feet:
    length_units = Attribute_units::feet;
    break;
  case Distance_units::miles:
    length_units = Attribute_units::miles;
    break;
  case Distance_units::meters:
    length_units = Attribute_units::meters;
    break;
  case Distance_units::kilometers:
    length_units = Attribute_units::kilometers;
    break;
  default:
    unsupported_();
  }
  return m_value / miles_per_(length_units);
}

} // namespace Trevan
} // namespace Wexo_ostrel
