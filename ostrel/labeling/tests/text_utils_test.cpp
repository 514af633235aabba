// Text utilities: text shape, grapheme ids in UTF-8 and UTF-16 (cut-off
// sequences and lone surrogates at the buffer's end included), the code
// point classes (the combining table checked against ICU's categories),
// row widths, angles and the small planar constructions.
#include "labeling/text_utils.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

namespace {

const double pi = 3.141592653589793;

// The bytes in a buffer of exactly their size, so that the address checker
// sees any read past the end.
std::vector<std::uint16_t> code_points_of_exact_utf8(const std::string& bytes)
{
  std::unique_ptr<char[]> exact(new char[bytes.size()]);
  std::memcpy(exact.get(), bytes.data(), bytes.size());
  const char* p = exact.get();
  const char* const end = p + bytes.size();
  std::vector<std::uint16_t> points;
  while (p < end)
    points.push_back(static_cast<std::uint16_t>(L::to_uint32(p, end, &p) & 0xFFFF));
  return points;
}

} // namespace

TEST(Text_utils, text_shape)
{
  struct Case {
    const char* text;
    int longest, rows;
  };
  const Case cases[] = {
      {"", 0, 1},
      {"abc", 3, 1},
      {"ab\ncde", 3, 2},
      {"ab\r\ncd", 2, 2},
      {"ab\r\rcd", 2, 3},
      {"abc\n", 3, 2},
      {"ab\xe2\x80\xa8"
       "cde",
       3, 2},                      // U+2028
      {"\xc3\xa9t\xc3\xa9", 3, 1}, // two-byte letters count once
      {"a\tb", 3, 1},
      {"\xe2\x80", 1, 1}, // cut-off sequence: one character
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        (L::Text_shape{static_cast<std::uint16_t>(c.longest), static_cast<std::uint16_t>(c.rows)}),
        L::calc_text_shape(c.text))
        << c.text;
}

TEST(Text_utils, grapheme_ids)
{
  using Ids = std::vector<std::uint16_t>;
  const std::uint16_t e_acute_x[] = {'e', 0x0301, 'x'};
  EXPECT_EQ((Ids{0, 0, 1}), L::calc_grapheme_ids(e_acute_x, e_acute_x + 3));
  const std::uint16_t mark_first[] = {0x0301, 'e'};
  EXPECT_EQ((Ids{0, 1}), L::calc_grapheme_ids(mark_first, mark_first + 2));
  const std::uint16_t pair[] = {'a', 0xD83D, 0xDE00, 'b'};
  EXPECT_EQ((Ids{0, 1, 1, 2}), L::calc_grapheme_ids(pair, pair + 4));
  const std::uint16_t lone_in_middle[] = {0xD83D, 'b'};
  EXPECT_EQ((Ids{0, 1}), L::calc_grapheme_ids(lone_in_middle, lone_in_middle + 2));
  // A lone high surrogate at the very end of an exact buffer.
  std::unique_ptr<std::uint16_t[]> exact(new std::uint16_t[2]{'a', 0xD83D});
  EXPECT_EQ((Ids{0, 1}), L::calc_grapheme_ids(exact.get(), exact.get() + 2));
  EXPECT_TRUE(L::calc_grapheme_ids(exact.get(), exact.get()).empty());

  EXPECT_EQ((Ids{0, 0, 0, 1}), L::calc_grapheme_ids(std::string("e\xcc\x81x")));
  // A mark at the start, a Hebrew letter, a cut-off sequence at the end.
  EXPECT_EQ((Ids{0, 0, 1, 2, 2, 3}), L::calc_grapheme_ids(std::string("\xcc\x81"
                                                                      "a\xd7\x91\xd6")));
  // A cut-off three-byte sequence at the end of an exact buffer: each byte
  // is read once and nothing beyond.
  EXPECT_EQ((std::vector<std::uint16_t>{'a', 0xFFFD, 0xFFFD}),
            code_points_of_exact_utf8("a\xe2\x82\xe2"));
  EXPECT_EQ((std::vector<std::uint16_t>{0xFFFD, 'b', 0xFFFD, 'c'}),
            code_points_of_exact_utf8("\xff"
                                      "b\x80"
                                      "c"));
}

TEST(Text_utils, code_point_classes)
{
  EXPECT_FALSE(L::is_linebreak_char(0x0009));
  for (std::uint32_t c : {0x000Au, 0x000Bu, 0x000Cu, 0x000Du, 0x0085u, 0x2028u, 0x2029u})
    EXPECT_TRUE(L::is_linebreak_char(c)) << std::hex << c;
  EXPECT_FALSE(L::is_linebreak_char(0x000E));

  struct Space {
    std::uint32_t c;
    bool white;
  };
  // ICU's white space leaves out the no-break spaces.
  const Space spaces[] = {{0x0020, true}, {0x0009, true}, {0x00A0, false}, {0x2007, false},
                          {0x3000, true}, {0x2028, true}, {'a', false},    {0x110000, false}};
  for (const Space& s : spaces)
    EXPECT_EQ(s.white, L::is_whitespace_char(s.c)) << std::hex << s.c;

  // Every code point of the combining table is a mark in ICU's categories,
  // but for the Hebrew sof pasuq (punctuation that the table's range takes
  // in); nothing just outside the table counts.
  int in_table = 0;
  for (std::uint32_t c = 0x0200; c < 0x0800; ++c) {
    if (!L::is_combining_char(c))
      continue;
    ++in_table;
    const auto type = u_charType(static_cast<UChar32>(c));
    const bool mark = type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
    EXPECT_EQ(c != 0x05C3, mark) << std::hex << c;
  }
  EXPECT_EQ(112 + 7 + 45 + 1 + 4 + 6 + 14 + 1 + 7 + 6 + 2 + 4, in_table);
  for (std::uint32_t c : {0x02FFu, 0x0370u, 0x05BEu, 0x05C0u, 0x05C5u, 0x0659u, 0x06DDu, 0x06E9u,
                          0x06EEu, 0x1AB0u, 0x20D0u})
    EXPECT_FALSE(L::is_combining_char(c)) << std::hex << c;
}

TEST(Text_utils, row_widths)
{
  L::Grapheme_metrics m;
  for (double advance : {1.0, 2.0, 4.0, 8.0, 16.0})
    m.graphemes.push_back({G::Envelope_2D(), advance, false});
  m.row_ends = {2, 2, 5};
  EXPECT_EQ((std::vector<double>{3.0, 0.0, 28.0}), L::calc_row_widths(m));
  m.row_ends = {9}; // beyond the graphemes: only what is there counts
  EXPECT_EQ((std::vector<double>{31.0}), L::calc_row_widths(m));
  m.row_ends.clear();
  EXPECT_TRUE(L::calc_row_widths(m).empty());
}

TEST(Text_utils, angles)
{
  EXPECT_DOUBLE_EQ(3 * pi / 2, L::normalize_angle(-pi / 2));
  EXPECT_EQ(0.0, L::normalize_angle(2 * pi));
  EXPECT_EQ(1.0, L::normalize_angle(1.0));
  EXPECT_DOUBLE_EQ(pi, L::normalize_large_angle(5 * pi));
  EXPECT_DOUBLE_EQ(pi / 2, L::normalize_large_angle(-3 * pi / 2));
  for (double huge : {1e300, -1e300, 1e17, -std::numeric_limits<double>::denorm_min()}) {
    const double r = L::normalize_angle(huge);
    EXPECT_GE(r, 0.0) << huge;
    EXPECT_LT(r, 2 * pi) << huge;
    const double s = L::normalize_large_angle(huge);
    EXPECT_GE(s, 0.0) << huge;
    EXPECT_LT(s, 2 * pi) << huge;
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(inf, L::normalize_angle(inf));
  EXPECT_EQ(-inf, L::normalize_angle(-inf));
  EXPECT_TRUE(std::isnan(L::normalize_angle(std::nan(""))));
  EXPECT_EQ(inf, L::normalize_large_angle(inf));
}

TEST(Text_utils, segment_distance_and_rectangles)
{
  EXPECT_EQ(9.0, L::line_closest_pnt_dist_sqr(0, 0, 10, 0, 5, 3));
  EXPECT_EQ(25.0, L::line_closest_pnt_dist_sqr(0, 0, 10, 0, -3, 4));
  EXPECT_EQ(25.0, L::line_closest_pnt_dist_sqr(0, 0, 10, 0, 13, 4));
  EXPECT_EQ(25.0, L::line_closest_pnt_dist_sqr(1, 1, 1, 1, 4, 5)); // zero length
  EXPECT_DOUBLE_EQ(2.0, L::line_closest_pnt_dist_sqr(0, 0, 4, 4, 1, 3));

  EXPECT_EQ(G::Point_2D(10, 2), L::rect_upper_right({0, 0}, {10, 0}, 2));
  EXPECT_EQ(G::Point_2D(1, 3), L::rect_upper_right({1, 1}, {1, 1}, 2));
  EXPECT_EQ(G::Point_2D(10, 0), L::rect_upper_right({0, 0}, {10, 0}, 0));
  EXPECT_EQ(G::Point_2D(-2, 10), L::rect_upper_right({0, 0}, {0, 10}, 2)); // left of upward

  const G::Point_2D below[] = {{0, -1}, {5, 0}, {9, -3}};
  EXPECT_TRUE(L::points_not_left_of_line(below, below + 3, {0, 0}, {10, 0}));
  EXPECT_FALSE(L::points_not_left_of_line(below, below + 3, {10, 0}, {0, 0}));
  EXPECT_TRUE(L::points_not_left_of_line(below, below, {10, 0}, {0, 0}));
}
