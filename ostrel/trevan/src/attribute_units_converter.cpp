// Lengths and times between their base units, network attribute units
// and output distance units.
#include "attribute_units_converter.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

using Definition = Geodatabase::Transportation_network_definition;

namespace {

[[noreturn]] void unsupported()
{
  throw std::invalid_argument("Unsupported conversion");
}

} // namespace

Attribute_units_converter::Attribute_units_converter(bool is_length, double value)
    : m_value(value), m_valid(true), m_is_length(is_length)
{
}

Attribute_units_converter::Attribute_units_converter(Attribute_units units, double value)
    : m_value(value), m_valid(false), m_is_length(false)
{
  const double seconds = Definition::convert_units_to_seconds(units);
  const double miles = Definition::convert_units_to_miles(units);
  if (seconds > 0.0) {
    m_value = value * seconds;
    m_valid = true;
  } else if (miles > 0.0) {
    m_value = value * miles;
    m_valid = true;
    m_is_length = true;
  }
}

double Attribute_units_converter::to(Attribute_units units) const
{
  const double factor = m_is_length ? Definition::convert_units_to_miles(units)
                                    : Definition::convert_units_to_seconds(units);
  // The definition answers -1 for a unit that has no factor of this kind.
  if (!m_valid || factor <= 0.0)
    unsupported();
  return m_value / factor;
}

double Attribute_units_converter::to(Distance_units units) const
{
  if (!m_valid || !m_is_length)
    unsupported();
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
    unsupported();
  }
  return m_value / Definition::convert_units_to_miles(length_units);
}

} // namespace Trevan
} // namespace Wexo_ostrel
