// Text and geometry helpers that label layout and the renderer's text
// layout share: code point classes, graphemes (a base code point with the
// combining marks after it), the shape and row widths of stacked text,
// angle normalisation, point-to-segment distance and two constructions on
// oriented rectangles. Stateless; UTF-8 and UTF-16 are read within the
// given end, whatever the text holds.
#pragma once

#include "geometry/point_2d.h"
#include "labeling/grapheme_metrics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

// The code point at p, read no further than end. An invalid or cut-off
// sequence counts as one code point of one byte (U+FFFD); next, when
// given, receives the position after what was read.
std::uint32_t to_uint32(const char* p, const char* end, const char** next = nullptr);

// U+000A to U+000D, U+0085, U+2028, U+2029.
bool is_linebreak_char(std::uint32_t c);
// ICU's white space.
bool is_whitespace_char(std::uint32_t c);
// The combining marks of the Latin, Cyrillic, Hebrew and Arabic blocks.
bool is_combining_char(std::uint32_t c);

struct Text_shape {
  std::uint16_t longest_row = 0; // characters
  std::uint16_t rows = 1;
  bool operator==(const Text_shape& o) const
  {
    return longest_row == o.longest_row && rows == o.rows;
  }
};
// CR LF ends one row; a text ending in a line break has an empty last row.
// Counts beyond 65535 stay at 65535.
Text_shape calc_text_shape(const std::string& text);

// One grapheme id per byte (UTF-8) or unit (UTF-16), counted from 0 and
// wrapping after 65535.
std::vector<std::uint16_t> calc_grapheme_ids(const std::string& text);
std::vector<std::uint16_t> calc_grapheme_ids(const std::uint16_t* first, const std::uint16_t* last);

// The sum of the advances of each row's graphemes.
std::vector<double> calc_row_widths(const Grapheme_metrics& metrics);

// Into [0, 2 pi); non-finite angles come back unchanged.
double normalize_angle(double a);
double normalize_large_angle(double a);

// Squared distance from (px, py) to the segment (x1, y1)-(x2, y2). Inline:
// simplification calls it for every point of every pass.
inline double line_closest_pnt_dist_sqr(double x1, double y1, double x2, double y2, double px,
                                        double py)
{
  const double dx = x2 - x1, dy = y2 - y1;
  const double t = (px - x1) * dx + (py - y1) * dy;
  if (t <= 0.0)
    return (px - x1) * (px - x1) + (py - y1) * (py - y1);
  const double length_sqr = dx * dx + dy * dy;
  if (t >= length_sqr)
    return (px - x2) * (px - x2) + (py - y2) * (py - y2);
  const double c = dx * py - dy * px + x1 * y2 - x2 * y1;
  return c * c / length_sqr;
}

// The corner above p1 of the rectangle with base p0-p1 and height h (left
// of the base's direction).
Geometry::Point_2D rect_upper_right(const Geometry::Point_2D& p0, const Geometry::Point_2D& p1,
                                    double h);
// No point of [first, last) lies strictly left of the directed line a-b.
bool points_not_left_of_line(const Geometry::Point_2D* first, const Geometry::Point_2D* last,
                             const Geometry::Point_2D& a, const Geometry::Point_2D& b);

} // namespace Labeling
} // namespace Wexo_ostrel
