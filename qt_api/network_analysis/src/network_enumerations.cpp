// The service texts of the network attribute units, and the public
// enumerations made from the on-device solver's numbers.
#include "core_enumerations.h"

#include "enumeration_texts.h"

namespace Gavlin {

namespace {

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

AttributeUnits attribute_units_from_core(int core_units)
{
  return core_units >= 1 && core_units <= 8 ? static_cast<AttributeUnits>(core_units) : AttributeUnits::Unknown;
}

DirectionsStringType to_directions_string_type(int core_type)
{
  return core_type >= 0 && core_type <= 17 ? static_cast<DirectionsStringType>(core_type)
                                           : DirectionsStringType::General;
}

} // namespace Gavlin
