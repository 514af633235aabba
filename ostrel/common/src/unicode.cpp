// UTF-8, UTF-16 and UTF-32 conversions. Malformed input is never trusted:
// every sequence's length and range is checked before its code point is
// used.
#include "common/string_utils.h"

#include <boost/locale/encoding_utf.hpp>

#include <cstring>

namespace Wexo_ostrel {
namespace Common {

namespace {

bool is_high_surrogate(std::uint32_t u)
{
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(std::uint32_t u)
{
  return u >= 0xDC00 && u <= 0xDFFF;
}
// Continuation bytes are 0x80 to 0xBF: the top two bits are 10 and the low six carry data.
bool is_continuation(unsigned char b)
{
  return (b & 0xC0) == 0x80;
}

} // namespace

// The value's size picks the shortest form, so 0x20AC becomes the three bytes E2 82 AC. Only
// values above 0x10FFFF are refused, and then out is left unchanged.
bool append_C32_to_UTF8(std::uint32_t cp, std::string& out)
{
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    const char bytes[2] = {static_cast<char>(0xC0 | (cp >> 6)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 2);
  } else if (cp < 0x10000) {
    const char bytes[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                           static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 3);
  } else if (cp <= 0x10FFFF) {
    const char bytes[4] = {
        static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 4);
  } else {
    return false;
  }
  return true;
}

// Returns the bytes used, or 0 with cp at 0 on failure. A zero byte also gives cp 0 but returns 1,
// so callers must judge success by the return value.
int read_C32_from_UTF8(const char* bytes, std::size_t available, std::uint32_t& cp)
{
  cp = 0;
  if (bytes == nullptr || available == 0)
    return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  int length = 0;
  std::uint32_t value = 0;
  if (b[0] < 0x80) {
    cp = b[0];
    return 1;
  } else if ((b[0] & 0xE0) == 0xC0) {
    length = 2;
    value = b[0] & 0x1F;
  } else if ((b[0] & 0xF0) == 0xE0) {
    length = 3;
    value = b[0] & 0x0F;
  } else if ((b[0] & 0xF8) == 0xF0) {
    length = 4;
    value = b[0] & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop, which then indexes b without a bound of its own.
  if (available < static_cast<std::size_t>(length))
    return 0;
  for (int i = 1; i < length; ++i) {
    if (!is_continuation(b[i]))
      return 0;
    // Each byte adds six bits: E2 82 AC starts at 0x02, grows to 0x82 and ends as 0x20AC.
    value = (value << 6) | (b[i] & 0x3F);
  }
  cp = value;
  return length;
}

// True for every byte outside 0x80 to 0xBF, ASCII and lead bytes included.
bool invalid_UTF8_point(unsigned char byte)
{
  return !is_continuation(byte);
}

// Returns the index of the unit that stopped the conversion, or count if none did. What was
// appended before an unpaired surrogate stays in out.
std::size_t String_utils::append_UTF16_to_UTF8(const std::uint16_t* units, std::size_t count,
                                               std::string& out)
{
  // Three bytes a unit is the upper bound, since a surrogate pair needs four for its two units.
  out.reserve(out.size() + 3 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t u = units[i];
    if (is_high_surrogate(u)) {
      if (i + 1 >= count || !is_low_surrogate(units[i + 1]))
        return i;
      // Each half gives ten bits: D83D DE00 yields 0xF600, and adding 0x10000 makes 0x1F600.
      append_C32_to_UTF8((((u & 0x3FF) << 10) | (units[i + 1] & 0x3FFu)) + 0x10000, out);
      // Steps over the low half, which the next pass would otherwise take for an unpaired one.
      ++i;
    } else if (is_low_surrogate(u)) {
      return i;
    } else {
      append_C32_to_UTF8(u, out);
      // The zero is already in out here, but the returned index does not count it.
      if (u == 0)
        return i;
    }
  }
  return count;
}

std::size_t String_utils::append_UTF16_to_UTF8(const std::vector<std::uint16_t>& units,
                                               std::string& out)
{
  return append_UTF16_to_UTF8(units.data(), units.size(), out);
}

std::size_t String_utils::UTF16_to_UTF8(const std::vector<std::uint16_t>& units, std::string& out)
{
  out.clear();
  return append_UTF16_to_UTF8(units, out);
}

// Returns the bytes consumed. Malformed input and a zero byte both stop at their own index, but
// the zero is also stored as a unit.
std::size_t String_utils::UTF8_to_UTF16(const std::string& in, std::vector<std::uint16_t>& out)
{
  out.clear();
  std::size_t i = 0;
  while (i < in.size()) {
    std::uint32_t cp = 0;
    const int length = read_C32_from_UTF8(in.data() + i, in.size() - i, cp);
    if (length == 0)
      break;
    if (cp > 0xFFFF) {
      out.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      // No subtraction is needed, as 0x10000 has no bits in the low ten: 0x1F600 gives D83D DE00.
      out.push_back(static_cast<std::uint16_t>(0xDC00 | (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<std::uint16_t>(cp));
    }
    if (cp == 0)
      break;
    i += static_cast<std::size_t>(length);
  }
  return i;
}

// Returns the bytes written, not the units read, and a zero unit does not end the text.
std::size_t String_utils::wstring_to_string(const std::wstring& in, std::string& out)
{
  // Most texts are plain ASCII: written byte for byte into room made once,
  // until a unit needs the full encoding, which takes the rest.
  out.resize(in.size());
  std::size_t i = 0;
  for (; i < in.size(); ++i) {
    const auto cp = static_cast<std::uint32_t>(in[i]);
    if (cp >= 0x80)
      break;
    out[i] = static_cast<char>(cp);
  }
  // Cuts the unfilled tail, so that the appends below follow directly on the ASCII prefix.
  out.resize(i);
  for (; i < in.size(); ++i) {
    const auto cp = static_cast<std::uint32_t>(in[i]);
    // Surrogates and values beyond Unicode are dropped, and the rest is still converted.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      continue;
    append_C32_to_UTF8(cp, out);
  }
  return out.size();
}

std::size_t String_utils::append_wstring_to_string(const std::wstring& in, std::string& out)
{
  out.reserve(out.size() + in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto cp = static_cast<std::uint32_t>(in[i]);
    // Appending comes first, so a terminating zero is written before the return, while a refused
    // value leaves nothing.
    if (!append_C32_to_UTF8(cp, out) || cp == 0)
      return i;
  }
  return in.size();
}

// Malformed sequences are skipped. The result is a size in bytes: three characters give 12 where
// wchar_t has four bytes.
std::size_t String_utils::string_to_wstring(const std::string& in, std::wstring& out)
{
  out = boost::locale::conv::utf_to_utf<wchar_t>(in.data(), in.data() + in.size(),
                                                 boost::locale::conv::skip);
  return out.size() * sizeof(wchar_t);
}

// Returns the start of the next character. Null means the end of the text or a malformed sequence,
// with cp 0 for both.
const char* String_utils::next_utf8(const char* text, std::uint32_t& cp)
{
  cp = 0;
  if (text == nullptr || *text == '\0')
    return nullptr;
  // A NUL inside a sequence makes it cut off, so at most the bytes up to the
  // terminator are available.
  std::size_t available = 1;
  while (available < 4 && text[available] != '\0')
    ++available;
  const int length = read_C32_from_UTF8(text, available, cp);
  if (length == 0)
    return nullptr;
  return text + length;
}

} // namespace Common
} // namespace Wexo_ostrel
