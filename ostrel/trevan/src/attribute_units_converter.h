// One length or time held in a base unit (miles for lengths, seconds for
// times) and read back in a network attribute's unit or an output
// distance unit, so that thresholds that styles state in miles meet a
// network measured in meters or feet, and lengths reach the user in the
// unit they asked for. Every such conversion of directions goes through
// it. A small copyable value; the factors are the network definition's.
#pragma once

#include "trevan/route_settings.h"

#include "geodatabase/transportation_network_definition.h"

namespace Wexo_ostrel {
namespace Trevan {

class Attribute_units_converter {
public:
  using Attribute_units = Geodatabase::Transportation_network_definition::Attribute_units;

  // A quantity already in its base unit: miles when is_length, seconds
  // otherwise.
  Attribute_units_converter(bool is_length, double value);
  // A value in a network attribute's unit: held in miles for a length
  // unit, in seconds for a time unit, as given for any other unit (which
  // then converts to nothing).
  Attribute_units_converter(Attribute_units units, double value);

  // Miles, seconds, or the value as given.
  double get_base_value() const { return m_value; }

  // The quantity in units; std::invalid_argument "Unsupported conversion"
  // for a unit of the other dimension or one without a factor.
  double to(Attribute_units units) const;
  // The length in an output unit; std::invalid_argument "Unsupported
  // conversion" for a time, a converter without a factor or a value that
  // names no output unit.
  double to(Distance_units units) const;

private:
  double m_value;
  bool m_valid;
  bool m_is_length;
};

} // namespace Trevan
} // namespace Wexo_ostrel
