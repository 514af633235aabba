// Label layout: the Layout_spec of a position, point and polygon render positions,
// text curved along a line grapheme by grapheme (each row one line spacing
// below the previous, graphemes nudged on past sharp bends), and the
// footprints of both kinds.
#include "layout.h"

#include "feature_2d.h"
#include "label_2d.h"
#include "labeling/label_class_impl.h"
#include "labeling/label_symbol_interface.h"
#include "labeling/text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Wexo_ostrel {
namespace Labeling {

using Geometry::Point_2D;

namespace {

// Turns a label position into a Layout_spec, the spec into a render position, and the render
// position into footprint rectangles. calc_layout_spec comes first, then calc_layout, then
// calc_footprint, each reading what the one before wrote. Line positions with at least two points
// go through a Curve_helper that walks the line and yields one position and direction per
// grapheme; other labels become a single box with an offset and an orientation. Whether the
// grapheme positions are empty tells calc_footprint which of the two kinds it has. Pixel sizes are
// multiplied by the resolution to reach map units.
constexpr double half_pi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
constexpr double three_half_pi = 4.71238898038469;
// This is pi / 8, or 22.5 degrees.
constexpr double max_turn_between_graphemes = 0.39269908169872414;
// Grapheme ids and row ends are 16-bit.
constexpr std::size_t max_graphemes = 65535;

// The end constant is excluded here, whereas the is_line predicate uses an inclusive range.
bool is_line_position(int p)
{
  return p >= Wexo_server_line_placement_begin && p < Wexo_server_line_placement_end;
}
// Accepts any value from the polygon constant upwards, which is wider than the equality test in
// is_polygon.
bool is_polygon_position(int p)
{
  return p >= Wexo_server_polygon_placement_always_horizontal;
}

// Positions grouped by how the text must shift from its anchor: it runs on from the anchor,
// finishes at it, or is centred on it.
enum class Line_group { after_or_start, before_or_end, along };

Line_group line_group(int p)
{
  switch (p) {
  case Wexo_server_line_placement_above_along:
  case Wexo_server_line_placement_below_along:
  case Wexo_server_line_placement_center_along:
    return Line_group::along;
  case Wexo_server_line_placement_above_before:
  case Wexo_server_line_placement_above_end:
  case Wexo_server_line_placement_below_before:
  case Wexo_server_line_placement_below_end:
  case Wexo_server_line_placement_center_before:
  case Wexo_server_line_placement_center_end:
    return Line_group::before_or_end;
  // Any value not listed lands here, so both callers make sure beforehand that they have a line
  // position.
  default:
    return Line_group::after_or_start;
  }
}

// The direction of a fixed point position: cos and sin of k x 45 degrees.
Point_2D fixed_direction(int p)
{
  static const Point_2D table[8] = {{1.0, 0.0},
                                    {0.7071067811865476, 0.7071067811865475},
                                    {6.123233995736766e-17, 1.0},
                                    {-0.7071067811865475, 0.7071067811865476},
                                    {-1.0, 1.2246467991473532e-16},
                                    {-0.7071067811865477, -0.7071067811865475},
                                    {-1.8369701987210297e-16, -1.0},
                                    {0.7071067811865474, -0.7071067811865477}};
  // Positions outside 0 to 7 point along the x axis. For 8 this has no effect, because row 8 of
  // set_point_spec ignores the offset.
  return p >= 0 && p < 8 ? table[p] : Point_2D(1.0, 0.0);
}

// Maps a free offset angle to the row of the equivalent fixed position. Even rows need an exact
// match with an axis angle, and odd rows cover the open quadrants between them, so pi / 4 gives
// row 1 and pi gives row 4. Whatever remains is row 7.
int row_of_angle(double angle)
{
  const double a = normalize_angle(angle);
  if (a == 0.0)
    return 0;
  if (a > 0.0 && a < half_pi)
    return 1;
  if (a == half_pi)
    return 2;
  if (a > half_pi && a < pi)
    return 3;
  if (a == pi)
    return 4;
  if (a > pi && a < three_half_pi)
    return 5;
  if (a == three_half_pi)
    return 6;
  return 7;
}

// Sets the baseline from start to end and the alignments for a label beside a point. W and X are
// the offset from the anchor and M is the label width. With W = 5, X = 0 and M = 40, row 0 runs
// from 5 to 45; with W = -5, row 4 runs from -45 to -5. The row must be 0 to 8, since it indexes
// the table unchecked.
void set_point_spec(int row, double W, double X, double M, Layout_spec& spec)
{
  struct Row {
    double start_dx, end_dx;
    int h, v;
  };
  // start and end x relative to W, as multiples of M.
  static const Row rows[8] = {{0, 1, 0, 1},  {0, 1, 0, 0},  {-0.5, 0.5, 1, 0}, {-1, 0, 2, 0},
                              {-1, 0, 2, 1}, {-1, 0, 2, 2}, {-0.5, 0.5, 1, 2}, {0, 1, 0, 2}};
  // Centred on the anchor itself, so W and X are not used.
  if (row == 8) {
    spec.start = Point_2D(-M / 2.0, 0.0);
    spec.end = Point_2D(M / 2.0, 0.0);
    spec.horizontal_alignment = 1;
    spec.vertical_alignment = 1;
    return;
  }
  const Row& r = rows[row];
  spec.start = Point_2D(W + r.start_dx * M, X);
  spec.end = Point_2D(W + r.end_dx * M, X);
  spec.horizontal_alignment = r.h;
  spec.vertical_alignment = r.v;
}

int row_count(const Grapheme_metrics& metrics)
{
  return static_cast<int>(metrics.row_ends.size());
}

} // namespace

// A cached length of -1 means not computed yet. calc_layout_spec presets the cache with the label
// width, and changing start or end later does not refresh it.
double Layout_spec::length() const
{
  if (cached_length == -1.0)
    cached_length = Point_2D::distance(start, end);
  return cached_length;
}

// Returns a unit vector from start to end, not an angle in radians. Coinciding points give the
// zero vector instead of a division by zero.
Point_2D Layout_spec::get_angle() const
{
  const Point_2D d = end - start;
  const double l = d.length();
  return l == 0.0 ? Point_2D(0.0, 0.0) : d * (1.0 / l);
}

// Tests polygon first, then point, then a line too short to follow, and only then a real line. The
// first three cases fill start and end for a box; the real line instead sets the anchor, the line
// fraction and the vertical offset that the curved layout reads. The fraction f is used only by
// the along positions.
void calc_layout_spec(const Label_family& family, Label_position position, double f,
                      const Points& points, Layout_spec& spec)
{
  const double M = family.m_width;
  const double w = family.m_feature_family.m_width_pixel;
  spec.cached_length = M;
  const int p = position;
  if (is_polygon_position(p)) {
    spec.anchor = points.get_centroid(family.m_feature_family.m_holes);
    set_point_spec(8, 0.0, 0.0, M, spec);
    return;
  }
  if (!is_line_position(p)) {
    // A label without geometry is anchored at the origin.
    spec.anchor = points.empty() ? Point_2D(0.0, 0.0) : points[0];
    Point_2D direction = fixed_direction(p);
    int row = p >= 0 && p <= 8 ? p : 0;
    if (p == Wexo_server_point_placement_offset_angle ||
        p == Wexo_server_point_placement_offset_angle_attribute) {
      // Direction and row have to come from the same angle: the direction moves the label off the
      // feature, and the row decides which side of the label faces it.
      const double a = p == Wexo_server_point_placement_offset_angle
                           ? family.m_label_class.get_offset_angle()
                           : family.m_offset_angle;
      direction = Point_2D(std::cos(a), std::sin(a));
      row = row_of_angle(a);
    }
    // The label starts half the feature width away from the anchor. A feature 10 wide at position
    // 0 gives W = 5 and X = 0.
    set_point_spec(row, w / 2.0 * direction.x, w / 2.0 * direction.y, M, spec);
    return;
  }
  if (points.size() < 2) {
    // No line to follow: an above-right label at 45 degrees round the one
    // point there is.
    const double q = w / 2.0 * 0.7071067811865475;
    if (!points.empty())
      spec.anchor = points[0];
    spec.start = Point_2D(q, q);
    spec.end = Point_2D(M + q, q);
    spec.horizontal_alignment = 0;
    spec.vertical_alignment = 0;
    return;
  }
  const auto symbol = family.m_label_class.get_label_symbol();
  // Without a symbol both the line spacing and the descender count as 0, so all rows share one
  // height.
  const double ls = symbol ? symbol->get_line_spacing() : 0.0;
  const double d = symbol ? std::fabs(symbol->get_descender()) : 0.0;
  const double n = row_count(family.get_grapheme_metrics());
  // Height of the first row's baseline before the descender is added; later rows go down by one
  // line spacing each. With width 4, spacing 12, descender 3 and three rows, above gives 2 + 24 =
  // 26, so the rows sit at 29, 17 and 5 and the last one still clears the line. Below starts at
  // -14 + 3 = -11.
  double u;
  if (is_above_line(position))
    u = w / 2.0 + ls * (n - 1.0);
  else if (is_below_line(position))
    u = -(ls + w / 2.0);
  else
    u = ls * (n / 2.0 - 1.0);
  switch (line_group(p)) {
  case Line_group::along:
    spec.anchor = position_at_distance_along_line(points, f * points.length());
    spec.line_fraction = f;
    break;
  case Line_group::after_or_start:
  case Line_group::before_or_end: {
    // After and End anchor at the last point, Before and Start at the first.
    const bool at_end =
        p == Wexo_server_line_placement_above_after || p == Wexo_server_line_placement_above_end ||
        p == Wexo_server_line_placement_below_after || p == Wexo_server_line_placement_below_end ||
        p == Wexo_server_line_placement_center_after || p == Wexo_server_line_placement_center_end;
    spec.anchor = at_end ? points.back() : points.front();
    spec.line_fraction = at_end ? 1.0 : 0.0;
    break;
  }
  }
  spec.vertical_offset = u + d;
  spec.horizontal_alignment = 1;
  spec.vertical_alignment = 1;
}

// Chooses the fraction for the overload above: the middle of the longest segment for line
// positions, while other positions do not use it. Cumulative lengths 0, 10, 40, 60 pick the second
// segment, whose middle is at 25, so f is 25 / 60.
void calc_layout_spec(const Label_family& family, Label_position position, const Points& points,
                      Layout_spec& spec)
{
  double f = 0.5;
  if (is_line_position(position)) {
    // The result is cached on the points, so several candidates on one line search it once. The
    // flag has to be cleared if the coordinates change, or the old segment is reused.
    if (!(points.cache_flags & Points::longest_segment_valid)) {
      const std::vector<double>& cum = points.get_cum_lengths();
      int best = 0;
      double best_length = 0.0;
      for (std::size_t i = 1; i < cum.size(); ++i) {
        const double l = cum[i] - cum[i - 1];
        // The strict comparison keeps the first of equally long segments and leaves best at 0 when
        // no segment has a positive length.
        if (l > best_length) {
          best_length = l;
          best = static_cast<int>(i);
        }
      }
      points.longest_segment = best;
      points.cache_flags |= Points::longest_segment_valid;
    }
    const int i = points.longest_segment;
    if (i > 0) {
      const std::vector<double>& cum = points.get_cum_lengths();
      f = (cum[i] - (cum[i] - cum[i - 1]) / 2.0) / points.length();
    } else {
      // All points coincide, so there is no length to divide by.
      f = 0.0;
    }
  }
  calc_layout_spec(family, position, f, points, spec);
}

// Returns false only when the curved layout fails. By then the offset, orientation and map
// alignment in out have been overwritten but the anchor has not, so the caller must not use out
// after a failure.
bool calc_layout(Label_2D& label, const Label_family& family, const Layout_spec& spec,
                 const Point_2D& display_orientation, double resolution, Label_position position,
                 Render_position_2D_& out)
{
  const Points* line = label.get_geometry();
  // The two-point minimum matches the one in calc_layout_spec; a shorter line was given a box spec
  // there and has to take the box path here.
  if (is_line_position(position) && line != nullptr && line->size() >= 2) {
    out.set_align_to_map(true);
    out.m_offset = Point_2D(0.0, 0.0);
    out.m_label_orientation = Point_2D(1.0, 0.0);
    bool failed = false;
    out.m_grapheme_positions = layout_graphemes(label, family.m_label_class, spec, position,
                                                resolution, display_orientation, failed);
    if (failed)
      return false;
    out.m_feature_anchor = spec.anchor;
    return true;
  }
  const Point_2D a = spec.get_angle();
  Point_2D o = spec.start;
  // Slides the label along the baseline when the two differ in length. A label 40 wide on a
  // baseline of 100 gives g = 0.4, so t is 0.3 when centred and 0.6 when aligned to the end. When
  // both lengths are equal, t is 0 and the label begins at start.
  if (spec.horizontal_alignment != 0) {
    const double length = spec.length();
    const double g = length == 0.0 ? 0.0 : family.m_width / length;
    const double t = spec.horizontal_alignment == 1 ? 0.5 - g / 2.0 : 1.0 - g;
    o = spec.end * t + spec.start * (1.0 - t);
  }
  // Expresses the start point in the text's own axes, undoing the baseline direction. For a = (0,
  // 1) and o = (0, 5) this gives (5, 0). calc_footprint turns it back again.
  double x = a.x * o.x + a.y * o.y;
  double y = a.x * o.y - a.y * o.x;
  if (spec.vertical_alignment == 1)
    y -= family.m_height / 2.0;
  else if (spec.vertical_alignment == 2)
    y -= family.m_height;
  out.set_align_to_map(false);
  // The text origin added here is subtracted again in calc_footprint, so it does not move the box.
  out.m_offset = Point_2D(x + family.m_origin.x, y + family.m_origin.y);
  out.m_label_orientation = a;
  out.m_feature_anchor = spec.anchor;
  // Positions left from an earlier curved candidate would make calc_footprint treat this box as
  // curved text.
  out.m_grapheme_positions.clear();
  return true;
}

std::vector<Grapheme_position<2>> layout_graphemes(const Label_2D& label, const Label_class_& cls,
                                                   const Layout_spec& spec, Label_position position,
                                                   double resolution,
                                                   const Point_2D& display_orientation,
                                                   bool& failed)
{
  const Points* line = label.get_geometry();
  if (line == nullptr) {
    failed = true;
    return {};
  }
  const auto symbol = cls.get_label_symbol();
  const double ls = symbol ? symbol->get_line_spacing() : 0.0;
  const int alignment = symbol ? symbol->get_horizontal_alignment() : 0;
  const double outline = symbol ? symbol->get_text_outline_width() : 0.0;
  return layout_multiline_graphemes(label.get_grapheme_metrics(), ls, *line, spec, position,
                                    alignment, outline, resolution, display_orientation,
                                    cls.get_keep_upright(), failed);
}

// Entry i is the distance from the first point to point i. This must run before move_to, which
// searches these values.
void Curve_helper::calc_cum_lengths()
{
  cum_lengths.resize(line.size());
  double total = 0.0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0)
      total += Point_2D::distance(line[i - 1], line[i]);
    cum_lengths[i] = total;
  }
}

// Distances outside the line are not clamped but continue straight along the first or last
// segment, which lets text run past either end. On the line (0, 0), (10, 0), (10, 5), distance 12
// gives (10, 2), 18 gives (10, 8) and -3 gives (-3, 0).
void Curve_helper::position_and_angle_at_distance_along_line(double d, Point_2D& pos,
                                                             Point_2D& dir) const
{
  if (line.size() < 2) {
    pos = Point_2D(0.0, 0.0);
    dir = Point_2D(0.0, 0.0);
    return;
  }
  // The search starts at index 1 so that a previous point exists for the segment.
  auto it = std::lower_bound(cum_lengths.begin() + 1, cum_lengths.end(), d);
  const std::size_t i = it == cum_lengths.end()
                            ? cum_lengths.size() - 1
                            : static_cast<std::size_t>(it - cum_lengths.begin());
  const double s = cum_lengths[i] - cum_lengths[i - 1];
  const Point_2D diff = line[i] - line[i - 1];
  // Repeated points at the start or end of the line can lead here; the direction is then the zero
  // vector.
  if (s == 0.0) {
    dir = diff;
    pos = line[i - 1];
    return;
  }
  dir = diff * (1.0 / s);
  pos = line[i - 1] + diff * ((d - cum_lengths[i - 1]) / s);
}

// Keeps distance, position and direction in step; setting distance alone would leave the other two
// stale.
void Curve_helper::move_to(double d)
{
  distance = d;
  position_and_angle_at_distance_along_line(d, position, direction);
}

// Returns the cursor where the widest row begins and sets two signs. sigma turns the line
// direction into the reading direction, and tau says which way the cursor steps from one placed
// grapheme to the next. Right-aligned text is placed last grapheme first, so its tau is opposite
// to sigma.
Curve_helper set_up_curve_position_and_direction(const Grapheme_metrics& metrics,
                                                 const Points& line, Label_position position,
                                                 const Point_2D& display_orientation,
                                                 double label_length, double outline_width,
                                                 double resolution, double line_fraction,
                                                 int horizontal_alignment, bool keep_upright,
                                                 int& sigma, int& tau)
{
  Curve_helper cursor(line.coords);
  cursor.calc_cum_lengths();
  const double total = cursor.cum_lengths.empty() ? 0.0 : cursor.cum_lengths.back();
  cursor.move_to(line_fraction * total - outline_width * resolution);
  // The x component of the line direction after turning it by the display orientation, so a line
  // running left on an unrotated display gives -1.
  const double rho =
      display_orientation.x * cursor.direction.x - display_orientation.y * cursor.direction.y;
  const bool reads_forward = rho >= left_to_right_threshold;
  const bool right = horizontal_alignment == 2;
  const double A = label_length;
  sigma = 1;
  tau = right ? -1 : 1;
  // The moves for After/Start, Before/End and Along.
  double moves[3] = {right ? A : 0.0, right ? 0.0 : -A, right ? A / 2.0 : -A / 2.0};
  // Text that would read backwards is turned round, and the moves change so that it still covers
  // the same stretch of line. Left-aligned After/Start text begins at A and steps back to 0
  // instead of going from 0 to A.
  if (keep_upright && !reads_forward) {
    sigma = -1;
    tau = -tau;
    moves[0] = right ? 0.0 : A;
    moves[1] = right ? -A : 0.0;
    moves[2] = right ? -A / 2.0 : A / 2.0;
  }
  if (!is_line_position(position))
    return cursor;
  const Line_group group = line_group(position);
  // Along text that reads backwards is turned even without keep_upright; the other groups then
  // keep the line's direction.
  if (group == Line_group::along && !keep_upright && !reads_forward) {
    if (!right) {
      sigma = -1;
      tau = -1;
      cursor.move_by(A / 2.0);
    } else {
      const double last_advance =
          metrics.graphemes.empty() ? 0.0 : metrics.graphemes.back().advance;
      cursor.move_by(-last_advance * resolution);
      sigma = -1;
      tau = 1;
    }
    return cursor;
  }
  const double move =
      moves[group == Line_group::after_or_start ? 0 : (group == Line_group::before_or_end ? 1 : 2)];
  if (move != 0.0)
    cursor.move_by(move);
  return cursor;
}

std::vector<Grapheme_position<2>>
layout_multiline_graphemes(const Grapheme_metrics& metrics, double line_spacing, const Points& line,
                           const Layout_spec& spec, Label_position position,
                           int horizontal_alignment, double outline_width, double resolution,
                           const Point_2D& display_orientation, bool keep_upright, bool& failed)
{
  // Cleared first, so a flag left set by an earlier call does not carry over.
  failed = false;
  const std::vector<double> widths = calc_row_widths(metrics);
  const std::size_t count = metrics.graphemes.size();
  if (widths.empty() || line.size() < 2 || count > max_graphemes) {
    failed = true;
    return {};
  }
  // The widest row, in map units, sets the extent within which the other rows are aligned.
  const double A = resolution * *std::max_element(widths.begin(), widths.end());
  const bool backward = horizontal_alignment == 2;
  int sigma = 1;
  int tau = 1;
  const Curve_helper start = set_up_curve_position_and_direction(
      metrics, line, position, display_orientation, A, outline_width, resolution,
      spec.line_fraction, horizontal_alignment, keep_upright, sigma, tau);
  double h = (outline_width + spec.vertical_offset) * resolution;
  std::vector<Grapheme_position<2>> result;
  result.reserve(count);
  std::size_t row_begin = 0;
  for (std::size_t r = 0; r < metrics.row_ends.size(); ++r) {
    // Row ends are used as indices: kept in order and within the text.
    const std::size_t row_end =
        std::max(row_begin, std::min<std::size_t>(metrics.row_ends[r], count));
    // h is measured along the text's own normal, so rows also go down in reading order when the
    // text has been turned.
    if (r > 0)
      h -= line_spacing * resolution;
    // Each row begins from a copy of the shared start, so moves and nudges in one row do not shift
    // the next.
    Curve_helper cursor = start;
    // Half the slack goes before a narrower row: with A = 100 and a row of 60, the cursor moves by
    // 20.
    if (horizontal_alignment == 1)
      cursor.move_by(tau * (A - widths[r] * resolution) / 2.0);
    // A grapheme is positioned by its leading edge, while the cursor stands at the row's trailing
    // edge, so it backs up by the last grapheme's advance.
    if (backward && row_end > row_begin)
      cursor.move_by(-metrics.graphemes[row_end - 1].advance * sigma * resolution);
    const std::size_t row_first = result.size();
    Rect previous_box;
    Point_2D previous_u;
    const std::size_t n = row_end - row_begin;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t g = backward ? row_end - 1 - k : row_begin + k;
      const Grapheme_metric& metric = metrics.graphemes[g];
      const Geometry::Envelope_2D& b = metric.bounds;
      bool placed = false;
      // Five tries, each a tenth of the advance further on, so the last is at 0.4 of it. The
      // nudges stay in the cursor and push the rest of the row along too.
      for (int attempt = 0; attempt < 5 && !placed; ++attempt) {
        const Point_2D u = cursor.direction * static_cast<double>(sigma);
        const Point_2D normal(-u.y, u.x);
        const Point_2D base = cursor.position + normal * h;
        const Point_2D corner = base + u * (b.xmin * resolution) + normal * (b.ymin * resolution);
        Rect box(corner, corner + u * ((b.xmax - b.xmin) * resolution),
                 (b.ymax - b.ymin) * resolution);
        // Shrinking the box lets neighbours touch or overlap slightly without counting as a
        // collision.
        box.apply_scale(0.9);
        // Only the previous grapheme of the same row is checked, and not when both share a
        // direction, so tight spacing on a straight stretch is accepted.
        if (k == 0 || u == previous_u || !box.overlaps(previous_box)) {
          Grapheme_position<2> gp;
          // Stored relative to the anchor and in pixels; create_character_rects applies the
          // reverse. The resolution must not be zero.
          gp.position = (base - spec.anchor) * (1.0 / resolution);
          gp.direction = u;
          result.push_back(gp);
          previous_box = box;
          previous_u = u;
          placed = true;
        } else {
          cursor.move_by(0.1 * metric.advance * resolution * tau);
        }
      }
      // One grapheme that finds no room discards the whole label, not just its row.
      if (!placed) {
        failed = true;
        return {};
      }
      if (k + 1 < n) {
        // Going backwards, the step is the advance of the grapheme about to be placed, since its
        // leading edge lies that far before the current one.
        const double s = backward ? metrics.graphemes[g - 1].advance : metric.advance;
        cursor.move_by(tau * s * resolution);
      }
    }
    // Restores reading order for this row, because the footprint code pairs positions with metrics
    // by index.
    if (backward)
      std::reverse(result.begin() + static_cast<std::ptrdiff_t>(row_first), result.end());
    row_begin = row_end;
  }
  return result;
}

void create_character_rects(const std::vector<Grapheme_position<2>>& positions,
                            const Grapheme_metrics& metrics, double resolution,
                            const Render_position_2D_& render_position,
                            const Label_symbol_interface* symbol, Rects& rects)
{
  const double o = symbol ? symbol->get_text_outline_width() : 0.0;
  const Point_2D& F = render_position.m_offset;
  const Point_2D& Q = render_position.m_feature_anchor;
  rects.clear();
  const std::size_t n = std::min(positions.size(), metrics.graphemes.size());
  rects.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Point_2D& p = positions[k].position;
    const Point_2D& u = positions[k].direction;
    const Geometry::Envelope_2D& b = metrics.graphemes[k].bounds;
    // Padded by twice the outline below and to the right only.
    const Point_2D corner =
        Q + (p + u * b.xmin + Point_2D(-u.y, u.x) * (b.ymin - 2.0 * o) + F) * resolution;
    // With bounds from 0 to 10 both ways and an outline of 1, the rectangle spans 0 to 12 across
    // and -2 to 10 in height.
    rects.emplace_back(corner, corner + u * (resolution * (b.xmax - b.xmin + 2.0 * o)),
                       resolution * (b.ymax - b.ymin + 2.0 * o));
  }
}

// Returns false only for curved text that bends too sharply, and in that case leaves out
// untouched.
bool calc_footprint(const Point_2D& text_size, const Grapheme_metrics& metrics,
                    const Point_2D& text_origin, double resolution, double world_width,
                    const Label_symbol_interface* symbol, const Point_2D& display_orientation,
                    const Render_position_2D_& render_position, Footprint& out)
{
  const std::vector<Grapheme_position<2>>& positions = render_position.m_grapheme_positions;
  if (positions.empty()) {
    // One rectangle, written into the caller's footprint so that the
    // candidates of a label reuse its storage.
    const Point_2D& F = render_position.m_offset;
    Point_2D R = render_position.m_label_orientation;
    // A label not aligned to the map has the display orientation taken out of its own. For R = (1,
    // 0) and d = (0, 1) the result is (0, -1).
    if (!render_position.m_align_to_map) {
      const Point_2D& d = display_orientation;
      R = Point_2D(R.x * d.x + R.y * d.y, R.y * d.x - R.x * d.y);
    }
    auto turned = [&R, &render_position](const Point_2D& p) {
      return Point_2D(R.x * p.x - R.y * p.y, R.y * p.x + R.x * p.y) +
             render_position.m_feature_anchor;
    };
    const Point_2D p1 = (F - text_origin) * resolution;
    const Point_2D p2 = p1 + Point_2D(resolution * text_size.x, 0.0);
    out.rects.clear();
    out.rects.emplace_back(turned(p1), turned(p2), resolution * text_size.y);
    out.update_envelope();
    out.normalize_for_wrap_around(world_width);
    return true;
  }
  const std::size_t n = std::min(positions.size(), metrics.graphemes.size());
  for (std::size_t k = 0; k + 1 < n; ++k) {
    // A sharp bend is accepted where either neighbour is whitespace, so a line may turn between
    // words.
    if (metrics.graphemes[k].is_whitespace || metrics.graphemes[k + 1].is_whitespace)
      continue;
    // The sign of the turn does not matter. A bend of 30 degrees between two letters rejects the
    // label and one of 20 degrees does not.
    if (std::fabs(Point_2D::calculate_angle(positions[k].direction, positions[k + 1].direction)) >
        max_turn_between_graphemes)
      return false;
  }
  // Written into the caller's footprint too: its storage and allocator
  // stay (a label placed by an engine keeps rectangles from its pool).
  create_character_rects(positions, metrics, resolution, render_position, symbol, out.rects);
  out.update_envelope();
  out.normalize_for_wrap_around(world_width);
  return true;
}

bool calc_footprint(const Label_family& family, double resolution, double world_width,
                    const Point_2D& display_orientation, const Render_position_2D_& render_position,
                    Footprint& out)
{
  const Point_2D size(family.m_width, family.m_height);
  if (render_position.m_grapheme_positions.empty()) {
    // A label without grapheme positions is one box: neither the metrics
    // nor the symbol are read.
    static const Grapheme_metrics none;
    return calc_footprint(size, none, family.m_origin, resolution, world_width, nullptr,
                          display_orientation, render_position, out);
  }
  // The local symbol keeps its owner alive while the raw pointer is in use.
  const auto symbol = family.m_label_class.get_label_symbol();
  return calc_footprint(size, family.get_grapheme_metrics(), family.m_origin, resolution,
                        world_width, symbol.get(), display_orientation, render_position, out);
}

// Clears the smaller component without rescaling the other, so the length can change slightly. y
// is tested first, and at most one component is cleared.
void snap_to_axis(Point_2D& direction, double tolerance)
{
  if (std::fabs(direction.y) < tolerance)
    direction.y = 0.0;
  else if (std::fabs(direction.x) < tolerance)
    direction.x = 0.0;
}

// Reverses a direction whose x is strictly below the threshold and reports whether it did; a value
// equal to the threshold stays as it is.
bool snap_to_left_to_right(Point_2D& direction, double threshold)
{
  if (direction.x < threshold) {
    direction = -direction;
    return true;
  }
  return false;
}

} // namespace Labeling
} // namespace Wexo_ostrel
