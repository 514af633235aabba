// The network enumerations travel as fixed service texts, one per value in
// value order; every converter of this module looks its value or text up
// in such a list, so that a value outside the list and an unknown text
// fall back the same way everywhere.
#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <cstring>

namespace Gavlin {

// The text of value, or fallback when value is outside [0, count).
template <std::size_t count>
QString enumeration_text(const char* const (&texts)[count], int value, const QString& fallback = QString())
{
  if (value < 0 || static_cast<std::size_t>(value) >= count)
    return fallback;
  return QLatin1String(texts[value]);
}

// The value of the first text equal to text, or fallback. Either way of
// comparing matches unit by unit, so only texts of text's length can match:
// a long answer reads one or two texts per direction, and most of a list
// shares its prefix.
template <std::size_t count>
int enumeration_value(const char* const (&texts)[count], const QString& text, int fallback,
                      Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
  const auto length = static_cast<std::size_t>(text.size());
  for (std::size_t i = 0; i < count; ++i)
    if (std::strlen(texts[i]) == length && text.compare(QLatin1String(texts[i]), sensitivity) == 0)
      return static_cast<int>(i);
  return fallback;
}

} // namespace Gavlin
