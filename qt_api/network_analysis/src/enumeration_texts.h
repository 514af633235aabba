// The network enumerations travel as fixed service texts, one per value in
// value order; every converter of this module looks its value or text up
// in such a list, so that a value outside the list and an unknown text
// fall back the same way everywhere.
#pragma once

#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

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

// The same for a text of ASCII characters only, given as its bytes (a
// reader's view of its input, looked up without making a QString): for
// ASCII, comparing bytes, or their ASCII lower case, agrees with the
// QString form.
template <std::size_t count>
int enumeration_value(const char* const (&texts)[count], std::string_view ascii, int fallback,
                      Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto same = [&](char a, char b) { return sensitivity == Qt::CaseSensitive ? a == b : lower(a) == lower(b); };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view candidate(texts[i]);
    if (candidate.size() == ascii.size() && std::equal(candidate.begin(), candidate.end(), ascii.begin(), same))
      return static_cast<int>(i);
  }
  return fallback;
}

} // namespace Gavlin
