// The service texts of the network attribute units.
#include "qt_api/attribute_units.h"

#include "enumeration_texts.h"

namespace Gavlin {

namespace {

// Converts attribute units to and from service texts, and from the core's numbers. Both text
// conversions use the enumerator's value as the index into this table, so its order must follow
// the enumeration.
const char* const unit_texts[] = {"wexoUnknownUnits",      "wexoTNUFeet",       "wexoTNUMiles",
                                  "wexoTNUMeters",         "wexoTNUKilometers", "wexoTNUNauticalMiles",
                                  "wexoTNUDecimalDegrees", "wexoTNUMinutes",    "wexoTNUHours"};

} // namespace

AttributeUnits AttributeUnitsUtils::fromString(const QString& text)
{
  // Index 0 matches too, which is Unknown anyway.
  return static_cast<AttributeUnits>(enumeration_value(unit_texts, text, 0));
}

QString AttributeUnitsUtils::toString(const AttributeUnits& units)
{
  return enumeration_text(unit_texts, static_cast<int>(units), QLatin1String(unit_texts[0]));
}

// Numbers 1 to 8 match the table's indexes, so 3 becomes the unit written "wexoTNUMeters"; 0, 9 or
// a negative number gives Unknown.
AttributeUnits AttributeUnitsUtils::fromCoreUnits(int core_units)
{
  return core_units >= 1 && core_units <= 8 ? static_cast<AttributeUnits>(core_units) : AttributeUnits::Unknown;
}

} // namespace Gavlin
