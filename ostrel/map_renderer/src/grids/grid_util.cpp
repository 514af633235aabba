// The grid levels' shared geometry. Densification halves geographic
// segments until the projected midpoint lies on the chord (relative to the
// chord's length), so lines stay two points where the projection keeps
// them straight and follow its curves elsewhere; a wrap-around (cylindrical)
// map keeps every grid line straight and is never densified.
#include "map_renderer/grids/grid_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/projection_cache.h"

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Grid_util {

using Geometry::Point_2D;

namespace {

constexpr double min_chord_squared = 2.220446049250313e-16;

// A point of a line being densified; the state is that of the chord that
// ends at it (a line's first point ends none).
struct Line_end {
  enum State : char { start, open, final, dropped };
  Point_2D geographic, projected;
  State state;
};

// Positions kept off the antimeridian, as from_wgs84 keeps them.
Point_2D off_antimeridian(Point_2D p)
{
  if (p.x >= 180.0 || p.x > max_lon_degrees)
    p.x = max_lon_degrees;
  else if (p.x < min_lon_degrees)
    p.x = min_lon_degrees;
  return p;
}

// Halves the chords of every line breadth first, projecting each round's
// midpoints of all lines in one call: a chord whose projected midpoint lies
// off it by more than the tolerance (relative to its length) splits in two;
// one whose midpoint cannot be projected is dropped with its end point. Each
// line's points come out in the order a depth-first halving gives them.
void densify_(std::vector<Line_end>& ends, double tolerance, Projection_cache& cache)
{
  std::vector<Line_end> next;
  std::vector<Point_2D> mids, projected;
  for (;;) {
    mids.clear();
    for (std::size_t i = 1; i < ends.size(); ++i)
      if (ends[i].state == Line_end::open)
        mids.push_back(
            off_antimeridian(Point_2D((ends[i - 1].geographic.x + ends[i].geographic.x) / 2,
                                      (ends[i - 1].geographic.y + ends[i].geographic.y) / 2)));
    if (mids.empty())
      return;
    projected.resize(mids.size());
    if (!cache.project_to(wgs84_wkid, mids.data(), int(mids.size()), projected.data()))
      for (auto& p : projected)
        p.set_NAN();
    next.clear();
    std::size_t k = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      Line_end end = ends[i];
      if (end.state != Line_end::open) {
        next.push_back(end);
        continue;
      }
      const Point_2D& p0 = ends[i - 1].projected;
      const Point_2D m((ends[i - 1].geographic.x + end.geographic.x) / 2,
                       (ends[i - 1].geographic.y + end.geographic.y) / 2);
      const Point_2D pm = projected[k++];
      if (pm.is_NAN()) {
        end.state = Line_end::dropped;
        next.push_back(end);
        continue;
      }
      const double cx = p0.x - end.projected.x, cy = p0.y - end.projected.y;
      const double chord = cx * cx + cy * cy;
      const double mx = p0.x - pm.x, my = p0.y - pm.y;
      if (chord > min_chord_squared && std::fabs(cx * my - cy * mx) / chord > tolerance) {
        next.push_back({m, pm, Line_end::open});
      } else {
        end.state = Line_end::final;
      }
      next.push_back(end);
    }
    ends.swap(next);
  }
}

double normalized_degrees(double r)
{
  r = std::fmod(r, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// Where the infinite lines a-b and c-d meet, as the parameters along each;
// false for parallel lines.
bool line_parameters(const Point_2D& a, const Point_2D& b, const Point_2D& c, const Point_2D& d,
                     double& t, double& u)
{
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  if (den == 0 || !std::isfinite(den))
    return false;
  const double qx = c.x - a.x, qy = c.y - a.y;
  t = (qx * sy - qy * sx) / den;
  u = (qx * ry - qy * rx) / den;
  return true;
}

bool within_unit(double v)
{
  return v >= 0.0 && v <= 1.0;
}

} // namespace

bool from_wgs84(double lon, double lat, Point_2D& out, Projection_cache& cache)
{
  if (!cache.project_to(wgs84_wkid, off_antimeridian(Point_2D(lon, lat)), out))
    out.set_NAN();
  return !out.is_NAN();
}

void from_wgs84_as_given(std::vector<Point_2D>& points, Projection_cache& cache)
{
  if (!points.empty() &&
      !cache.project_to(wgs84_wkid, points.data(), int(points.size()), points.data()))
    for (Point_2D& p : points)
      p.set_NAN();
}

void from_wgs84(std::vector<Point_2D>& points, Projection_cache& cache)
{
  for (Point_2D& p : points)
    p = off_antimeridian(p);
  from_wgs84_as_given(points, cache);
}

double seam_longitude(Projection_cache& cache)
{
  if (!cache.is_pannable())
    return NAN;
  // A map that pans is cylindrical: its x runs evenly with the longitude,
  // once round the world over its width, from the central meridian at 0.
  const double width = cache.spatial_reference()->get_pannable_extent().get_width();
  Point_2D greenwich;
  if (!(width > 0) || !from_wgs84(0, 0, greenwich, cache))
    return NAN;
  const double seam = 180.0 - greenwich.x / width * 360.0;
  return seam > 180.0 ? seam - 360.0 : seam <= -180.0 ? seam + 360.0 : seam;
}

bool keep_off_map_edge(double& west, double& east, Projection_cache& cache)
{
  const double seam = seam_longitude(cache);
  if (std::isnan(seam) || std::fabs(seam) >= max_lon_degrees)
    return true; // no edge of its own, or the antimeridian, which from_wgs84 keeps off
  constexpr double off_edge = 180.0 - max_lon_degrees;
  if (std::fabs(west - seam) < off_edge)
    west = seam + off_edge;
  if (std::fabs(east - seam) < off_edge)
    east = seam - off_edge;
  // A range narrower than that gap beside the edge (a view's part past it
  // by a metre) has its ends moved past each other, and a line between
  // them would run round the world.
  return west < east;
}

void project_and_densify_line_from_wgs84(const Point_2D& a, const Point_2D& b, double tolerance,
                                         Projection_cache& cache, std::vector<Point_2D>& out)
{
  std::vector<std::vector<Point_2D>> lines;
  project_and_densify_lines_from_wgs84({a, b}, tolerance, cache, lines);
  out.swap(lines[0]);
}

namespace {

// Bit for bit: a zero's sign reaches the projected coordinate.
std::uint64_t bits_of(double v)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// The distinct values of one coordinate as they come. Grid line ends repeat
// the coordinates of the two ends just before them (a meridian's longitude
// and the south and north edges, a parallel's latitude and the west and
// east edges), so those two find nearly every repeat; one missed only costs
// a value projected twice.
struct Recent_values {
  std::uint64_t bits[2] = {0, 0};
  std::size_t at[2] = {0, 0};
  int known = 0;
  std::size_t count = 0;

  // The value's place among those kept, and whether it is a new one.
  std::size_t place(double v, bool& added)
  {
    const std::uint64_t b = bits_of(v);
    added = false;
    if (known > 0 && b == bits[0])
      return at[0];
    std::size_t found = count;
    if (known > 1 && b == bits[1]) {
      found = at[1];
    } else {
      added = true;
      ++count;
    }
    bits[1] = bits[0];
    at[1] = at[0];
    bits[0] = b;
    at[0] = found;
    known = std::min(known + 1, 2);
    return found;
  }
};

// Points on a cylindrical map from their distinct longitudes and latitudes:
// grid lines share them, so each is projected once, paired with another
// coordinate that does not change it. False when some pair cannot be
// projected: the caller then projects point by point.
bool project_cylindrically(const std::vector<Point_2D>& points, Projection_cache& cache,
                           std::vector<Point_2D>& projected)
{
  const std::size_t n = points.size();
  // Longitude k goes in pairs[k].x, latitude k in pairs[k].y. Kept per
  // thread: every pulse of every level needs them again.
  thread_local std::vector<Point_2D> pairs;
  thread_local std::vector<std::size_t> places;
  pairs.resize(n);
  places.resize(2 * n);
  Recent_values lons, lats;
  for (std::size_t i = 0; i < n; ++i) {
    const Point_2D& p = points[i];
    if (p.is_NAN())
      return false;
    bool added = false;
    places[2 * i] = lons.place(p.x, added);
    if (added)
      pairs[places[2 * i]].x = p.x;
    places[2 * i + 1] = lats.place(p.y, added);
    if (added)
      pairs[places[2 * i + 1]].y = p.y;
  }
  if (lons.count == 0 || lats.count == 0)
    return false;
  // Pairs span the same longitudes and latitudes as the points, so a
  // projection that folds by the points' extent folds them alike.
  const std::size_t m = std::max(lons.count, lats.count);
  for (std::size_t k = lons.count; k < m; ++k)
    pairs[k].x = pairs[lons.count - 1].x;
  for (std::size_t k = lats.count; k < m; ++k)
    pairs[k].y = pairs[lats.count - 1].y;
  projected.resize(n);
  if (!cache.project_to(wgs84_wkid, pairs.data(), int(m), projected.data()))
    return false;
  for (std::size_t k = 0; k < m; ++k)
    if (projected[k].is_NAN())
      return false;
  // In place from the last point down: point i's places are at most i, and
  // only places from i up have been overwritten.
  for (std::size_t i = n; i-- > 0;)
    projected[i] = Point_2D(projected[places[2 * i]].x, projected[places[2 * i + 1]].y);
  return true;
}

} // namespace

void project_and_densify_lines_from_wgs84(const std::vector<Point_2D>& ends, double tolerance,
                                          Projection_cache& cache,
                                          std::vector<std::vector<Point_2D>>& out)
{
  const std::size_t count = ends.size() / 2;
  out.resize(count);
  for (auto& line : out)
    line.clear();
  // Scratch kept per thread, as the pairs above.
  thread_local std::vector<Point_2D> clamped, projected;
  clamped.resize(count * 2);
  projected.resize(count * 2);
  for (std::size_t i = 0; i < count * 2; ++i)
    clamped[i] = off_antimeridian(ends[i]);
  const bool straight = cache.is_pannable();
  if (!(straight && cache.is_cylindrical_from(wgs84_wkid) &&
        project_cylindrically(clamped, cache, projected)) &&
      !cache.project_to(wgs84_wkid, clamped.data(), int(clamped.size()), projected.data()))
    return;
  std::vector<Line_end> points;
  for (std::size_t i = 0; i < count; ++i) {
    const Point_2D& pa = projected[2 * i];
    const Point_2D& pb = projected[2 * i + 1];
    if (pa.is_NAN() || pb.is_NAN())
      continue;
    if (straight) {
      out[i] = {pa, pb};
      continue;
    }
    points.push_back({ends[2 * i], pa, Line_end::start});
    points.push_back({ends[2 * i + 1], pb, Line_end::open});
  }
  if (straight)
    return;
  densify_(points, tolerance, cache);
  // Back to the lines, in order: each line starts at its first point.
  std::size_t line = 0;
  std::vector<Point_2D>* current = nullptr;
  for (const auto& p : points) {
    if (p.state == Line_end::start) {
      while (line < count && (projected[2 * line].is_NAN() || projected[2 * line + 1].is_NAN()))
        ++line;
      current = &out[line++];
      current->push_back(p.projected);
    } else if (p.state == Line_end::final && current) {
      current->push_back(p.projected);
    }
  }
  for (auto& l : out)
    if (l.size() < 2)
      l.clear();
}

std::shared_ptr<Geometry::Polyline> project_and_densify_line_from_wgs84(const Point_2D& a,
                                                                        const Point_2D& b,
                                                                        double tolerance,
                                                                        Projection_cache& cache)
{
  std::vector<Point_2D> points;
  project_and_densify_line_from_wgs84(a, b, tolerance, cache, points);
  if (points.size() < 2)
    return nullptr;
  auto line = std::make_shared<Geometry::Polyline>();
  line->add_path(points.data(), static_cast<int>(points.size()), true);
  return line;
}

Point_2D position_cylindrical_label(const Display_properties& d, const std::vector<Point_2D>& line,
                                    const Geometry::Envelope_2D& clip, double fraction)
{
  Point_2D none(NAN, NAN);
  if (line.size() != 2)
    return none;
  if (d.rotation() != 0.0) {
    const double r = normalized_degrees(d.rotation());
    double g = std::fmod(r, 90.0);
    g = (g > 45.0 ? 90.0 - g : g) / 45.0;
    fraction = 0.5 * g + (1.0 - g) * fraction;
  }
  if (d.is_wrap_around()) {
    const Point_2D screen(d.width() * fraction, d.height() * fraction);
    const Point_2D at = d.display_to_map(screen);
    Point_2D result = line[0];
    if (line[0].x == line[1].x)
      result.y = at.y;
    else
      result.x = at.x;
    return result;
  }
  Point_2D a = line[0], b = line[1];
  if (!clip.clip_line(a, b))
    return none;
  return Point_2D(a.x + fraction * (b.x - a.x), a.y + fraction * (b.y - a.y));
}

Label_axis Label_axis::construct(const Point_2D& p0, const Point_2D& p1, double dx, double dy,
                                 const Display_properties& d, const Geometry::Envelope_2D* world)
{
  Label_axis axis;
  Point_2D s0 = d.display_to_map(Point_2D(p0.x + dx, p0.y + dy));
  Point_2D s1 = d.display_to_map(Point_2D(p1.x + dx, p1.y + dy));
  const double w = d.wrap_around_boundary();
  if (!d.is_wrap_around() || !(w > 0)) {
    axis.first_start = s0;
    axis.first_end = s1;
    return axis;
  }
  const double i0 = std::floor((s0.x + w / 2) / w), i1 = std::floor((s1.x + w / 2) / w);
  const double west = std::min(s0.x, s1.x), east = std::max(s0.x, s1.x);
  if (east - west > w) {
    // Longer than a world (a view wider than it): the map draws every world
    // alike, so one world's width of the axis stands for it all, and meets
    // each meridian once. Cut at the worlds' edges where its two ends lie,
    // it had kept only slivers beside them.
    const auto y_at = [&](double x) { return s0.y + (x - s0.x) / (s1.x - s0.x) * (s1.y - s0.y); };
    // Without a world to aim at, the first world the axis crosses whole.
    double from = std::fabs(i1 - i0) >= 2 ? (std::min(i0, i1) + 1) * w - w / 2 : west;
    if (world != nullptr && !world->is_empty()) {
      // On a turned map the axis climbs or falls across the worlds, each
      // width of it at other latitudes: the width kept is the one over the
      // stretch inside the world's south and north edges, or beside the
      // end nearest them, so that no meridian it could label is lost.
      double lo = west, hi = east;
      if (s0.y != s1.y) {
        const double xa = s0.x + (world->ymin - s0.y) / (s1.y - s0.y) * (s1.x - s0.x);
        const double xb = s0.x + (world->ymax - s0.y) / (s1.y - s0.y) * (s1.x - s0.x);
        lo = std::max(lo, std::min(xa, xb));
        hi = std::min(hi, std::max(xa, xb));
      }
      double middle = (lo + hi) / 2;
      if (!(lo <= hi) || s0.y == s1.y) {
        const bool west_nearer = std::fabs(y_at(west) - (world->ymin + world->ymax) / 2) <
                                 std::fabs(y_at(east) - (world->ymin + world->ymax) / 2);
        middle = s0.y == s1.y ? (west + east) / 2 : west_nearer ? west : east;
      }
      from = std::min(std::max(middle - w / 2, west), east - w);
    }
    // The width from `from` east, cut where it crosses a world's edge.
    const double e = w / 2 - 1e-8;
    const double copy = std::floor((from + w / 2) / w);
    const double start = std::max(from, copy * w - e), edge = copy * w + e;
    axis.first_start = Point_2D(start - copy * w, y_at(start));
    axis.first_end = Point_2D(e, y_at(edge));
    const double end = std::min(from + w, (copy + 1) * w + e);
    if (end > (copy + 1) * w - e) {
      axis.second_start = Point_2D(-e, y_at((copy + 1) * w - e));
      axis.second_end = Point_2D(end - (copy + 1) * w, y_at(end));
    }
    return axis;
  }
  if (i0 == i1) {
    s0.x -= i0 * w;
    s1.x -= i0 * w;
    axis.first_start = s0;
    axis.first_end = s1;
    return axis;
  }
  Point_2D m = d.display_to_map(Point_2D((p0.x + p1.x) / 2 + dx, (p0.y + p1.y) / 2 + dy));
  const double im = std::floor((m.x + w / 2) / w);
  // Whether the axis runs east is told by its ends as the map has them:
  // moved into their worlds, an axis longer than half a world can end
  // east of where it starts while it runs west, or the other way round.
  const bool eastward = s1.x > s0.x;
  s0.x -= i0 * w;
  s1.x -= i1 * w;
  m.x -= im * w;
  double e = w / 2 - 1e-8;
  if (eastward)
    e = -e;
  // The latitude where the axis meets the antimeridian, on the half that crosses it.
  double y;
  if (im == i0) {
    const double x = -e;
    const double t = m.x != s0.x ? (x - s0.x) / (m.x - s0.x) : 0.0;
    y = s0.y + t * (m.y - s0.y);
  } else {
    const double x = e;
    const double t = s1.x != m.x ? (x - m.x) / (s1.x - m.x) : 0.0;
    y = m.y + t * (s1.y - m.y);
  }
  axis.first_start = s0;
  axis.first_end = Point_2D(-e, y);
  axis.second_start = s1;
  axis.second_end = Point_2D(e, y);
  return axis;
}

bool Label_axis::intersect(const Point_2D& a, const Point_2D& b, Point_2D& out,
                           bool beyond_segment) const
{
  const Point_2D* segments[2][2] = {{&first_start, &first_end}, {&second_start, &second_end}};
  for (const auto& segment : segments) {
    const Point_2D& s = *segment[0];
    const Point_2D& e = *segment[1];
    if (s.is_NAN() || e.is_NAN())
      continue;
    double t = 0, u = 0;
    if (!line_parameters(a, b, s, e, t, u))
      continue;
    out = Point_2D(s.x + u * (e.x - s.x), s.y + u * (e.y - s.y));
    if (within_unit(u) && (beyond_segment || within_unit(t)))
      return true;
  }
  return false;
}

bool Label_axis::intersect(const Label_axis& other, Point_2D& out) const
{
  if (!other.first_start.is_NAN() && !other.first_end.is_NAN() &&
      intersect(other.first_start, other.first_end, out, false))
    return true;
  return !other.second_start.is_NAN() && !other.second_end.is_NAN() &&
         intersect(other.second_start, other.second_end, out, false);
}

void construct_screen_axis_lines(int style, const Display_properties& d, float inset,
                                 std::vector<Label_axis>& first, std::vector<Label_axis>& second,
                                 bool& swapped, const Geometry::Envelope_2D* world)
{
  const double w = d.width(), h = d.height();
  const Point_2D c00(0, 0), c0h(0, h), cwh(w, h), cw0(w, 0);
  const double r = normalized_degrees(d.rotation());
  swapped = (r > 45 && r < 135) || (r > 225 && r < 315);
  struct Axis_row {
    int bit;
    Point_2D p0, p1;
    double dx, dy;
    bool into_first;
  };
  const Axis_row rows[] = {
      {axes_bottom_edge, c00, cw0, 0, inset, true},
      {axes_horizontal_centre, c00, cw0, 0, h / 2, true},
      {axes_top_edge, c0h, cwh, 0, -inset, true},
      {axes_left_edge, c00, c0h, inset, 0, false},
      {axes_vertical_centre, c00, c0h, w / 2, 0, false},
      {axes_right_edge, cw0, cwh, -inset, 0, false},
  };
  for (const auto& row : rows)
    if (style & row.bit)
      (row.into_first ? first : second)
          .push_back(Label_axis::construct(row.p0, row.p1, row.dx, row.dy, d, world));
  if (swapped)
    std::swap(first, second);
}

} // namespace Grid_util
} // namespace Map_renderer
} // namespace Wexo_ostrel
