// Character tables shared by the whole geocoding engine: ASCII case maps
// and the character classes the address tokeniser and the case-insensitive
// comparison read. Locale-independent on purpose: locator files must read
// the same on every device.
#pragma once

#include <array>
#include <cstdint>

namespace Wexo_ostrel {
namespace Geocoding {

// Codes 0 to 127 mapped to upper or lower case; non-letters map to themselves.
extern const std::array<std::uint32_t, 128> ascii_upper;
extern const std::array<std::uint32_t, 128> ascii_lower;

// The engine's one case mapping of a character: ASCII through the tables
// above, everything else through the wide-character mapping of one fixed
// UTF-8 locale, never the caller's. Every case-independent comparison and
// every search vector goes through these two, so that a word folds the
// same wherever it is compared and whatever the host application passed
// to setlocale.
std::uint32_t upper_case_wide(std::uint32_t c);
std::uint32_t lower_case_wide(std::uint32_t c);

inline std::uint32_t upper_case(std::uint32_t c)
{
  return c < 128 ? ascii_upper[c] : upper_case_wide(c);
}
inline std::uint32_t lower_case(std::uint32_t c)
{
  return c < 128 ? ascii_lower[c] : lower_case_wide(c);
}

// Class bits of the byte values.
enum Char_class : std::uint8_t {
  char_class_letter = 1, // A-Z, a-z and "_"
  char_class_digit = 2,
  char_class_dot = 4,   // "." and ":"
  char_class_space = 8, // tab, line feed, vertical tab, form feed, carriage return, space
};
extern const std::array<std::uint8_t, 256> g_alphanumdot;

} // namespace Geocoding
} // namespace Wexo_ostrel
