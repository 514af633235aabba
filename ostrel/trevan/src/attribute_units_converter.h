// One length or time held in a base unit (miles for lengths, seconds for
// times) and read back in a network attribute's unit or an output
// distance unit, so that thresholds that styles state in miles meet a
// network measured in meters or feet, and lengths reach the user in the
// unit they asked for. Every such conversion of directions goes through
// it. A small copyable value; the factors are the network definition's.
#pragma once

#include "trevan/route_settings.h"

#include "geodatabase/transportation_network_definition.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Trevan {

class Attribute_units_converter {
public:
  using Attribute_units = Geodatabase::Transportation_network_definition::Attribute_units;

  // A quantity already in its base unit: miles when is_length, seconds
  // otherwise.
  Attribute_units_converter(bool is_length, double value)
      : m_value(value), m_valid(true), m_is_length(is_length)
  {
  }
  // A value in a network attribute's unit: held in miles for a length
  // unit, in seconds for a time unit, as given for any other unit (which
  // then converts to nothing).
  Attribute_units_converter(Attribute_units units, double value)
      : m_value(value), m_valid(false), m_is_length(false)
  {
    const auto index = static_cast<std::uint32_t>(units);
    if (index >= s_unit_count)
      return;
    // A time when the unit has seconds, else a length when it has miles.
    const double base = s_factors.base[index];
    if (base > 0.0) {
      m_value = value * base;
      m_valid = true;
      m_is_length = s_factors.is_length[index];
    }
  }

  // Miles, seconds, or the value as given.
  double get_base_value() const { return m_value; }

  // The quantity in units; std::invalid_argument "Unsupported conversion"
  // for a unit of the other dimension or one without a factor.
  double to(Attribute_units units) const
  {
    const double factor = m_is_length ? miles_per_(units) : seconds_per_(units);
    // -1 for a unit that has no factor of this kind.
    if (!m_valid || factor <= 0.0)
      unsupported_();
    return m_value / factor;
  }
  // The length in an output unit; std::invalid_argument "Unsupported
  // conversion" for a time, a converter without a factor or a value that
  // names no output unit. Inline, as the other: every length text of a
  // maneuver converts its number.
  double to(Distance_units units) const
  {
    Attribute_units length_units = Attribute_units::unknown;
    if (!m_valid || !m_is_length || !length_units_of_(units, length_units))
      unsupported_();
    return m_value / miles_per_(length_units);
  }

  // The two steps to(into) takes a length in from through: times base,
  // then over divisor, so that a caller converting many lengths between
  // the same units finds them once. False, with both left as they were,
  // where a converter of from would throw on to(into), whatever its value.
  static bool length_factors(Attribute_units from, Distance_units into, double& base,
                             double& divisor)
  {
    const auto index = static_cast<std::uint32_t>(from);
    if (index >= s_unit_count || !(s_factors.base[index] > 0.0) || !s_factors.is_length[index])
      return false;
    Attribute_units length_units = Attribute_units::unknown;
    if (!length_units_of_(into, length_units))
      return false;
    base = s_factors.base[index];
    divisor = miles_per_(length_units);
    return true;
  }

  // The seconds in a unit of time; -1 for a unit without them.
  static double seconds_in(Attribute_units units) { return seconds_per_(units); }

  // Whether a length of the attribute unit from is the same number in the
  // output unit into: both of its steps are by one. A length kept in
  // miles and stated in miles (most routes) is then its own conversion,
  // with no product and quotient to wait for; only a NaN still takes
  // them (the hardware gives a quiet NaN for a signalling one).
  static bool length_kept_as_is(Attribute_units from, Distance_units into)
  {
    double base = 0.0;
    double divisor = 0.0;
    return length_factors(from, into, base, divisor) && base == 1.0 && divisor == 1.0;
  }

private:
  // The attribute unit of an output length unit; false for none.
  static bool length_units_of_(Distance_units units, Attribute_units& out)
  {
    switch (units) {
    case Distance_units::feet:
      out = Attribute_units::feet;
      return true;
    case Distance_units::miles:
      out = Attribute_units::miles;
      return true;
    case Distance_units::meters:
      out = Attribute_units::meters;
      return true;
    case Distance_units::kilometers:
      out = Attribute_units::kilometers;
      return true;
    default:
      return false;
    }
  }

  // The network definition's factors by unit number, read once at load:
  // conversions run per record and per maneuver, and inline here they
  // cost about what a multiplication does.
  static constexpr std::uint32_t s_unit_count = 9;
  struct Factors {
    double miles[s_unit_count];
    double seconds[s_unit_count];
    // Per unit: the factor to its base unit (seconds first, else miles;
    // -1 for neither) and whether that base is miles.
    double base[s_unit_count];
    bool is_length[s_unit_count];
  };
  static const Factors s_factors;

  // -1.0 for a unit without a factor of the kind, as the definition
  // answers.
  static double miles_per_(Attribute_units units)
  {
    const auto index = static_cast<std::uint32_t>(units);
    return index < s_unit_count ? s_factors.miles[index] : -1.0;
  }
  static double seconds_per_(Attribute_units units)
  {
    const auto index = static_cast<std::uint32_t>(units);
    return index < s_unit_count ? s_factors.seconds[index] : -1.0;
  }
  [[noreturn]] static void unsupported_();

  double m_value;
  bool m_valid;
  bool m_is_length;
};

} // namespace Trevan
} // namespace Wexo_ostrel
