// House numbers and the two ends of an address range, compared by their
// structure: '1200A-3' or 'N12W34' is cut into groups of letters, digits
// and separators, optionally followed by a fraction ('12 1/2', '12½') and
// one letter. A range is sound when both ends follow one group pattern and
// differ in one numeric (or, relaxed, one alphabetic) group, so that
// 100A to 198A varies only in its number.
#pragma once

#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

enum class Range_type : std::uint8_t { separator = 0, alphabetic = 1, numeric = 2 };

enum class Enum_parity : std::uint8_t { default_parity = 0, odd = 1, even = 2, both = 3 };

struct Group_info {
  // Upper-cased; may end with the blanks that followed the group.
  std::wstring text_;
  Range_type type_ = Range_type::separator;

  // A numeric group's leading digits (wrapping modulo 2^32), any other
  // group's first character code.
  std::uint32_t to_number() const;
};

struct Parsed_range_groups {
  int numerator_ = 0;
  int denominator_ = 0;
  wchar_t letter_ = 0;
  std::vector<Group_info> groups_;

  // Parses the zero-terminated text, which is changed in place: trimmed,
  // upper-cased, a leading '-' made '0'. Callers pass scratch copies. A
  // failed parse leaves the groups found so far.
  static bool parse_range(wchar_t* text, bool allow_fraction, Parsed_range_groups& out);

  // Whether from and to follow one pattern under the parity, how many
  // groups agree (count) and how well (score, from 0 to 1).
  // mismatch_penalty -1 scores differing group counts by their ratio, a
  // value in [0, 1] takes that much per missing group.
  static bool validate_USPS_range(const Parsed_range_groups& from, const Parsed_range_groups& to,
                                  std::uint32_t& count, Enum_parity parity, double& score,
                                  bool strict, double mismatch_penalty);
};

// The engine's classes of house-number characters: ASCII through fixed
// tables ('_' counts as a letter), other codes through the wide-character
// functions.
inline bool is_range_letter(std::uint32_t c)
{
  if (c < 128)
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return std::iswalpha(static_cast<wint_t>(c)) != 0;
}
inline bool is_range_digit(std::uint32_t c)
{
  if (c < 128)
    return c >= '0' && c <= '9';
  return std::iswdigit(static_cast<wint_t>(c)) != 0 || (c >= 0xFF10 && c <= 0xFF19);
}
inline bool is_range_space(std::uint32_t c)
{
  if (c < 128)
    return c == ' ' || (c >= 9 && c <= 13);
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}
// '0'-'9' and the fullwidth digits; any other digit counts 0.
inline std::uint32_t range_digit_value(std::uint32_t c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 0xFF10 && c <= 0xFF19)
    return c - 0xFF10;
  return 0;
}

// Neither end has a group, or each is one numeric group of value 0: a
// range with no houses.
bool is_empty_range(const Parsed_range_groups& from, const Parsed_range_groups& to);

// The scratch buffer a range end is parsed in: at most 63 characters of it.
constexpr std::size_t range_buffer_size = 64;
void copy_range_text(const std::wstring& text, wchar_t (&buffer)[range_buffer_size]);

// The decimal text of a number, appended (std::to_wstring goes through
// the wide printf).
void append_decimal(std::int64_t value, std::wstring& out);

} // namespace Geocoding
} // namespace Wexo_ostrel
