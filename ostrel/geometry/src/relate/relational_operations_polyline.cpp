// The relations in which the first geometry is a polyline: against a point,
// a multipoint, an envelope (by its shape: point-like, line-like or proper)
// and another polyline. The linear-path primitives and overlap sweeps do
// the geometry; this adds the boundary rules (a polyline's boundary is the
// multipoint of its ends that count as boundary) and a raster verdict of
// "disjoint" from accelerated operands.
#include "relate/relational_operations.h"

#include "relate/relate_segment_access.h"

#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polyline.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using namespace relate_segments;

namespace {

using R = Relational_operations;

// True only when the raster verdict is a definite disjoint. False covers every other verdict, so a
// caller may use true as a shortcut but must run the exact test after false.
bool raster_disjoint(const Geometry& a, const Geometry& b, double t)
{
  return R::try_rasterized_contains_or_disjoint_(a, b, t, false) == R::enumRelation_Disjoint;
}

std::unique_ptr<Multi_point> boundary_of(const Multi_path& m)
{
  // get_boundary hands back an owning pointer to a base type; release passes that ownership to the
  // new pointer, so the caller owns the multipoint and may modify it.
  return std::unique_ptr<Multi_point>(static_cast<Multi_point*>(m.get_boundary().release()));
}

// Both extents are at most t. With t = 0.5 a box of 0.3 by 0.4 is point-like, one of 0.3 by 8 is
// line-like and one of 8 by 8 is neither.
bool is_point_like(const Envelope_2D& e, double t)
{
  return t >= e.get_height() && t >= e.get_width();
}
bool is_line_like(const Envelope_2D& e, double t)
{
  // Point-like boxes are ruled out first because they also pass the second test; this keeps the
  // two shapes exclusive, whatever order callers ask in.
  return !is_point_like(e, t) && (t >= e.get_height() || t >= e.get_width());
}

// One path along the diagonal from the low corner to the high one. It stands for the envelope only
// when that is line-like: the short side is then at most t, so the slant stays within tolerance.
Polyline line_of(const Envelope_2D& e)
{
  Polyline line;
  line.start_path(e.xmin, e.ymin);
  line.line_to(e.xmax, e.ymax);
  return line;
}

// The part of the segment inside the envelope, if any.
bool clipped_part(const Envelope_2D& e, const Line& s, Envelope_2D& part)
{
  if (e.is_empty())
    return false;
  // Copies of the ends, since clipping moves them to where the segment meets the envelope; the
  // segment itself stays as it was.
  Point_2D a = s.get_start_xy(), b = s.get_end_xy();
  if (e.clip_line(a, b) == 0)
    return false;
  // The clipped ends come in segment order, so they are sorted per axis: (5, 1) and (2, 4) give a
  // box from (2, 1) to (5, 4). The output is written only when the result is true.
  part =
      Envelope_2D(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  return true;
}

// The segment enters the envelope's interior: its part inside the envelope
// shrunk by t is longer than t across or along.
bool enters(const Envelope_2D& shrunk, const Line& s, double t)
{
  Envelope_2D part;
  // The extents of the clipped part are measured, not its length: with t = 0.1 a part spanning
  // 0.09 by 0.09 does not count, although it is about 0.127 long.
  return clipped_part(shrunk, s, part) && (part.get_height() > t || part.get_width() > t);
}

// f(segment) for every segment of l until f returns true; whether one did.
template <class F>
bool any_segment(const Polyline& l, F&& f)
{
  // The qualified name selects the shared sweep rather than this wrapper. f is held by reference,
  // so flags it sets on one segment are still there for the next; the touches and crosses tests
  // depend on that.
  return relate_segments::any_segment(storage_of(l),
                                      [&f](int, int, const Line& s) { return f(s); });
}

// Which points of m lie within t of l, a bit per point.
std::vector<bool> points_on(const Polyline& l, const Multi_point& m, double t)
{
  // Points start as misses, so one that the visit does not report counts as off the line.
  std::vector<bool> hit(static_cast<std::size_t>(m.get_point_count()), false);
  visit_points_near(l, m, t, [&hit](int i, bool meets) {
    hit[static_cast<std::size_t>(i)] = meets;
    return false;
  });
  return hit;
}

} // namespace

// ---- against a point ----

bool Relational_operations::polyline_disjoint_point_(const Polyline& l, const Point& p, double t,
                                                     Progress_tracker*)
{
  // The raster verdict can only confirm disjointness here; without it the exact test decides. The
  // contains and touches tests use the same verdict the other way round, as an early no.
  return raster_disjoint(l, p, t) || !linear_path_intersects_point_(l, p.get_xy(), t);
}

bool Relational_operations::polyline_contains_point_(const Polyline& l, const Point& p, double t,
                                                     Progress_tracker*)
{
  return !raster_disjoint(l, p, t) && linear_path_contains_point_(l, p.get_xy(), t);
}

bool Relational_operations::polyline_touches_point_(const Polyline& l, const Point& p, double t,
                                                    Progress_tracker*)
{
  return !raster_disjoint(l, p, t) && linear_path_touches_point_impl_(l, p.get_xy(), t);
}

bool Relational_operations::polyline_relate_point_(const Polyline& l, const Point& p, double t,
                                                   int relation, Progress_tracker* tracker)
{
  // The direct tests are used only for lines made of straight segments; a curve anywhere sends the
  // whole question to the matrix.
  if (l.has_non_linear_segments())
    return relate_by_matrix_(l, p, t, relation, tracker);
  switch (relation) {
  case enumRelation_Contains:
    return polyline_contains_point_(l, p, t, tracker);
  case enumRelation_Disjoint:
    return polyline_disjoint_point_(l, p, t, tracker);
  case enumRelation_Touches:
    return polyline_touches_point_(l, p, t, tracker);
  // Within, Equals, Crosses and Overlaps end here as false, without a look at the coordinates.
  default:
    return false;
  }
}

// ---- against a multipoint ----

bool Relational_operations::polyline_disjoint_multi_point_(const Polyline& l, const Multi_point& m,
                                                           double t, Progress_tracker*)
{
  // With false as the last argument one point on the line is enough to end disjointness; the
  // contains test passes true because there all points must lie on it.
  return raster_disjoint(l, m, t) || !linear_path_intersects_multi_point_(l, m, t, false);
}

bool Relational_operations::polyline_contains_multi_point_(const Polyline& l, const Multi_point& m,
                                                           double t, Progress_tracker*)
{
  Envelope_2D el, em;
  l.query_envelope(el);
  m.query_envelope(em);
  // Cheap rejections come first: if the points' box sticks out of the line's box by more than the
  // tolerance, some point cannot be on the line and no sweep is needed.
  if (!envelope_inf_contains_envelope_(el, em, t) || raster_disjoint(l, m, t) ||
      !linear_path_intersects_multi_point_(l, m, t, true))
    return false;
  // Points on the ends are allowed as long as one lies in the interior.
  const auto boundary = boundary_of(l);
  // For a line from (0, 0) to (10, 0), the points (0, 0) and (10, 0) alone give false; adding (4,
  // 0) gives true, as that point is away from both ends.
  for (int i = 0, n = m.get_point_count(); i < n; ++i)
    if (multi_point_disjoint_point_impl_(*boundary, m.get_xy(i), t))
      return true;
  return false;
}

bool Relational_operations::polyline_touches_multi_point_(const Polyline& l, const Multi_point& m,
                                                          double t, Progress_tracker*)
{
  if (raster_disjoint(l, m, t))
    return false;
  const std::vector<bool> hit = points_on(l, m, t);
  const auto boundary = boundary_of(l);
  bool any = false;
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    // Points off the line do not prevent a touch; they are skipped, and only those on it are held
    // against the boundary.
    if (!hit[static_cast<std::size_t>(i)])
      continue;
    any = true;
    // A single point in the line's interior rules out a touch, whatever the others do.
    if (multi_point_disjoint_point_impl_(*boundary, m.get_xy(i), t))
      return false;
  }
  // Reached when no point lay in the interior; at least one must still have met the line, or the
  // two are merely apart.
  return any;
}

bool Relational_operations::polyline_crosses_multi_point_(const Polyline& l, const Multi_point& m,
                                                          double t, Progress_tracker*)
{
  const std::vector<bool> hit = points_on(l, m, t);
  bool missed = false, interior = false;
  const auto boundary = boundary_of(l);
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    // A point on the line's boundary sets neither flag. For a line from (0, 0) to (10, 0), the
    // points (0, 0) and (4, 3) give only a miss, so false; adding (4, 0) supplies the interior
    // point and gives true.
    if (!hit[static_cast<std::size_t>(i)])
      missed = true;
    else if (!interior && multi_point_disjoint_point_impl_(*boundary, m.get_xy(i), t))
      interior = true;
  }
  // No raster shortcut is needed for correctness: with the line and points apart there are no
  // hits, so interior stays false.
  return missed && interior;
}

bool Relational_operations::polyline_relate_multi_point_(const Polyline& l, const Multi_point& m,
                                                         double t, int relation,
                                                         Progress_tracker* tracker)
{
  if (l.has_non_linear_segments())
    return relate_by_matrix_(l, m, t, relation, tracker);
  switch (relation) {
  case enumRelation_Contains:
    return polyline_contains_multi_point_(l, m, t, tracker);
  case enumRelation_Disjoint:
    return polyline_disjoint_multi_point_(l, m, t, tracker);
  case enumRelation_Touches:
    return polyline_touches_multi_point_(l, m, t, tracker);
  case enumRelation_Crosses:
    return polyline_crosses_multi_point_(l, m, t, tracker);
  default:
    return false;
  }
}

// ---- against an envelope ----

bool Relational_operations::polyline_disjoint_envelope_(const Polyline& l, const Envelope& e,
                                                        double t, Progress_tracker* tracker)
{
  Envelope_2D el, ee;
  l.query_envelope(el);
  e.query_envelope(ee);
  // The envelope counts as a filled region, so a line whose box fits inside it meets it, and the
  // segment test can be skipped.
  if (envelope_inf_contains_envelope_(ee, el, t))
    return false;
  return !linear_path_intersects_envelope_(l, ee, t, tracker);
}

bool Relational_operations::polyline_equals_envelope_(const Polyline& l, const Envelope& e,
                                                      double t, Progress_tracker*)
{
  Envelope_2D el, ee;
  l.query_envelope(el);
  e.query_envelope(ee);
  // A proper envelope has area, which no line can equal.
  if (!is_point_like(ee, t) && !is_line_like(ee, t))
    return false;
  if (!envelope_equals_envelope_(el, ee, t))
    return false;
  // The extents already match within tolerance, so the line has shrunk to the same spot and there
  // is no path left to compare.
  if (is_point_like(ee, t))
    return true;
  // Matching extents leave room for gaps: the line must lie on the
  // envelope's line and cover it.
  const Polyline line = line_of(ee);
  // For an envelope from (0, 0) to (10, 0), a line with one path over 0 to 3 and another over 7 to
  // 10 has the same extents but fails here because of the gap.
  return linear_path_equals_linear_path_(l, line, t, false);
}

bool Relational_operations::polyline_within_envelope_(const Polyline& l, const Envelope& e,
                                                      double t, Progress_tracker*)
{
  Envelope_2D el, ee;
  l.query_envelope(el);
  e.query_envelope(ee);
  if (!envelope_inf_contains_envelope_(ee, el, t) || is_point_like(ee, t))
    return false;
  // With so thin an envelope, a line whose box fits has nowhere to run but along it.
  if (is_line_like(ee, t))
    return true;
  // A line lying only on the border is not within, so some segment must reach the interior. For a
  // box from 0 to 10 on both axes and t = 0.1, a segment along y = 0 misses the shrunk box, while
  // (0, 5) to (3, 5) keeps 2.9 of its width inside and passes.
  Envelope_2D shrunk = ee;
  shrunk.inflate(-t, -t);
  return any_segment(l, [&](const Line& s) { return enters(shrunk, s, t); });
}

bool Relational_operations::polyline_contains_envelope_(const Polyline& l, const Envelope& e,
                                                        double t, Progress_tracker*)
{
  Envelope_2D el, ee;
  l.query_envelope(el);
  e.query_envelope(ee);
  if (!envelope_inf_contains_envelope_(el, ee, t))
    return false;
  // Both extents are within tolerance, so the centre can stand for the whole envelope.
  if (is_point_like(ee, t))
    return linear_path_contains_point_(l, ee.get_center(), t);
  if (!is_line_like(ee, t))
    return false;
  // The operands are swapped: the line contains the envelope when the envelope's line lies within
  // it.
  return linear_path_within_linear_path_(line_of(ee), l, t, false);
}

bool Relational_operations::polyline_overlaps_envelope_(const Polyline& l, const Envelope& e,
                                                        double t, Progress_tracker*)
{
  Envelope_2D el, ee;
  l.query_envelope(el);
  e.query_envelope(ee);
  // Only the envelope's box holding the whole line settles it (the line then
  // runs along the envelope's line); the line's box holding the envelope
  // does not: a line can run along part of it and leave elsewhere.
  if (envelope_inf_contains_envelope_(ee, el, t) || !is_line_like(ee, t))
    return false;
  // For an envelope from (0, 0) to (10, 0), a line from (5, 0) to (15, 0) shares the stretch from
  // 5 to 10 and each has a part the other lacks.
  return linear_path_overlaps_linear_path_(l, line_of(ee), t);
}

bool Relational_operations::polyline_touches_envelope_(const Polyline& l, const Envelope& e,
                                                       double t, Progress_tracker* tracker)
{
  Envelope_2D ee;
  e.query_envelope(ee);
  // The thin shapes are handed to the point and line tests, since shrinking them by t on each side
  // would leave no interior to examine.
  if (is_point_like(ee, t))
    return linear_path_touches_point_impl_(l, ee.get_center(), t);
  if (is_line_like(ee, t))
    return polyline_touches_polyline_(l, line_of(ee), t, tracker);
  // The segments themselves, not their envelopes: a diagonal segment can
  // pass by a corner whose box its envelope reaches into.
  Envelope_2D shrunk = ee, grown = ee;
  shrunk.inflate(-t, -t);
  grown.inflate(t, t);
  bool contact = false;
  // The sweep stops at the first segment that enters the interior, so contact may be incomplete
  // then; it is only read when inside is false and all segments have been seen.
  const bool inside = any_segment(l, [&](const Line& s) {
    if (enters(shrunk, s, t))
      return true;
    Envelope_2D part;
    contact = contact || clipped_part(grown, s, part);
    return false;
  });
  // For a box from 0 to 10 and t = 0.1, a segment from (10.05, 2) to (10.05, 8) lies in the grown
  // box but misses the shrunk one, so it touches.
  return !inside && contact;
}

bool Relational_operations::polyline_crosses_envelope_(const Polyline& l, const Envelope& e,
                                                       double t, Progress_tracker* tracker)
{
  Envelope_2D el, ee;
  l.query_envelope(el);
  e.query_envelope(ee);
  // A line whose box fits in the envelope has no part outside, so it cannot cross.
  if (envelope_inf_contains_envelope_(ee, el, t) || is_point_like(ee, t))
    return false;
  if (is_line_like(ee, t))
    return polyline_crosses_polyline_(l, line_of(ee), t, tracker);
  Envelope_2D shrunk = ee, grown = ee;
  shrunk.inflate(-t, -t);
  grown.inflate(t, t);
  bool outside = false, inside = false;
  // The two flags may come from different segments. For a box from 0 to 10 and t = 0.1, the path
  // (5, 5), (10, 5), (20, 5) goes inside with its first segment and outside with its second, and
  // the sweep ends there.
  return any_segment(l, [&](const Line& s) {
    Envelope_2D es;
    s.query_envelope(es);
    // The box of a straight segment is spanned by its ends, so it leaves the grown envelope
    // exactly when an end does.
    outside = outside || !grown.contains(es);
    inside = inside || enters(shrunk, s, t);
    return outside && inside;
  });
}

bool Relational_operations::polyline_relate_envelope_(const Polyline& l, const Envelope& e,
                                                      double t, int relation,
                                                      Progress_tracker* tracker)
{
  if (l.has_non_linear_segments())
    return relate_by_matrix_(l, e, t, relation, tracker);
  // Disjointness is settled before the switch, which therefore has no case for it: once the two
  // are known to meet, a request for Disjoint falls to the default and gets false.
  if (polyline_disjoint_envelope_(l, e, t, tracker))
    return relation == enumRelation_Disjoint;
  switch (relation) {
  case enumRelation_Contains:
    return polyline_contains_envelope_(l, e, t, tracker);
  case enumRelation_Within:
    return polyline_within_envelope_(l, e, t, tracker);
  case enumRelation_Equals:
    return polyline_equals_envelope_(l, e, t, tracker);
  case enumRelation_Touches:
    return polyline_touches_envelope_(l, e, t, tracker);
  case enumRelation_Crosses:
    return polyline_crosses_envelope_(l, e, t, tracker);
  case enumRelation_Overlaps:
    return polyline_overlaps_envelope_(l, e, t, tracker);
  default:
    return false;
  }
}

// ---- against a polyline ----

bool Relational_operations::polyline_contains_polyline_(const Polyline& a, const Polyline& b,
                                                        double t, Progress_tracker*)
{
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  if (!envelope_inf_contains_envelope_(ea, eb, t) || raster_disjoint(a, b, t))
    return false;
  // The operands are swapped, as the primitive asks whether its first path lies within its second.
  return linear_path_within_linear_path_(b, a, t, false);
}

bool Relational_operations::polyline_equals_polyline_(const Polyline& a, const Polyline& b,
                                                      double t, Progress_tracker* tracker)
{
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  if (!envelope_equals_envelope_(ea, eb, t) || raster_disjoint(a, b, t))
    return false;
  // A direct match of the two paths spares the sweep. Failing it does not make the lines unequal,
  // so the comparison by geometry still follows.
  if (multi_path_exactly_equals_multi_path_(a, b, t, tracker))
    return true;
  return linear_path_equals_linear_path_(a, b, t, false);
}

bool Relational_operations::polyline_disjoint_polyline_(const Polyline& a, const Polyline& b,
                                                        double t, Progress_tracker*)
{
  return raster_disjoint(a, b, t) || !linear_path_intersects_linear_path_(a, b, t);
}

bool Relational_operations::polyline_overlaps_polyline_(const Polyline& a, const Polyline& b,
                                                        double t, Progress_tracker*)
{
  return !raster_disjoint(a, b, t) && linear_path_overlaps_linear_path_(a, b, t);
}

namespace {

// Touches (every meeting on a boundary) or crosses (some meeting in both
// interiors) of two polylines that meet only in points.
bool meetings_on_boundaries(const Polyline& a, const Polyline& b, double t, bool touches)
{
  if (raster_disjoint(a, b, t))
    return false;
  std::vector<double> xy;
  // Zero means the lines meet in points and nowhere along a stretch; any other result makes both
  // relations false, even if the lines also cross elsewhere. The meeting points are collected in
  // xy as a flat run of x, y pairs.
  if (R::linear_path_intersects_linear_path_max_dim_(a, b, t, &xy) != 0)
    return false;
  // The ends of both lines go into one multipoint, because a meeting at an end of either line is
  // not in both interiors. It is a separate object owned here, so adding to it leaves the lines
  // unchanged.
  auto joined = boundary_of(a);
  const auto other = boundary_of(b);
  for (int i = 0, n = other->get_point_count(); i < n; ++i)
    joined->add(other->get_xy(i));
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    const bool on_boundary =
        !R::multi_point_disjoint_point_impl_(*joined, Point_2D(xy[i], xy[i + 1]), t);
    // The first meeting off both boundaries decides either question: it refutes touches and proves
    // crosses. For a line from (0, 0) to (10, 0), another from (5, -5) to (5, 5) meets it this way
    // at (5, 0).
    if (!on_boundary)
      return !touches;
  }
  // All meetings were on a boundary, so touches holds and crosses does not. A line from (5, 0) to
  // (5, 5) meets the one from (0, 0) to (10, 0) at its own end and lands here.
  return touches;
}

} // namespace

bool Relational_operations::polyline_touches_polyline_(const Polyline& a, const Polyline& b,
                                                       double t, Progress_tracker*)
{
  return meetings_on_boundaries(a, b, t, true);
}

bool Relational_operations::polyline_crosses_polyline_(const Polyline& a, const Polyline& b,
                                                       double t, Progress_tracker*)
{
  return meetings_on_boundaries(a, b, t, false);
}

bool Relational_operations::polyline_relate_polyline_(const Polyline& a, const Polyline& b,
                                                      double t, int relation,
                                                      Progress_tracker* tracker)
{
  // One curved operand is enough to need the matrix, as the direct tests take both lines to be
  // straight-sided.
  if (a.has_non_linear_segments() || b.has_non_linear_segments())
    return relate_by_matrix_(a, b, t, relation, tracker);
  switch (relation) {
  case enumRelation_Contains:
    return polyline_contains_polyline_(a, b, t, tracker);
  // Within has no test of its own; it is contains with the operands exchanged.
  case enumRelation_Within:
    return polyline_contains_polyline_(b, a, t, tracker);
  case enumRelation_Equals:
    return polyline_equals_polyline_(a, b, t, tracker);
  case enumRelation_Disjoint:
    return polyline_disjoint_polyline_(a, b, t, tracker);
  case enumRelation_Touches:
    return polyline_touches_polyline_(a, b, t, tracker);
  case enumRelation_Crosses:
    return polyline_crosses_polyline_(a, b, t, tracker);
  case enumRelation_Overlaps:
    return polyline_overlaps_polyline_(a, b, t, tracker);
  default:
    return false;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
