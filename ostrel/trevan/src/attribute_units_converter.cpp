// Lengths and times between their base units, network attribute units
// and output distance units.
#include "attribute_units_converter.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

using Definition = Geodatabase::Transportation_network_definition;

// Filled during static initialization, so a converter built by another file's static initializer
// may still read zeros, which count as no factor.
const Attribute_units_converter::Factors Attribute_units_converter::s_factors = [] {
  Factors read{};
  for (std::uint32_t units = 0; units < s_unit_count; ++units) {
    const auto unit = static_cast<Attribute_units>(units);
    read.miles[units] = Definition::convert_units_to_miles(unit);
    read.seconds[units] = Definition::convert_units_to_seconds(unit);
    // Seconds win over miles here and in the base below, so the two always agree; a unit with
    // neither keeps the miles answer, which the converter rejects as not positive.
    read.is_length[units] = read.seconds[units] <= 0.0 && read.miles[units] > 0.0;
    read.base[units] = read.seconds[units] > 0.0 ? read.seconds[units] : read.miles[units];
  }
  return read;
}();

void Attribute_units_converter::unsupported_()
{
  throw std::invalid_argument("Unsupported conversion");
}

} // namespace Trevan
} // namespace Wexo_ostrel
