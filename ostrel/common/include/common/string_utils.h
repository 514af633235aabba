// Small text functions used all over the engine: comparison, number
// formatting and parsing at fixed positions, and conversions between UTF-8
// (byte strings), UTF-16 (vectors of 16-bit units) and wide strings (one
// code point per element).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

class String_utils {
public:
  // ignore_case: case-insensitive comparison of at most length characters
  // of s from offset with text. Otherwise the substring (offset, length) is
  // compared with the whole text, so lengths count. Sign as strcmp.
  static int compare(const std::string& s, std::size_t offset, std::size_t length, const char* text,
                     bool ignore_case);
  // Compares at most n characters.
  static int compare(const char* a, const char* b, std::size_t n, bool ignore_case);

  // Formatting: each appends the text and returns its character count.
  static int append_int32(std::int32_t value, std::string& out);
  static int append_size_t(std::size_t value, std::string& out);
  static int append_int64(std::int64_t value, std::string& out);
  // Lower-case hexadecimal of the value's bits, zero-padded to width.
  static int append_int_as_hex(std::int32_t value, int width, std::string& out);
  // Shortest "%.*g" form with digits clamped to 0..17; 17 reads back exactly.
  static int append_double(double value, int digits, std::string& out);
  static int append_double(double value, std::string& out);

  // Parsing: reads a number from at most length characters of the text
  // (never past a NUL or the end of the string), accepting leading white
  // space and a sign and ignoring trailing characters. Stores the value (0
  // when there is none) and returns the number of characters consumed.
  static std::size_t str_to_int32(const char* text, std::size_t length, std::int32_t& value);
  static std::size_t str_to_int32(const std::string& s, std::size_t offset, std::size_t length,
                                  std::int32_t& value);
  static std::size_t str_to_int64(const char* text, std::size_t length, std::int64_t& value);
  static std::size_t str_to_int64(const std::string& s, std::size_t offset, std::size_t length,
                                  std::int64_t& value);
  // Hexadecimal, optional "0x"; the value keeps the low 32 bits.
  static std::size_t hex_str_to_int(const char* text, std::size_t length, std::int32_t& value);
  static std::size_t hex_str_to_int(const std::string& s, std::size_t offset, std::size_t length,
                                    std::int32_t& value);
  static std::size_t str_to_double(const char* text, std::size_t length, double& value);
  static std::size_t str_to_double(const std::string& s, std::size_t offset, std::size_t length,
                                   double& value);

  // UTF-16 to UTF-8. Stops at a lone surrogate and at a 0 unit (which is
  // appended first); returns the index of the unit where it stopped, which
  // is the unit count when everything converted.
  static std::size_t append_UTF16_to_UTF8(const std::uint16_t* units, std::size_t count,
                                          std::string& out);
  static std::size_t append_UTF16_to_UTF8(const std::vector<std::uint16_t>& units,
                                          std::string& out);
  static std::size_t UTF16_to_UTF8(const std::vector<std::uint16_t>& units, std::string& out);
  // UTF-8 to UTF-16; stops at an invalid sequence and after storing a 0
  // code point. Returns the byte index where it stopped.
  static std::size_t UTF8_to_UTF16(const std::string& in, std::vector<std::uint16_t>& out);

  // Wide to UTF-8, skipping surrogates and values above 0x10FFFF. Returns
  // the output length.
  static std::size_t wstring_to_string(const std::wstring& in, std::string& out);
  // Wide to UTF-8 appended; stops at a value above 0x10FFFF and after
  // appending a 0. Returns the index of the element where it stopped.
  static std::size_t append_wstring_to_string(const std::wstring& in, std::string& out);
  // UTF-8 to wide, dropping every invalid, cut-off, overlong or surrogate
  // sequence. Returns the output size in bytes.
  static std::size_t string_to_wstring(const std::string& in, std::wstring& out);

  static bool UTF8_is_ASCII(const char* bytes, std::size_t length);
  static bool UTF8_is_ASCII(const char* text);

  // The position after the next code point of a NUL-terminated text, or
  // null at the NUL or at an invalid sequence (code_point is then 0).
  static const char* next_utf8(const char* text, std::uint32_t& code_point);
};

// Reads a number from the text as a stream does: leading blanks are skipped
// and reading stops at the first character that cannot continue the number,
// so "32)" gives 32. No number at all raises std::runtime_error carrying the
// text, for callers that report the declaration they could not read.
template <typename T>
T to_number(const std::string& text)
{
  std::istringstream stream(text);
  T value{};
  if (!(stream >> value))
    throw std::runtime_error(text);
  return value;
}

// Byte comparisons on the upper-case forms (POSIX locale).
struct No_case_less {
  bool operator()(char a, char b) const;
};
struct No_case_equals {
  bool operator()(char a, char b) const;
};
// Case-insensitive key order for string maps; a proper prefix is less.
struct Case_independent_less {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Appends the UTF-8 form of a code point; false (nothing appended) above
// 0x10FFFF. Surrogate values are encoded like any other.
bool append_C32_to_UTF8(std::uint32_t code_point, std::string& out);
// Reads one UTF-8 sequence; returns its length 1 to 4, or 0 for an invalid
// or cut-off sequence.
int read_C32_from_UTF8(const char* bytes, std::size_t available, std::uint32_t& code_point);
// True when the byte is not a UTF-8 continuation byte.
bool invalid_UTF8_point(unsigned char byte);

} // namespace Common
} // namespace Wexo_ostrel
