// Byte classes shared by the where clause and label expression parsers:
// the six ASCII white space bytes, ASCII-only case folding, and the bytes
// that may continue a bare name (so that a keyword ends where they stop).
#pragma once

#include <boost/algorithm/string/trim.hpp>

#include <string>

namespace Wexo_ostrel {
namespace Labeling {

inline bool is_space_byte(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline char ascii_upper(char c)
{
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char ascii_lower(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

inline bool is_digit_byte(char c)
{
  return c >= '0' && c <= '9';
}

inline bool is_identifier_byte(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit_byte(c) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The end of the unsigned decimal number at from: digits with at most one
// point (a second point ends the number).
inline std::size_t decimal_number_end(const std::string& text, std::size_t from)
{
  bool seen_point = false;
  for (; from < text.size(); ++from) {
    const char c = text[from];
    if (c == '.' && !seen_point)
      seen_point = true;
    else if (!is_digit_byte(c))
      break;
  }
  return from;
}

// Trims the white space bytes at both ends.
inline std::string trim_space(const std::string& s)
{
  return boost::algorithm::trim_copy_if(s, &is_space_byte);
}

} // namespace Labeling
} // namespace Wexo_ostrel
