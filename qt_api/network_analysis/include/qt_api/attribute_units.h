// Units of network attributes, numbered as the core network numbers them,
// and their service texts.
#pragma once

#include <QString>

namespace Gavlin {

enum class AttributeUnits : int {
  Unknown = 0,
  Feet = 1,
  Miles = 2,
  Meters = 3,
  Kilometers = 4,
  NauticalMiles = 5,
  DecimalDegrees = 6,
  Minutes = 7,
  Hours = 8
};

class AttributeUnitsUtils {
public:
  AttributeUnitsUtils() = delete;

  // Exact comparison with the texts of 1 to 8; anything else is Unknown.
  static AttributeUnits fromString(const QString& text);
  // "wexoUnknownUnits" for Unknown and for any value outside 1 to 8.
  static QString toString(const AttributeUnits& units);
};

} // namespace Gavlin
