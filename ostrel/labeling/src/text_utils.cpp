// Code point classes, graphemes and text shape. Decoding always carries the
// end of the buffer, so a sequence cut off at the end or a lone surrogate
// is one code point and nothing past the end is read.
#include "labeling/text_utils.h"

#include "common/string_utils.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

constexpr std::uint32_t replacement = 0xFFFD;

std::uint16_t saturated(std::size_t n)
{
  return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
}

} // namespace

std::uint32_t to_uint32(const char* p, const char* end, const char** next)
{
  std::uint32_t c = replacement;
  int length = p < end ? Common::read_C32_from_UTF8(p, static_cast<std::size_t>(end - p), c) : 0;
  if (length <= 0) {
    // An invalid or cut-off sequence: its lead byte and the continuation
    // bytes that follow it within the sequence's length are one code point.
    c = replacement;
    length = 0;
    if (p < end) {
      const auto lead = static_cast<unsigned char>(*p);
      const int expected = lead >= 0xF0 && lead <= 0xF7   ? 4
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xC0 && lead <= 0xDF ? 2
                                                          : 1;
      length = 1;
      while (length < expected && p + length < end &&
             (static_cast<unsigned char>(p[length]) & 0xC0) == 0x80)
        ++length;
    }
  }
  if (next)
    *next = p + length;
  return c;
}

bool is_linebreak_char(std::uint32_t c)
{
  return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

bool is_whitespace_char(std::uint32_t c)
{
  return c <= 0x10FFFF && u_isWhitespace(static_cast<UChar32>(c));
}

bool is_combining_char(std::uint32_t c)
{
  static const std::uint32_t ranges[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},
      {0x05C1, 0x05C4}, {0x0610, 0x0615}, {0x064B, 0x0658}, {0x0670, 0x0670},
      {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED},
  };
  if (c < 0x0300 || c > 0x06ED)
    return false;
  for (const auto& r : ranges)
    if (c >= r[0] && c <= r[1])
      return true;
  return false;
}

Text_shape calc_text_shape(const std::string& text)
{
  Text_shape shape;
  if (text.empty())
    return shape;
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t row = 0, longest = 0, rows = 1;
  while (p < end) {
    const std::uint32_t c = to_uint32(p, end, &p);
    if (is_linebreak_char(c)) {
      if (c == 0x0D && p < end && *p == '\n')
        ++p;
      longest = std::max(longest, row);
      row = 0;
      ++rows;
    } else {
      ++row;
    }
  }
  shape.longest_row = saturated(std::max(longest, row));
  shape.rows = saturated(rows);
  return shape;
}

std::vector<std::uint16_t> calc_grapheme_ids(const std::string& text)
{
  std::vector<std::uint16_t> ids(text.size());
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::uint16_t id = 0;
  bool first = true;
  for (const char* p = begin; p < end;) {
    const char* start = p;
    const std::uint32_t c = to_uint32(p, end, &p);
    if (!first && !is_combining_char(c))
      ++id;
    first = false;
    std::fill(ids.begin() + (start - begin), ids.begin() + (p - begin), id);
  }
  return ids;
}

std::vector<std::uint16_t> calc_grapheme_ids(const std::uint16_t* first, const std::uint16_t* last)
{
  std::vector<std::uint16_t> ids(first < last ? static_cast<std::size_t>(last - first) : 0);
  std::uint16_t id = 0;
  bool at_start = true;
  std::size_t i = 0;
  for (const std::uint16_t* p = first; p < last;) {
    std::uint32_t c = *p;
    std::size_t units = 1;
    // A high surrogate pairs only with a low one; alone it is a code
    // point of its own.
    if ((c & 0xFC00) == 0xD800 && p + 1 < last && (p[1] & 0xFC00) == 0xDC00) {
      c = (((c - 0xD800) << 10) | (static_cast<std::uint32_t>(p[1]) - 0xDC00)) + 0x10000;
      units = 2;
    }
    if (!at_start && !is_combining_char(c))
      ++id;
    at_start = false;
    for (std::size_t k = 0; k < units; ++k)
      ids[i++] = id;
    p += units;
  }
  return ids;
}

std::vector<double> calc_row_widths(const Grapheme_metrics& metrics)
{
  std::vector<double> widths;
  widths.reserve(metrics.row_ends.size());
  std::size_t begin = 0;
  for (std::uint16_t row_end : metrics.row_ends) {
    const std::size_t end = std::min<std::size_t>(row_end, metrics.graphemes.size());
    double width = 0.0;
    for (std::size_t g = begin; g < end; ++g)
      width += metrics.graphemes[g].advance;
    widths.push_back(width);
    begin = std::max(begin, end);
  }
  return widths;
}

} // namespace Labeling
} // namespace Wexo_ostrel
