// Extending polyline ends to an extender polyline. The search is brute
// force, every free end against every extender segment: callers extend a
// few ends against a short boundary, where building an index costs more
// than it saves. The result is only built once something changes, so the
// common "nothing reachable" answer allocates nothing.
#include "construct/extender.h"

#include "index/bucket_sort.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/operators/operator_extend.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"
#include "model/internal_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Brings exact duplicates of end points next to each other: the bucket sort
// spreads them by y, each bucket is finished by y, then x.
class End_points_sorter final : public Bucket_sort::Sorter {
public:
  explicit End_points_sorter(const Dynamic_array<Point_2D, 10>& points) : m_points(points) {}

  double get_value(int index) const override { return m_points[index].y; }

  void user_sort(int begin, int end, Dynamic_array<int, 10>& indices) override
  {
    const Dynamic_array<Point_2D, 10>& pts = m_points;
    std::sort(indices.data() + begin, indices.data() + end, [&pts](int a, int b) {
      const Point_2D& p = pts[a];
      const Point_2D& q = pts[b];
      return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
  }

private:
  const Dynamic_array<Point_2D, 10>& m_points;
};

// The last vertex of a path with at least two vertices: the end of its last
// segment, which for a closed path is its first vertex.
int end_vertex_of_path(const Polyline& polyline, int path)
{
  return polyline.is_closed_path(path) ? polyline.get_path_start(path)
                                       : polyline.get_path_end(path) - 1;
}

// The extender's segments, read once per call and only when an end needs
// them; any curve among them cannot be intersected as a line.
class Extender_lines {
public:
  explicit Extender_lines(const Polyline& extender) : m_extender(extender) {}

  const std::vector<Point_2D>& ends()
  {
    if (!m_read) {
      Multi_path::Segment_iterator it = m_extender.query_segment_iterator();
      while (it.next_path()) {
        while (it.has_next_segment()) {
          const Segment* s = it.next_segment();
          if (s->get_geometry_type() != Geometry::enum_line)
            throw_not_implemented_exception("");
          m_ends.push_back(s->get_start_xy());
          m_ends.push_back(s->get_end_xy());
        }
      }
      m_read = true;
    }
    return m_ends;
  }

private:
  const Polyline& m_extender;
  std::vector<Point_2D> m_ends;
  bool m_read = false;
};

// The parameter along the end segment of the nearest crossing behind its
// start (at_start) or beyond its end; NaN when there is none or the end
// already touches the extender within the tolerance.
double nearest_crossing(const Line& end_segment, Extender_lines& lines, double tolerance,
                        bool at_start)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double length = end_segment.calculate_length_2D();
  const std::vector<Point_2D>& ends = lines.ends();
  Line other;
  double best = nan;
  for (std::size_t i = 0; i < ends.size(); i += 2) {
    other.set_start_xy(ends[i]);
    other.set_end_xy(ends[i + 1]);
    double t, s;
    if (!Line::intersect_infinite_lines(end_segment, other, &t, &s))
      continue;
    const double other_length = Point_2D::distance(ends[i], ends[i + 1]);
    if (!(-tolerance <= other_length * s && -tolerance <= other_length * (1.0 - s)))
      continue;
    const double along = at_start ? length * t : length * (1.0 - t);
    if (-tolerance < along && along <= tolerance)
      return nan;
    if (along > tolerance)
      continue;
    if (std::isnan(best) || (at_start ? t > best : t < best))
      best = t;
  }
  return best;
}

} // namespace

std::shared_ptr<Polyline> Extender::extend(const Polyline& polyline, const Polyline& extender,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           int options, Progress_tracker*)
{
  if (polyline.is_empty() || extender.is_empty())
    return nullptr;
  if ((options & Operator_extend::no_extend_at_from) != 0 &&
      (options & Operator_extend::no_extend_at_to) != 0)
    return nullptr;
  if ((options & Operator_extend::keep_end_attributes) != 0 &&
      (options & Operator_extend::no_end_attributes) != 0)
    throw_invalid_argument_exception("");
  Envelope_2D extent, other;
  polyline.query_envelope(extent);
  extender.query_envelope(other);
  extent.merge(other);
  const double tolerance =
      Internal_utils::calculate_tolerance_from_geometry(sr.get(), extent, true);
  return extend_brute_force_(polyline, extender, tolerance, options);
}

void Extender::set_shared_path_end_point_indices_(const Polyline& polyline,
                                                  Dynamic_array<End_point_indices, 10>& shared)
{
  const int paths = polyline.get_path_count();
  Dynamic_array<Point_2D, 10> points;
  Dynamic_array<End_point_indices, 10> ends;
  points.set_capacity(2 * paths);
  ends.set_capacity(2 * paths);
  for (int p = 0; p < paths; ++p) {
    if (polyline.get_path_size(p) < 2)
      continue;
    const int first = polyline.get_path_start(p);
    const int last = end_vertex_of_path(polyline, p);
    points.add(polyline.get_xy(first));
    ends.add({p, first});
    points.add(polyline.get_xy(last));
    ends.add({p, last});
  }
  const int n = points.size();
  Dynamic_array<int, 10> order;
  order.set_capacity(n);
  for (int i = 0; i < n; ++i)
    order.add(i);
  Bucket_sort sort;
  End_points_sorter sorter(points);
  sort.sort(order, 0, n, sorter);

  shared.resize(0);
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && points[order[j]] == points[order[i]])
      ++j;
    if (j - i > 1)
      for (int k = i; k < j; ++k)
        shared.add(ends[order[k]]);
    i = j;
  }
  std::sort(shared.data(), shared.data() + shared.size(), End_point_indices_comparer());
}

std::shared_ptr<Polyline> Extender::extend_brute_force_(const Polyline& polyline,
                                                        const Polyline& extender, double tolerance,
                                                        int options)
{
  Dynamic_array<End_point_indices, 10> shared;
  set_shared_path_end_point_indices_(polyline, shared);
  int next_shared = 0;
  // Ends are visited in the shared list's order, so one cursor finds them.
  auto take_shared = [&](int path, int vertex) {
    if (next_shared < shared.size() && shared[next_shared].path == path &&
        shared[next_shared].vertex == vertex) {
      ++next_shared;
      return true;
    }
    return false;
  };

  Extender_lines lines(extender);
  std::shared_ptr<Polyline> result;
  Segment_buffer buffer;
  Point new_point(polyline.get_description());
  Point carrier(polyline.get_description());
  const bool keep_attributes = (options & Operator_extend::keep_end_attributes) != 0;
  const bool no_attributes = (options & Operator_extend::no_end_attributes) != 0;
  const bool relocate = (options & Operator_extend::relocate_ends) != 0;

  const int paths = polyline.get_path_count();
  for (int p = 0; p < paths; ++p) {
    // A lone vertex has no end segment to follow: the path is kept as it is.
    if (polyline.get_path_size(p) < 2) {
      if (result)
        result->add_path(polyline, p, true);
      continue;
    }
    bool copied = false;
    for (int side = 0; side < 2; ++side) {
      const bool at_start = side == 0;
      if (!at_start && result && !copied) {
        result->add_path(polyline, p, true);
        copied = true;
      }
      const int first = polyline.get_path_start(p);
      const int end_vertex = at_start ? first : end_vertex_of_path(polyline, p);
      const int segment_vertex =
          at_start ? first
                   : (polyline.is_closed_path(p) ? polyline.get_path_end(p) - 1 : end_vertex - 1);
      const Segment* segment = polyline.get_segment(segment_vertex, buffer, false);
      if (segment->get_geometry_type() != Geometry::enum_line)
        throw_not_implemented_exception("");
      if (take_shared(p, end_vertex))
        continue;
      if ((options &
           (at_start ? Operator_extend::no_extend_at_from : Operator_extend::no_extend_at_to)) != 0)
        continue;
      const Line& line = static_cast<const Line&>(*segment);
      const double t = nearest_crossing(line, lines, tolerance, at_start);
      if (std::isnan(t))
        continue;

      if (!result) {
        result.reset(static_cast<Polyline*>(polyline.create_instance().release()));
        for (int q = 0; q < p; ++q)
          result->add_path(polyline, q, true);
      }
      line.query_coord(t, new_point);
      Line piece(line);
      piece.set_end(new_point);
      int changed_vertex;
      if (at_start) {
        if (relocate) {
          result->add_path(polyline, p, true);
          changed_vertex = result->get_path_start(p);
          result->set_point_by_val(changed_vertex, new_point);
        } else {
          piece.reverse();
          result->add_segment(piece, true);
          result->add_segments_from_path(polyline, p, 0, polyline.get_segment_count(p), false);
          changed_vertex = result->get_path_start(p);
        }
        copied = true;
      } else {
        if (!copied) {
          result->add_path(polyline, p, true);
          copied = true;
        }
        if (relocate) {
          changed_vertex = result->get_path_end(p) - 1;
          result->set_point_by_val(changed_vertex, new_point);
        } else {
          result->add_segment(piece, false);
          changed_vertex = result->get_path_end(p) - 1;
        }
      }
      if (keep_attributes || no_attributes) {
        if (keep_attributes)
          polyline.get_point_by_val(end_vertex, carrier);
        else
          carrier = Point(polyline.get_description());
        carrier.set_xy(new_point.get_xy());
        result->set_point_by_val(changed_vertex, carrier);
      }
    }
  }
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
