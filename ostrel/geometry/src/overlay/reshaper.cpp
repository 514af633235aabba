// The reshaper. Only two meetings matter: the one nearest the reshaping
// line's start and the one nearest its end, each found by walking the line
// from that end and stopping at its first segment that meets the geometry.
// Segments are tested by envelopes before they are intersected.
#include "overlay/reshaper.h"

#include "model/internal_utils.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "geometry/segment_buffer.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Adds segments to one path of a multipath: the first starts it, later
// ones continue it.
class Path_builder {
public:
  explicit Path_builder(Multi_path& out) : m_out(out) {}

  // The first call passes true to add_segment to open a new path; later calls pass false and
  // extend it. A builder therefore fills exactly one path, and a second path needs a second
  // builder.
  void add(const Segment& s)
  {
    m_out.add_segment(s, !m_started);
    m_started = true;
  }
  // The full range 0 to 1 adds the segment itself without cutting. Otherwise the cut piece may
  // live in the local buffer, so it is handed on before the buffer goes out of scope.
  void add_cut(const Segment& s, double t0, double t1)
  {
    if (t0 == 0 && t1 == 1) {
      add(s);
      return;
    }
    Segment_buffer buffer;
    add(*s.cut(t0, t1, buffer));
  }
  // Segments of path from first_vertex up to, not including, end_vertex,
  // going round a closed path.
  void add_whole(const Multi_path& g, int path, int first_vertex, int end_vertex)
  {
    Segment_buffer buffer;
    // Nothing is added when first_vertex equals end_vertex, so a caller that wants a full turn has
    // to add one segment separately.
    for (int v = first_vertex; v != end_vertex; v = next_vertex(g, path, v))
      add(*g.get_segment(v, buffer, false));
  }
  // Wraps from the path's last vertex to its first: in a ring with vertices 4 to 7, the vertex
  // after 7 is 4.
  static int next_vertex(const Multi_path& g, int path, int v)
  {
    return v + 1 == g.get_path_end(path) ? g.get_path_start(path) : v + 1;
  }

private:
  Multi_path& m_out;
  bool m_started = false;
};

// A polygon path built from segments ends where it started; the repeated
// point is dropped so the ring closes by itself.
void drop_closing_duplicate(Multi_path& ring)
{
  // The comparison is exact, and a path of one point is left alone, since its last point is also
  // its first.
  const int n = ring.get_point_count();
  if (n > 1 && ring.get_xy(n - 1) == ring.get_xy(0))
    ring.remove_point(n - 1);
}

} // namespace

// NaN stands for a meeting not found: reshape reads m_scalar_b0 that way to tell "no meeting at
// all" from "only one meeting".
void Reshaper::clear_indices_and_scalars_()
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  m_path_a0 = m_path_a1 = m_vertex_a0 = m_vertex_a1 = m_vertex_b0 = m_vertex_b1 = -1;
  m_scalar_a0 = m_scalar_a1 = m_scalar_b0 = m_scalar_b1 = nan;
}

bool Reshaper::set_indices_and_scalars_(const Multi_path& a, const Polyline& b, double tolerance)
{
  Envelope_2D env_a, env_b;
  a.query_envelope(env_a);
  b.query_envelope(env_b);
  env_a.inflate(tolerance, tolerance);
  if (!env_a.intersect(env_b))
    return false;
  GEOMETRY_RELEASE_ASSERT(b.get_path_count() > 0);

  Segment_buffer buffer_a, buffer_b;
  std::vector<double> tb(2), ta(2);
  // Tests segment sb against the segments of a (only ring `ring` when not
  // -1); `take` decides whether a candidate on sb replaces the stored one.
  struct Found {
    int path = -1, vertex_a = -1, vertex_b = -1;
    double scalar_a = std::numeric_limits<double>::quiet_NaN();
    double scalar_b = std::numeric_limits<double>::quiet_NaN();
  };
  // Keeps in found the best meeting of segment vb: the lowest parameter on b when first is true,
  // the highest otherwise. Called once per segment of b, it leaves found untouched when nothing
  // meets, which lets the loops below go on.
  const auto search = [&](int vb, int ring, bool first, Found& found) {
    const Segment& sb = *b.get_segment(vb, buffer_b, true);
    Envelope_2D e;
    sb.query_envelope(e);
    e.inflate(tolerance, tolerance);
    const int p0 = ring == -1 ? 0 : ring, p1 = ring == -1 ? a.get_path_count() : ring + 1;
    for (int p = p0; p < p1; ++p) {
      // A closed path has a closing segment that starts at its last vertex; an open path has one
      // segment fewer than vertices.
      const int end = a.get_path_end(p) - (a.is_closed_path(p) ? 0 : 1);
      for (int va = a.get_path_start(p); va < end; ++va) {
        const Segment& sa = *a.get_segment(va, buffer_a, true);
        Envelope_2D es;
        sa.query_envelope(es);
        if (!es.is_intersecting(e))
          continue;
        const int count = sb.intersect_(sa, nullptr, &tb, &ta, tolerance);
        if (count == 0)
          continue;
        GEOMETRY_RELEASE_ASSERT(count <= 2);
        // Up to two meetings come back for a pair of segments; index 0 serves as the one nearest
        // b's start and the last index as the one nearest its end.
        const int k = first ? 0 : count - 1;
        const double t = tb[static_cast<std::size_t>(k)];
        if (!first && vb == m_vertex_b0 && t == m_scalar_b0)
          continue; // the first meeting itself
        // The comparison is strict, so on a tie, such as b passing through a vertex shared by two
        // segments of a, the segment visited first is kept.
        if (std::isnan(found.scalar_b) || (first ? t < found.scalar_b : t > found.scalar_b))
          found = {p, va, vb, ta[static_cast<std::size_t>(k)], t};
        // No other segment of a can beat parameter 0 on the first walk or 1 on the second, so the
        // search ends early.
        if (found.scalar_b == (first ? 0.0 : 1.0))
          return;
      }
    }
  };

  // b_last is the last vertex of b's only path, so its segments start at b_start to b_last - 1.
  const int b_start = b.get_path_start(0), b_last = b.get_path_end(0) - 1;
  Found f0;
  for (int vb = b_start; vb < b_last && std::isnan(f0.scalar_b); ++vb)
    search(vb, -1, true, f0);
  if (std::isnan(f0.scalar_b))
    return false;
  // Stored before the second walk because search compares candidates with m_vertex_b0 and
  // m_scalar_b0 to pass over this meeting.
  m_path_a0 = f0.path;
  m_vertex_a0 = f0.vertex_a;
  m_vertex_b0 = f0.vertex_b;
  m_scalar_a0 = f0.scalar_a;
  m_scalar_b0 = f0.scalar_b;

  // On a polygon the second meeting must lie on the ring met first, as get_reshaped_polygon_
  // rebuilds a single ring; on a polyline it may lie on another path.
  const int ring = a.get_geometry_type() == Geometry::enum_polygon ? m_path_a0 : -1;
  Found f1;
  for (int vb = b_last - 1; vb >= b_start && std::isnan(f1.scalar_b); --vb)
    search(vb, ring, false, f1);
  if (std::isnan(f1.scalar_b))
    return false;
  m_path_a1 = f1.path;
  m_vertex_a1 = f1.vertex_a;
  m_vertex_b1 = f1.vertex_b;
  m_scalar_a1 = f1.scalar_a;
  m_scalar_b1 = f1.scalar_b;
  return true;
}

std::shared_ptr<Polyline> Reshaper::get_trimmed_polyline_(const Multi_path& a,
                                                          const Polyline& b) const
{
  auto trimmed = std::make_shared<Polyline>(b.get_description());
  if (a.get_description()->get_attribute_count() > 1)
    trimmed->merge_vertex_description(a.get_description());
  Path_builder path(*trimmed);
  Segment_buffer buffer;
  // Both meetings on one segment need a single cut. The first walk took the lowest parameter
  // there, so the cut runs forward.
  if (m_vertex_b0 == m_vertex_b1) {
    GEOMETRY_RELEASE_ASSERT(m_scalar_b0 != m_scalar_b1);
    path.add_cut(*b.get_segment(m_vertex_b0, buffer, false), m_scalar_b0, m_scalar_b1);
  } else {
    // With meetings at 0.25 on segment 1 and 0.5 on segment 3, this adds segment 1 from 0.25 to 1,
    // all of segment 2, and segment 3 from 0 to 0.5. The tests against 1 and 0 avoid pieces of
    // zero length.
    if (m_scalar_b0 != 1)
      path.add_cut(*b.get_segment(m_vertex_b0, buffer, false), m_scalar_b0, 1);
    for (int v = m_vertex_b0 + 1; v < m_vertex_b1; ++v)
      path.add(*b.get_segment(v, buffer, false));
    if (m_scalar_b1 != 0)
      path.add_cut(*b.get_segment(m_vertex_b1, buffer, false), 0, m_scalar_b1);
  }
  if (!trimmed->is_empty() && a.get_description()->get_attribute_count() > 1) {
    // The ends take a's own point there, with all its attributes; the
    // inner vertices are interpolated between them.
    Point p;
    a.get_segment(m_vertex_a0, buffer, false)->query_coord(m_scalar_a0, p);
    trimmed->set_point_by_val(0, p);
    a.get_segment(m_vertex_a1, buffer, false)->query_coord(m_scalar_a1, p);
    const int last = trimmed->get_point_count() - 1;
    trimmed->set_point_by_val(last, p);
    trimmed->interpolate_attributes(0, 0, 0, last);
  }
  return trimmed;
}

std::shared_ptr<Polyline> Reshaper::get_reshaped_polyline_(const Polyline& a,
                                                           const Polyline& trimmed) const
{
  // True when b's second meeting comes before its first in a's own order of path, segment and
  // parameter. Swapping them makes p1, v1, s1 the earlier place on a, whatever way b runs.
  const bool second_first =
      m_path_a1 < m_path_a0 || (m_path_a1 == m_path_a0 && m_vertex_a1 < m_vertex_a0) ||
      (m_path_a1 == m_path_a0 && m_vertex_a1 == m_vertex_a0 && m_scalar_a0 > m_scalar_a1);
  const int p1 = second_first ? m_path_a1 : m_path_a0, p2 = second_first ? m_path_a0 : m_path_a1;
  const int v1 = second_first ? m_vertex_a1 : m_vertex_a0,
            v2 = second_first ? m_vertex_a0 : m_vertex_a1;
  const double s1 = second_first ? m_scalar_a1 : m_scalar_a0,
               s2 = second_first ? m_scalar_a0 : m_scalar_a1;

  Polyline joined(a.get_description());
  joined.merge_vertex_description(trimmed.get_description());
  Path_builder path(joined);
  Segment_buffer buffer;
  // The new path is a up to the earlier meeting, the trimmed line, then a from the later meeting
  // on; what lay between is left out. If the meetings are on different paths, this joins the start
  // of p1 to the end of p2.
  path.add_whole(a, p1, a.get_path_start(p1), v1);
  if (s1 != 0)
    path.add_cut(*a.get_segment(v1, buffer, false), 0, s1);
  Polyline middle(trimmed);
  // The trimmed line runs from b's first meeting to its second, so it is turned round when a
  // reaches the second one earlier.
  if (second_first)
    middle.reverse_path(0);
  for (int v = 0, n = middle.get_segment_count(0); v < n; ++v)
    path.add(*middle.get_segment(v, buffer, false));
  if (s2 != 1)
    path.add_cut(*a.get_segment(v2, buffer, false), s2, 1);
  path.add_whole(a, p2, v2 + 1, a.get_path_end(p2) - 1);

  auto result = std::make_shared<Polyline>(a.get_description());
  result->merge_vertex_description(trimmed.get_description());
  // The joined path takes the place of the lower path index and the higher one is dropped, so two
  // paths that were joined become one; the others keep their order.
  for (int p = 0; p < a.get_path_count(); ++p) {
    if (p == std::min(p1, p2))
      result->add_path(joined, 0, true);
    else if (p != std::max(p1, p2))
      result->add_path(a, p, true);
  }
  return result;
}

std::shared_ptr<Multi_path>
Reshaper::get_reshaped_polygon_(const Polygon& a, const Polyline& trimmed,
                                const std::shared_ptr<Spatial_reference>& sr) const
{
  // Holds because the second walk on a polygon searches only the ring of the first meeting.
  GEOMETRY_RELEASE_ASSERT(m_path_a0 == m_path_a1);
  const int ring = m_path_a0;
  Segment_buffer buffer;
  // The returned segment may sit in the shared buffer, so it must be used before the next segment
  // is read into it.
  const auto segment = [&](int v) -> const Segment& { return *a.get_segment(v, buffer, false); };
  const auto next = [&](int v) { return Path_builder::next_vertex(a, ring, v); };

  // Ring 1: trimmed, then the ring from the second meeting to the first.
  Polygon ring_1(a.get_description());
  ring_1.merge_vertex_description(trimmed.get_description());
  {
    Path_builder path(ring_1);
    for (int v = 0, n = trimmed.get_segment_count(0); v < n; ++v)
      path.add(*trimmed.get_segment(v, buffer, false));
    // When the second meeting is not after the first on the same segment, the way between them is
    // one cut. Otherwise the walk goes round: with meetings at 0.5 on segments 0 and 2 of a
    // four-sided ring, it takes half of 2, all of 3 and half of 0.
    if (m_vertex_a1 == m_vertex_a0 && m_scalar_a1 <= m_scalar_a0) {
      path.add_cut(segment(m_vertex_a1), m_scalar_a1, m_scalar_a0);
    } else {
      if (m_scalar_a1 != 1)
        path.add_cut(segment(m_vertex_a1), m_scalar_a1, 1);
      path.add_whole(a, ring, next(m_vertex_a1), m_vertex_a0);
      if (m_scalar_a0 != 0)
        path.add_cut(segment(m_vertex_a0), 0, m_scalar_a0);
    }
  }
  // Ring 2: trimmed reversed, then the ring from the first meeting to the
  // second.
  Polygon ring_2(a.get_description());
  ring_2.merge_vertex_description(trimmed.get_description());
  {
    Path_builder path(ring_2);
    Polyline reversed(trimmed);
    reversed.reverse_path(0);
    for (int v = 0, n = reversed.get_segment_count(0); v < n; ++v)
      path.add(*reversed.get_segment(v, buffer, false));
    // The mirror of the test for ring 1, with equality left to the other branch: if both meetings
    // fall on the same place of a, ring 1 gets the empty stretch and ring 2 the full turn.
    if (m_vertex_a0 == m_vertex_a1 && m_scalar_a1 > m_scalar_a0) {
      path.add_cut(segment(m_vertex_a0), m_scalar_a0, m_scalar_a1);
    } else {
      if (m_scalar_a0 != 1)
        path.add_cut(segment(m_vertex_a0), m_scalar_a0, 1);
      path.add_whole(a, ring, next(m_vertex_a0), m_vertex_a1);
      if (m_scalar_a1 != 0)
        path.add_cut(segment(m_vertex_a1), 0, m_scalar_a1);
    }
  }
  drop_closing_duplicate(ring_1);
  drop_closing_duplicate(ring_2);
  // Absolute areas are compared because a ring may run either way round. For a bulge of area 10
  // added to a square of area 100, the rings measure 110 and 10, and the first is kept; a tie goes
  // to ring_1.
  const Polygon& winner =
      std::fabs(ring_1.calculate_area_2D()) >= std::fabs(ring_2.calculate_area_2D()) ? ring_1
                                                                                     : ring_2;

  auto result = std::make_shared<Polygon>(a.get_description());
  result->merge_vertex_description(trimmed.get_description());
  for (int p = 0; p < a.get_path_count(); ++p) {
    if (p == ring)
      result->add(winner, false);
    else
      result->add_path(a, p, true);
  }
  const auto simplified = Operator_simplify::local()->execute(std::shared_ptr<Geometry>(result), sr,
                                                              false, m_progress_tracker);
  // The cast is unchecked and relies on simplifying a polygon giving back a multipath.
  return std::static_pointer_cast<Multi_path>(simplified);
}

std::shared_ptr<Multi_path>
Reshaper::get_reshaped_multi_path_(const Multi_path& a, const Polyline& trimmed,
                                   const std::shared_ptr<Spatial_reference>& sr) const
{
  if (a.get_geometry_type() == Geometry::enum_polygon)
    return get_reshaped_polygon_(static_cast<const Polygon&>(a), trimmed, sr);
  // Whatever is not a polygon is cast to Polyline unchecked, so a must be one of the two.
  return get_reshaped_polyline_(static_cast<const Polyline&>(a), trimmed);
}

std::shared_ptr<Multi_path> Reshaper::reshape(const Multi_path& a, const Polyline& b,
                                              const std::shared_ptr<Spatial_reference>& sr,
                                              Progress_tracker* tracker)
{
  if (b.get_path_count() > 1)
    throw_not_implemented_exception("");
  if (a.is_empty() || b.is_empty())
    return nullptr;
  Envelope_2D env, env_b;
  a.query_envelope(env);
  b.query_envelope(env_b);
  env.merge(env_b);
  // Taken from the envelope of both inputs together, so that one tolerance serves the coordinates
  // of each.
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr.get(), env, false);

  Reshaper reshaper(tracker);
  // Uses the meetings stored by the latest successful search, so it must be given the very line
  // that was searched.
  const auto finish = [&](const Polyline& line) -> std::shared_ptr<Multi_path> {
    const auto trimmed = reshaper.get_trimmed_polyline_(a, line);
    // Nothing is left of the line when the meetings are at the end of one segment and the start of
    // the next.
    if (trimmed->is_empty())
      return nullptr;
    return reshaper.get_reshaped_multi_path_(a, *trimmed, sr);
  };
  if (reshaper.set_indices_and_scalars_(a, b, tolerance))
    return finish(b);
  // Without a first meeting the reversed line would find none either, and for a polyline the
  // second walk has already looked at every path.
  if (std::isnan(reshaper.m_scalar_b0) || a.get_geometry_type() == Geometry::enum_polyline)
    return nullptr;
  // The ring met first is not met again: try from b's other end.
  Polyline reversed(b.get_description());
  reversed.add(b, true);
  // A line may cross ring 0 once and then ring 1 twice. The forward search fixes on ring 0 and
  // fails; the reversed one starts with ring 1 and finds both meetings there.
  reshaper.clear_indices_and_scalars_();
  if (reshaper.set_indices_and_scalars_(a, reversed, tolerance))
    return finish(reversed);
  return nullptr;
}

} // namespace Geometry
} // namespace Wexo_ostrel
