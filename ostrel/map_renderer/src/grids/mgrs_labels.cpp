// The labels of a military grid level: 100 km square names from the map
// reference's grid notation, easting and northing values within their
// 100 km square at lattice points or where lattice lines cross the screen's
// label axes, and full references where a finer level's lines meet and at
// the screen corners. A reference at a lattice point is asked for a probe
// point just inside the square, since a point on a square's edge may name
// its neighbour; a square's name is asked for where it is written, the
// middle of the square's part in the cell.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/exception.h"
#include "geometry/geodetic_curve.h"
#include "geometry/operators/operator_geodetic_length.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/geom_util.h"
#include "map_renderer/grids/grid_cell.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/mgrs_grid_renderer.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/renderer_settings.h"
#include "grids/mgrs_labels.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;
using Geometry::Transformation_2D;

namespace {

constexpr int square = 100000;
// Text_info alignments.
constexpr int left = 0, centre = 1, right = 2;
constexpr int middle = 1, baseline = 3;
// A square's label position is not taken from a degenerate diagonal.
constexpr double epsilon = 2.220446049250313e-16;

// 1, 5 or 10: how many lattice lines one label stands for when `lines`
// lines fit the view.
std::int32_t stride_for(double lines)
{
  return lines < 5 ? 1 : lines < 10 ? 5 : 10;
}

bool strictly_inside(const Envelope_2D& e, const Point_2D& p)
{
  return p.x > e.xmin && p.x < e.xmax && p.y > e.ymin && p.y < e.ymax;
}

Point_2D mix(const Point_2D& a, double wa, const Point_2D& b, double wb)
{
  return Point_2D(wa * a.x + wb * b.x, wa * a.y + wb * b.y);
}

// The geodetic length in metres of the segment a-b in `sr`.
double geodetic_length(const std::shared_ptr<Geometry::Spatial_reference>& sr, const Point_2D& a,
                       const Point_2D& b)
{
  Geometry::Polyline line;
  line.start_path(a);
  line.line_to(b);
  return Geometry::Operator_geodetic_length::local()->execute(
      line, sr, Geometry::Geodetic_curve::geodesic, nullptr);
}

} // namespace

std::string MGRS_grid_renderer::modulo_100km_label(std::int64_t value, char suffix) const
{
  int v = int(value % square);
  if (v < 0)
    v += square;
  char text[8];
  if (label_format_ == 0 || spacing_ < 1000)
    std::snprintf(text, sizeof text, "%05d%c", v, suffix);
  else
    std::snprintf(text, sizeof text, "%02d%c", v / 1000, suffix);
  return text;
}

bool MGRS_grid_renderer::calc_geographic_labelling_parameters(const Display_properties& d,
                                                              std::int32_t& stride_x,
                                                              std::int32_t& stride_y) const
{
  if (spacing_ >= square)
    return false;
  Point_2D lo, hi;
  d.query_north_aligned_visible_bounds(lo, hi);
  double width = hi.x - lo.x, height = hi.y - lo.y;
  const auto& sr = projection_cache() ? projection_cache()->spatial_reference() : nullptr;
  if (sr && sr->get_coordinate_system_type() == Geometry::Spatial_reference::geographic) {
    // Degrees are not lengths: the strides follow metres on the ground.
    const double xm = 0.5 * (lo.x + hi.x), ym = 0.5 * (lo.y + hi.y);
    try {
      width = geodetic_length(sr, Point_2D(lo.x, ym), Point_2D(hi.x, ym));
      height = geodetic_length(sr, Point_2D(xm, lo.y), Point_2D(xm, hi.y));
    } catch (const Common::Exception& e) {
      Platform::log_print(Platform::log_error, "Ostrel",
                          "Error measuring the MGRS label strides: error_code=%d reason=%s",
                          int(e.code()), e.what());
      width = height = 0;
    }
  }
  const std::int32_t stride =
      std::min(stride_for(0.8 * width / spacing_), stride_for(0.8 * height / spacing_));
  stride_x = stride_y = stride;
  return true;
}

const Grid_renderer::Style& MGRS_grid_renderer::coarsest_style_() const
{
  return previous_levels_.empty() ? current_style_() : previous_levels_.back().style;
}

void Mgrs_labels::add_references(const Geometry::Spatial_reference& reference,
                                 const std::vector<Point_2D>& positions,
                                 const std::vector<Point_2D>& probes, int type,
                                 const Grid_renderer::Style& style, int horizontal, int vertical,
                                 bool screen_aligned, Grid_renderer::Grid_sequences& sequences)
{
  if (positions.empty())
    return;
  std::vector<std::string> texts;
  try {
    texts = reference.to_military_grid(Geometry::Spatial_reference::mgrs_automatic, 0, false, false,
                                       probes);
  } catch (const Common::Exception& e) {
    // Not only the notation's own failure (a Geometry_exception): a probe
    // outside a projected map's area has no geographic position, which the
    // projection code refuses with Invalid_argument_exception, and a local
    // reference has no notation (Invalid_call_exception). A draw goes on
    // without this call's labels.
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Error calculating MGRS labels: error_code=%d reason=%s", int(e.code()),
                        e.what());
    return;
  }
  for (std::size_t k = 0; k < texts.size() && k < positions.size(); ++k) {
    std::string text = texts[k];
    // 2: the square letters without zone and band; 3: without the polar band.
    if (type == 2 && text.size() > 4)
      text.erase(0, 3);
    else if (type == 3 && text.size() > 2)
      text.erase(0, 1);
    if (!text.empty())
      sequences.add_to_buffer(positions[k], text, horizontal, vertical, screen_aligned, 0.0f,
                              style);
  }
}

void MGRS_grid_renderer::label_100km_(const std::vector<Point_2D>& positions,
                                      const std::vector<Point_2D>& probes, int type,
                                      const Style& style, int horizontal, int vertical,
                                      bool screen_aligned, Grid_sequences& sequences) const
{
  if (projection_cache())
    Mgrs_labels::add_references(*projection_cache()->spatial_reference(), positions, probes, type,
                                style, horizontal, vertical, screen_aligned, sequences);
}

void MGRS_grid_renderer::label_squares_(const Rows& rows, const Transformation_2D& t,
                                        const Grid_cell& cell, Grid_sequences& sequences) const
{
  std::vector<Point_2D> positions;
  Point_2D position, probe;
  position.set_NAN();
  probe.set_NAN();
  for (std::size_t i = 1; i < rows.size(); ++i) {
    for (std::size_t j = 0; j + 1 < rows[i].size() && j + 1 < rows[i - 1].size(); ++j) {
      const Point_2D a = t.transform(rows[i][j]), b = t.transform(rows[i - 1][j]);
      const Point_2D c = t.transform(rows[i - 1][j + 1]), d = t.transform(rows[i][j + 1]);
      if (a.is_NAN() || b.is_NAN() || c.is_NAN() || d.is_NAN())
        continue;
      // The square's south side cut at the cell: a square cut by the zone
      // boundary is named at the middle of its part in this cell.
      Point_2D b1 = b, c1 = c;
      if (!clip_to_cell_(cell, b1, c1))
        continue;
      bool fresh = false;
      if (b1.x != b.x || b1.y != b.y) {
        if (std::fabs(d.x - b1.x) > epsilon) {
          position = mix(d, 0.5, b1, 0.5);
          probe = mix(d, 0.01, b1, 0.99);
          fresh = true;
        }
      } else if (std::fabs(c1.x - a.x) > epsilon) {
        position = mix(a, 0.5, c1, 0.5);
        probe = mix(a, 0.01, c1, 0.99);
        fresh = true;
      }
      if (!fresh || !strictly_inside(cell.envelope, position) ||
          !strictly_inside(cell.envelope, probe))
        continue;
      if (!cell.is_rectangle && (!Geom_util::point_in_polygon(cell.points, position) ||
                                 !Geom_util::point_in_polygon(cell.points, probe)))
        continue;
      positions.push_back(position);
    }
  }
  // Named where the names sit: towards the poles the chords between lattice
  // points stray from the curved square edges by more than a probe's step in
  // from a corner, and a probe there names the square beyond.
  label_100km_(positions, positions, 2, current_style_(), centre, middle, true, sequences);
}

void MGRS_grid_renderer::label_axes_(const Axis_label_params& p, Grid_sequences& sequences) const
{
  if (label_mode_ & 1)
    label_axes_geographic_(p, sequences);
  if (label_mode_ > 1)
    label_axes_screen_(p, sequences);
}

void MGRS_grid_renderer::label_axes_geographic_(const Axis_label_params& p,
                                                Grid_sequences& sequences) const
{
  if (p.lattice.empty() || p.stride_x <= 0 || p.stride_y <= 0)
    return;
  const int ox = int(p.origin.x), oy = int(p.origin.y);
  const int column_phase = (((square - ox) % square) / spacing_) % p.stride_x;
  const int row_phase = (((square - oy) % square) / spacing_) % p.stride_y;
  const std::size_t columns = p.lattice.front().size();
  const auto inside = [&](const Point_2D& q) {
    return !q.is_NAN() && Geom_util::point_in_polygon(p.cell_ring, q);
  };
  std::vector<Point_2D> references, probes;
  // Northings down every labelled column.
  for (std::size_t j = 0; j < columns; ++j) {
    if (int(j) % p.stride_x != column_phase)
      continue;
    for (std::size_t i = 0; i < p.lattice.size(); ++i) {
      if (j >= p.lattice[i].size())
        continue;
      const Point_2D q = p.transformation.transform(p.lattice[i][j]);
      if (!inside(q))
        continue;
      const bool on_row = int(i) % p.stride_y == row_phase;
      sequences.add_to_buffer(q,
                              modulo_100km_label(std::int64_t(i) * spacing_ + oy, northing_suffix_),
                              on_row ? left : right, on_row ? baseline : middle, true, 0.0f,
                              select_style_(int(i), p.row_phases));
      if (on_row || (p.stride_x == 1 && finest_level_)) {
        references.push_back(q);
        probes.push_back(Point_2D(q.x + 0.01, q.y + 0.01));
      }
    }
  }
  // Eastings along every labelled row.
  for (std::size_t i = 0; i < p.lattice.size(); ++i) {
    if (int(i) % p.stride_y != row_phase)
      continue;
    for (std::size_t j = 0; j < p.lattice[i].size(); ++j) {
      const Point_2D q = p.transformation.transform(p.lattice[i][j]);
      if (!inside(q))
        continue;
      const bool on_column = int(j) % p.stride_x == column_phase;
      sequences.add_to_buffer(
          q, modulo_100km_label(std::int64_t(j) * spacing_ + ox, easting_suffix_), left,
          on_column ? baseline : middle, true, 90.0f, select_style_(int(j), p.column_phases));
    }
  }
  if (!references.empty())
    label_100km_(references, probes, 1, coarsest_style_(), right, baseline, true, sequences);
}

void MGRS_grid_renderer::label_axes_screen_(const Axis_label_params& p,
                                            Grid_sequences& sequences) const
{
  if (!display_ || p.lattice.empty())
    return;
  const Display_properties& d = *display_;
  const Normalized_extent_2D extent = d.normalized_view_extent();
  const float inset =
      label_inset_ * (pixels_per_inch() / points_conversion_factor()) * sequences.label_scale;
  std::vector<Grid_util::Label_axis> across_columns, across_rows;
  bool rotated = false;
  Grid_util::construct_screen_axis_lines(label_mode_, d, inset, across_columns, across_rows,
                                         rotated);
  const int ox = int(p.origin.x), oy = int(p.origin.y);
  const auto inside = [&](const Point_2D& q) {
    return Geom_util::point_in_polygon(p.cell_ring, q);
  };
  // One line's crossings with the axes, each axis labelled once; the walk
  // starts where the previous line first crossed, lines being near parallel.
  const auto walk = [&](const std::vector<Point_2D>& line,
                        const std::vector<Grid_util::Label_axis>& axes, std::size_t& start,
                        const std::string& text, float angle, const Style& style) {
    if (axes.empty() || line.size() < 2)
      return;
    if (line.size() >= 6) {
      const std::size_t mid = line.size() / 2;
      Point_2D a = p.transformation.transform(line.front());
      Point_2D m1 = p.transformation.transform(line[mid]), m2 = m1;
      Point_2D b = p.transformation.transform(line.back());
      if (!in_view(extent, a, m1) && !in_view(extent, m2, b))
        return;
    }
    std::vector<bool> crossed(axes.size(), false);
    std::size_t remaining = axes.size();
    bool first = true;
    for (std::size_t k = std::min(start, line.size() - 1); k + 1 < line.size() && remaining; ++k) {
      const Point_2D a = p.transformation.transform(line[k]);
      const Point_2D b = p.transformation.transform(line[k + 1]);
      if (a.is_NAN() || b.is_NAN())
        continue;
      for (std::size_t x = 0; x < axes.size(); ++x) {
        Point_2D at;
        if (crossed[x] || !axes[x].intersect(a, b, at, false))
          continue;
        crossed[x] = true;
        --remaining;
        if (first) {
          start = k;
          first = false;
        }
        if (inside(at))
          sequences.add_to_buffer(at, text, centre, middle, true, angle, style);
        break;
      }
    }
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < p.lattice.size(); ++i)
    walk(p.lattice[i], across_rows, start,
         modulo_100km_label(std::int64_t(i) * spacing_ + oy, northing_suffix_),
         rotated ? 90.0f : 0.0f, select_style_(int(i), p.row_phases));
  start = 0;
  const std::size_t columns = p.lattice.front().size();
  std::vector<Point_2D> column;
  for (std::size_t j = 0; j < columns; ++j) {
    column.clear();
    for (const auto& row : p.lattice)
      if (j < row.size())
        column.push_back(row[j]);
    walk(column, across_columns, start,
         modulo_100km_label(std::int64_t(j) * spacing_ + ox, easting_suffix_),
         rotated ? 0.0f : 90.0f, select_style_(int(j), p.column_phases));
  }

  // Full references near the four screen corners.
  const Envelope_2D screen(0, 0, d.width(), d.height());
  const double twice = 2.0 * inset;
  const Grid_util::Label_axis bottom =
      Grid_util::Label_axis::construct(screen.query_corner(0), screen.query_corner(3), 0, twice, d);
  const Grid_util::Label_axis top = Grid_util::Label_axis::construct(
      screen.query_corner(1), screen.query_corner(2), 0, -twice, d);
  const Grid_util::Label_axis left_side =
      Grid_util::Label_axis::construct(screen.query_corner(0), screen.query_corner(1), twice, 0, d);
  const Grid_util::Label_axis right_side = Grid_util::Label_axis::construct(
      screen.query_corner(3), screen.query_corner(2), -twice, 0, d);
  std::vector<Point_2D> corners;
  for (const auto* h : {&bottom, &top})
    for (const auto* v : {&left_side, &right_side}) {
      Point_2D at;
      if (h->intersect(*v, at) && !at.is_NAN() && inside(at))
        corners.push_back(at);
    }
  label_100km_(corners, corners, 1, coarsest_style_(), centre, middle, false, sequences);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
