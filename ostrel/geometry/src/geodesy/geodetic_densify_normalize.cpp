// Longitudes made continuous along the paths of a geographic multipath, so
// that a path crossing the antimeridian steps across it instead of jumping
// a turn back. Edges along a pole are kept as they are: a ring around the
// pole legitimately spans up to a whole turn there.
#include "geodesy/geodetic_densify.h"

#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/vertex_description.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// The vertex after index in its path, the first one for a closing segment.
int next_in_path(const Multi_path& mp, int path, int index)
{
  return index + 1 < mp.get_path_end(path) ? index + 1 : mp.get_path_start(path);
}

bool has_offending_segment(const Multi_path& mp, double u)
{
  for (int path = 0; path < mp.get_path_count(); ++path) {
    const int start = mp.get_path_start(path), end = mp.get_path_end(path);
    const int last = mp.is_closed_path(path) ? end : end - 1;
    for (int i = start; i < last; ++i) {
      const Point_2D s = mp.get_xy(i) * u, e = mp.get_xy(next_in_path(mp, path, i)) * u;
      const double dx = std::fabs(e.x - s.x);
      if (dx > pi && (!Geodetic_densify::check_for_within_pole(s, e) || dx > two_pi))
        return true;
    }
  }
  return false;
}

} // namespace

std::shared_ptr<Multi_path>
Geodetic_densify::normalize_multi_path_gcs(double u, const std::shared_ptr<Multi_path>& mp)
{
  if (mp->is_empty())
    return mp;
  Envelope_2D extent;
  mp->query_envelope(extent);
  if (extent.get_width() * u < pi || !has_offending_segment(*mp, u))
    return mp;

  std::shared_ptr<Multi_path> result(static_cast<Multi_path*>(mp->create_instance().release()));
  result->reserve(mp->get_point_count());
  const bool attributes = mp->get_description()->get_attribute_count() > 1;
  Point vertex;
  // Writes vertex index at xy (GCS units), starting a path or adding a line.
  auto write = [&](int index, const Point_2D& xy, bool start_path) {
    if (attributes) {
      mp->get_point_by_val(index, vertex);
      vertex.set_xy(xy);
      if (start_path)
        result->start_path(vertex);
      else
        result->line_to(vertex);
    } else if (start_path) {
      result->start_path(xy);
    } else {
      result->line_to(xy);
    }
  };

  for (int path = 0; path < mp->get_path_count(); ++path) {
    const int start = mp->get_path_start(path), end = mp->get_path_end(path);
    if (end == start)
      continue;
    const bool closed = mp->is_closed_path(path);
    const int last = closed ? end : end - 1;
    if (last == start) {
      write(start, mp->get_xy(start), true);
      continue;
    }
    double offset = 0.0;
    // The current segment's first vertex, in radians and as written.
    Point_2D first, first_out;
    for (int i = start; i < last; ++i) {
      const int j = next_in_path(*mp, path, i);
      const Point_2D s = mp->get_xy(i) * u, e = mp->get_xy(j) * u;
      if (i == start) {
        rectify_densified_delta_(s.x, nan_value, offset);
        first = s;
        first_out = mp->get_xy(i);
      }
      Point_2D adjusted;
      if (check_for_within_pole(s, e)) {
        // fmod keeps the sign, so the edge keeps its direction round the
        // pole and at most one turn of span.
        const double x = std::isfinite(e.x - s.x) ? s.x + std::fmod(e.x - s.x, two_pi) : nan_value;
        rectify_densified_delta_(x, nan_value, offset);
        adjusted = Point_2D(x, e.y);
      } else {
        Point_2D n = e;
        normalize_point_(n);
        rectify_densified_delta_(n.x, first.x, offset);
        adjusted = Point_2D(n.x + offset, e.y);
      }
      Point_2D adjusted_out(adjusted.x / u, adjusted.y / u);
      // Unmoved vertices stay bit for bit as they were.
      if (std::fabs(adjusted.x - e.x) < 0.5) {
        adjusted = e;
        adjusted_out = mp->get_xy(j);
      }
      write(i, first_out, i == start);
      if (i + 1 == last && !closed)
        write(j, adjusted_out, false);
      first = adjusted;
      first_out = adjusted_out;
    }
    if (closed)
      result->close_path_with_line();
  }
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
