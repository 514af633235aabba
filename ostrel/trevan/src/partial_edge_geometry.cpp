// Partial edge geometry: the single-part cut walks the feature's cached
// cumulative vertex distances; the multi-part cut is the geometry
// engine's sub-curve by ratio of the total length.
#include "partial_edge_geometry.h"

#include "geometry/operators/operator_densify.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

using Geometry::Multi_path;
using Geometry::Point;
using Geometry::Point_2D;
using Geometry::Polyline;
constexpr auto measure = Geometry::Vertex_description::enum_m;
constexpr auto height = Geometry::Vertex_description::enum_z;

// A vertex snaps to a cut end this close to it.
constexpr double snap_distance = 1e-6;

// Planar length from vertex k to k + 1, heights left out; k may be at most the point count less
// two.
double segment_length(const Multi_path& path, int k)
{
  const Point_2D a = path.get_xy(k), b = path.get_xy(k + 1);
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// A full vertex of the source (with its other attributes) at another
// place, with the measure given.
Point end_point(const Multi_path& source, int vertex, const Point_2D& xy, bool with_m, double m)
{
  Point p;
  source.get_point_by_val(vertex, p);
  p.set_xy(xy);
  if (with_m) {
    p.add_attribute(measure);
    p.set_m(m);
  }
  return p;
}

// Parts and vertices are both walked from the back, the path end being exclusive: parts (0 1 2)
// and (3 4) come out as (4 3) and (2 1 0). Whole points are copied, so the other attributes travel
// with their vertices.
std::shared_ptr<Polyline> reversed_paths(const Polyline& line)
{
  auto reversed = std::make_shared<Polyline>();
  Point p;
  for (int path = line.get_path_count() - 1; path >= 0; --path) {
    for (int v = line.get_path_end(path) - 1; v >= line.get_path_start(path); --v) {
      line.get_point_by_val(v, p);
      if (v == line.get_path_end(path) - 1)
        reversed->start_path(p);
      else
        reversed->line_to(p);
    }
  }
  return reversed;
}

void cut_multi_part(const std::shared_ptr<Geometry::Geometry>& source_geometry,
                    const Multi_path& source, double from, double to,
                    std::shared_ptr<Polyline>& result, double m_from, double m_to)
{
  // Shares ownership with source_geometry while pointing at its Multi_path; the const_cast only
  // suits the operator's parameter type.
  const std::shared_ptr<Multi_path> whole(source_geometry, const_cast<Multi_path*>(&source));
  const std::shared_ptr<Multi_path> sub = Geometry::Operator_sub_curve::local()->get_sub_curve(
      whole, std::clamp(std::min(from, to), 0.0, 1.0), std::clamp(std::max(from, to), 0.0, 1.0),
      true);
  // The operator hands back the feature itself for a whole cut; the cut is
  // changed below, the feature never.
  std::shared_ptr<Polyline> cut;
  if (sub.get() != &source)
    cut = std::dynamic_pointer_cast<Polyline>(sub);
  // Reached with the feature itself, which is copied here. The reference cast throws std::bad_cast
  // for anything but a Polyline.
  if (!cut)
    cut = std::make_shared<Polyline>(dynamic_cast<const Polyline&>(*sub));
  // Travelled backwards: the last part first, each part reversed.
  if (from > to)
    cut = reversed_paths(*cut);
  // Measures go on after the reversal, so that m_from falls on the first vertex travelled.
  cut->add_attribute(measure);
  const int count = cut->get_point_count();
  // The caller's pointer is redirected to the cut instead of its old polyline being filled, and
  // this happens even when the cut is empty.
  result = cut;
  if (count == 0)
    return;
  cut->set_attribute(measure, 0, 0, m_from);
  cut->set_attribute(measure, count - 1, 0, m_to);
  const int last_path = cut->get_path_count() - 1;
  cut->interpolate_attributes(measure, 0, 0, last_path, cut->get_path_size(last_path) - 1);
}

} // namespace

// distances[k] is the length from the first vertex to vertex k + 1, so segments of 4, 6 and 5 give
// 4, 10, 15. The sum runs straight through all points, gaps between parts included, hence its use
// for single-part features alone. Entries go by source index and object id: once filled, the
// geometry passed in is no longer looked at.
const Vertex_distances_cache::Vertex_distances&
Vertex_distances_cache::get(const Source_object& feature, const Multi_path& geometry)
{
  Vertex_distances& entry = entries_[feature.source_index][feature.object_id];
  if (entry.distances.empty()) {
    const int n = geometry.get_point_count();
    double total = 0.0;
    entry.distances.reserve(static_cast<std::size_t>(std::max(n - 1, 0)));
    for (int k = 0; k + 1 < n; ++k) {
      total += segment_length(geometry, k);
      entry.distances.push_back(total);
    }
    entry.total = total;
  }
  return entry;
}

// Linear along the segment and not clamped: distance 7 on a segment that starts at 4 and is 6 long
// gives t = 0.5, its midpoint. segment_length must not be zero.
void calculate_sub_curve_point(const Point_2D& a, const Point_2D& b, double distance,
                               double start_distance, double segment_length, Point_2D& out)
{
  const double t = (distance - start_distance) / segment_length;
  out.x = a.x + (b.x - a.x) * t;
  out.y = a.y + (b.y - a.y) * t;
}

void get_partial_edge_geometry(Vertex_distances_cache& cache, const Source_object_range& range,
                               const std::shared_ptr<Geometry::Geometry>& source_geometry,
                               std::shared_ptr<Polyline>& result, bool with_m, double m_from,
                               double m_to)
{
  if (!result)
    result = std::make_shared<Polyline>();
  // Emptied before any return, so a geometry without vertices or paths leaves an empty result and
  // not the previous cut.
  result->set_empty();
  const auto* source = dynamic_cast<const Multi_path*>(source_geometry.get());
  if (!source || source->get_point_count() == 0)
    return;
  const double from = range.from_position, to = range.to_position;
  if (source->get_path_count() > 1) {
    // with_m is not handed on: a multi-part cut has measures interpolated over all its vertices.
    cut_multi_part(source_geometry, *source, from, to, result, m_from, m_to);
    return;
  }

  const int n = source->get_point_count();
  const auto& entry = cache.get(range.source_object, *source);
  const std::vector<double>& distances = entry.distances;
  const double length = entry.total;
  // Positions outside the feature count as its ends.
  const double lo = std::clamp(std::min(from, to), 0.0, 1.0);
  const double hi = std::clamp(std::max(from, to), 0.0, 1.0);
  const bool reversed = from > to;
  const double d0 = lo * length, d1 = hi * length;
  // For segment k, before is the distance at its first vertex and at the distance at its second.
  const auto before = [&](int k) {
    return k == 0 ? 0.0 : distances[static_cast<std::size_t>(k - 1)];
  };
  const auto at = [&](int k) { return distances[static_cast<std::size_t>(k)]; };

  // Heights go with the cut, the ends as far up their segments as they
  // lie along them, so that the travelled part's rise is its own.
  const bool with_z = source->has_attribute(height);
  const auto z_of = [&](int v) { return source->get_attribute_as_dbl(height, v, 0); };
  const auto z_along = [&](int k, double d) {
    const double segment = at(k) - before(k);
    return segment > 0 ? z_of(k) + (z_of(k + 1) - z_of(k)) * (d - before(k)) / segment : z_of(k);
  };

  // A cut of no length has no measure rate: its point, twice, at m_from.
  if (n < 2 || !(d1 > d0)) {
    Point_2D xy = source->get_xy(0);
    double z = with_z ? z_of(0) : 0.0;
    if (n >= 2) {
      // The minimum keeps k on a real segment should the search run past the last distance.
      const int k = static_cast<int>(std::min<std::size_t>(
          std::lower_bound(distances.begin(), distances.end(), d0) - distances.begin(),
          distances.size() - 1));
      const double segment = at(k) - before(k);
      xy = source->get_xy(k);
      if (segment > 0)
        calculate_sub_curve_point(source->get_xy(k), source->get_xy(k + 1), d0, before(k), segment,
                                  xy);
      if (with_z)
        z = z_along(k, d0);
    }
    Point p = end_point(*source, 0, xy, true, m_from);
    if (with_z)
      p.set_z(z);
    result->start_path(p);
    result->line_to(p);
    return;
  }

  Point_2D start_xy = source->get_xy(0), end_xy = source->get_xy(n - 1);
  double start_z = with_z ? z_of(0) : 0.0, end_z = with_z ? z_of(n - 1) : 0.0;
  int first = 1, last = n - 2;
  double a = 0.0, b = 0.0, rate = 0.0;
  // Compared after clamping, so positions -0.5 and 1.5 also count as the whole feature and need no
  // search.
  if (!(lo == 0.0 && hi == 1.0)) {
    // The first segment whose end lies at or beyond d0. It needs no bound, since d0 < d1 and d1 is
    // at most the last distance.
    const int k0 = static_cast<int>(std::lower_bound(distances.begin(), distances.end(), d0) -
                                    distances.begin());
    a = at(k0) - d0;
    // A remainder above the snap distance also proves the segment longer than zero, which the
    // division in calculate_sub_curve_point needs. The same holds for the end below.
    if (a > snap_distance) {
      calculate_sub_curve_point(source->get_xy(k0), source->get_xy(k0 + 1), d0, before(k0),
                                at(k0) - before(k0), start_xy);
      start_z = with_z ? z_along(k0, d0) : 0.0;
    } else {
      start_xy = source->get_xy(k0 + 1);
      start_z = with_z ? z_of(k0 + 1) : 0.0;
    }
    first = k0 + 1;

    const int k1 = static_cast<int>(std::min<std::size_t>(
        std::lower_bound(distances.begin(), distances.end(), d1) - distances.begin(),
        distances.size() - 1));
    if (at(k1) - d1 > snap_distance) {
      calculate_sub_curve_point(source->get_xy(k1), source->get_xy(k1 + 1), d1, before(k1),
                                at(k1) - before(k1), end_xy);
      end_z = with_z ? z_along(k1, d1) : 0.0;
    } else {
      end_xy = source->get_xy(k1 + 1);
      end_z = with_z ? z_of(k1 + 1) : 0.0;
    }
    last = k1;
    b = d1 - before(k1);

    // Comes to d1 - d0 in each case. With distances 4, 10, 15 and a cut from 3 to 12, a = 1, b = 2
    // and the whole segment between adds 6, giving 9. Inside one segment, from 5 to 8, a = 5 and b
    // = 4 overlap, and taking off its length 6 leaves 3.
    double walked = a + b;
    if (k1 == k0)
      walked -= at(k1) - before(k1);
    else if (k1 > k0 + 1)
      walked += before(k1) - at(k0);
    rate = (m_to - m_from) / walked;
  } else {
    // For the whole feature, a and b are the first and last segments. With a single segment there
    // is no vertex between the ends, so b is not used.
    a = at(0);
    b = distances.size() >= 2 ? at(n - 2) - at(n - 3) : 0.0;
    rate = (m_to - m_from) / length;
  }

  // The vertices and their measures in travel order, then one path.
  std::vector<Point_2D> xy;
  std::vector<double> m;
  xy.reserve(static_cast<std::size_t>(std::max(last - first, 0)) + 2);
  m.reserve(xy.capacity());
  const auto segment = [&](int v) { return at(v) - before(v); };
  // For the cut from 3 to 12 with measures 0 to 90 the rate is 10: forwards the vertices get 0,
  // 10, 70, 90, backwards 0, 20, 80, 90.
  if (!reversed) {
    xy.push_back(start_xy);
    m.push_back(m_from);
    double walked = a;
    for (int v = first; v <= last; ++v) {
      xy.push_back(source->get_xy(v));
      m.push_back(m_from + walked * rate);
      walked += segment(v);
    }
    xy.push_back(end_xy);
  } else {
    xy.push_back(end_xy);
    m.push_back(m_from);
    double walked = b;
    for (int v = last; v >= first; --v) {
      xy.push_back(source->get_xy(v));
      m.push_back(m_from + walked * rate);
      if (v > 0)
        walked += segment(v - 1);
    }
    xy.push_back(start_xy);
  }
  // Set outright instead of summed up, so the last measure is exactly m_to.
  m.push_back(m_to);
  result->add_path(xy.data(), static_cast<int>(xy.size()), true);
  if (with_z) {
    result->add_attribute(height);
    const int count = static_cast<int>(xy.size());
    result->set_attribute(height, 0, 0, reversed ? end_z : start_z);
    // The inner vertices follow the same order as the points above: with first 2 and last 4, i = 1
    // reads vertex 2 forwards and vertex 4 backwards.
    for (int i = 1; i + 1 < count; ++i)
      result->set_attribute(height, i, 0, z_of(reversed ? last - (i - 1) : first + (i - 1)));
    result->set_attribute(height, count - 1, 0, reversed ? start_z : end_z);
  }
  // The result carries M whatever was asked, m_from at its first vertex.
  result->add_attribute(measure);
  // Without with_m the loop writes vertex 0 alone.
  const int count = with_m ? static_cast<int>(m.size()) : 1;
  for (int i = 0; i < count; ++i)
    result->set_attribute(measure, i, 0, m[static_cast<std::size_t>(i)]);
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
