// The general relation entry and the relations of points, envelopes and
// multipoints, which are settled by coordinate tests within the tolerance.
#include "relate/relational_operations.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "model/internal_utils.h"
#include "relate/relate_meeting_region.h"
#include "relate/relate_segment_access.h"
#include "relate/relate_zero_length_paths.h"

#include <algorithm>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using R = Relational_operations;

// Compares squared lengths, which spares a square root, and a distance of exactly t still counts:
// (0, 0) and (3, 4) at t = 5 give 25 >= 25. At t = 0 only equal coordinates pass. The relation is
// not transitive: at t = 5, x values 0, 4 and 8 match pairwise in a chain, while 0 and 8 do not.
bool within_tolerance(const Point_2D& a, const Point_2D& b, double t)
{
  const double dy = a.y - b.y, dx = a.x - b.x;
  return t * t >= dy * dy + dx * dx;
}

// Shapes of an envelope at a tolerance.
bool is_point_like(const Envelope_2D& e, double t)
{
  // A side of exactly t still counts as collapsed. The three shape tests exclude one another, and
  // an envelope that passes none of them is the "proper" one of the comments below. At t = 1, 0.5
  // by 0.5 is point-like, 10 by 0.5 is a horizontal line, and 10 by 5 is proper.
  return t >= e.get_height() && t >= e.get_width();
}
bool is_horizontal_line(const Envelope_2D& e, double t)
{
  return t >= e.get_height() && t < e.get_width();
}
bool is_vertical_line(const Envelope_2D& e, double t)
{
  return t >= e.get_width() && t < e.get_height();
}
bool is_line_like(const Envelope_2D& e, double t)
{
  return is_horizontal_line(e, t) || is_vertical_line(e, t);
}

// Works on a copy, so the caller's envelope keeps its size. Most envelope tests here apply the
// tolerance this way, by growing one operand by t on every side and then comparing plainly.
Envelope_2D grown(const Envelope_2D& e, double t)
{
  Envelope_2D g = e;
  g.inflate(t, t);
  return g;
}

Envelope_2D point_envelope(const Point_2D& p)
{
  return Envelope_2D(p.x, p.y, p.x, p.y);
}

// Strictly inside the envelope shrunk by t: for a proper envelope on both
// coordinates, for a line-like one along its length only.
bool strictly_inside_shrunk(const Point_2D& p, const Envelope_2D& e, double t)
{
  // The y of p is not looked at for a horizontal line, so a caller must first have found p inside
  // the envelope grown by t; the vertical case leaves x out in the same way. Point-like envelopes
  // have to be settled before the call too, since no p can pass for them.
  if (is_horizontal_line(e, t))
    return p.x > e.xmin + t && p.x < e.xmax - t;
  if (is_vertical_line(e, t))
    return p.y > e.ymin + t && p.y < e.ymax - t;
  // A proper envelope between t and 2t wide has no strict inside at all: with xmin = 0, xmax = 1.5
  // and t = 1, p.x would have to be above 1 and below 0.5. The points near such an envelope can
  // then only touch it.
  return p.x > e.xmin + t && p.x < e.xmax - t && p.y > e.ymin + t && p.y < e.ymax - t;
}

// Takes the diagonal from the minimum to the maximum corner. For a line-like envelope this strays
// from either long side by no more than its thin side, which is at most t. Parameter 0 is thus the
// left or bottom end and parameter 1 the right or top end.
Line line_of(const Envelope_2D& e)
{
  return Line(e.xmin, e.ymin, e.xmax, e.ymax);
}

// The meeting of two line-like envelopes taken as lines: the count, and
// the parameters of each meeting on each line.
int meet_lines(const Envelope_2D& a, const Envelope_2D& b, double t, std::vector<double>& pa,
               std::vector<double>& pb)
{
  // The buffers are sized and zeroed before the call, so an entry that receives no parameter reads
  // 0.0, the same value as a meeting at the start of the line. Callers therefore look at the count
  // before they read entry 0 or 1.
  pa.assign(9, 0.0);
  pb.assign(9, 0.0);
  return line_of(a).intersect_(line_of(b), nullptr, &pa, &pb, t);
}

// The part of a line-like envelope that the shrunk proper one holds.
Envelope_2D proper_part_of_line(const Envelope_2D& proper, const Envelope_2D& line, double t)
{
  // Shrinking by t drops the border zone of the proper envelope, so a line that merely runs along
  // an edge leaves nothing. With a proper envelope of 0 to 10 on both axes and t = 1, a line at y
  // = 0.5 misses the shrunk range 1 to 9 and the result is empty.
  Envelope_2D part = proper;
  part.inflate(-t, -t);
  if (part.is_empty() || !part.intersect(line))
    part.set_empty();
  // Empty is the one signal for "no part inside"; callers test it before they compare the height
  // and width with t.
  return part;
}

int dimension_of(const Geometry& g)
{
  if (g.get_geometry_type() == Geometry::enum_envelope) {
    // An envelope counts as the area it bounds for the order of the pair.
    return 2;
  }
  return g.get_dimension();
}

} // namespace

void Relational_operations::Dimension_matrix::to_text(char out[10]) const
{
  // Writes the cells row by row, so out[5] is d[1][2], the boundary of the first operand against
  // the exterior of the second. Any negative cell becomes F. The cast yields a readable digit only
  // for dimensions 0 to 9.
  for (int i = 0; i < 9; ++i) {
    const int v = d[i / 3][i % 3];
    out[i] = v < 0 ? 'F' : static_cast<char>('0' + v);
  }
  out[9] = '\0';
}

// The relation that holds for (b, a) exactly when the given one holds for (a, b). Only Contains
// and Within depend on the order; the other bits pass through unchanged. Every place that swaps
// operands must apply this as well, or containment would be answered the wrong way round.
int Relational_operations::reverse_relation(int relation)
{
  int r = relation & ~(enumRelation_Contains | enumRelation_Within);
  // Tests the original argument and not r, from which both bits are already cleared. If both bits
  // are set, both come back set.
  if (relation & enumRelation_Contains)
    r |= enumRelation_Within;
  if (relation & enumRelation_Within)
    r |= enumRelation_Contains;
  return r;
}

// The tolerance follows from the extent that is passed in, so the callers here merge both
// envelopes first. The result then belongs to the pair and does not depend on which operand comes
// first.
double Relational_operations::tolerance_of_(const std::shared_ptr<Spatial_reference>& sr,
                                            const Envelope_2D& merged)
{
  return Internal_utils::calculate_tolerance_from_geometry(sr.get(), merged, false);
}

// Reads a single relation off the nine cells, with rows for the first operand and columns for the
// second. The arguments da and db are the operands' dimensions, needed because Touches, Crosses
// and Overlaps mean different things for points, lines and areas. A combination of several
// relation bits matches no case and gives false.
bool Relational_operations::matrix_holds(const Dimension_matrix& m, int da, int db, int relation)
{
  // A cell of 0 is a hit, since a meeting in single points is still a meeting; only negative cells
  // are empty.
  auto hit = [&m](int a, int b) { return m.d[a][b] >= 0; };
  enum { I = 0, B = 1, E = 2 };
  switch (relation) {
  case enumRelation_Equals:
    // Neither operand may reach the other's exterior, with its interior or with its boundary. The
    // two interiors must also meet, so a matrix without any contact does not count as equality.
    return hit(I, I) && !hit(I, E) && !hit(B, E) && !hit(E, I) && !hit(E, B);
  case enumRelation_Disjoint:
    // The exterior row and column play no part here: two separate operands do reach each other's
    // exterior.
    return !hit(I, I) && !hit(I, B) && !hit(B, I) && !hit(B, B);
  case enumRelation_Touches:
    // Points have no boundary, so two point sets have nothing to touch with.
    if (da == 0 && db == 0)
      return false;
    return !hit(I, I) && (hit(I, B) || hit(B, I) || hit(B, B));
  case enumRelation_Crosses:
    // The operand of lower dimension must lie partly inside and partly outside the other. For a
    // line (1) against a polygon (2) that is its interior row; when the line is the second
    // operand, the same question is read from the interior column.
    if (da < db)
      return hit(I, I) && hit(I, E);
    if (da > db)
      return hit(I, I) && hit(E, I);
    // At equal dimension only two lines can cross, and only when their interiors meet in single
    // points. A shared stretch makes the cell 1, which belongs to Overlaps instead.
    return da == 1 && m.d[I][I] == 0;
  case enumRelation_Within:
    // The boundary column is not consulted, so contact with the other's boundary is allowed.
    // Contact with the boundary alone is not enough, because the interiors have to meet.
    return hit(I, I) && !hit(I, E) && !hit(B, E);
  case enumRelation_Contains:
    return hit(I, I) && !hit(E, I) && !hit(E, B);
  case enumRelation_Overlaps:
    if (da != db)
      return false;
    // Two lines need a common stretch, hence the exact 1; meeting at a point gives 0 and is left
    // to Crosses. Each line must also run on outside the other, otherwise one would contain it.
    if (da == 1)
      return m.d[I][I] == 1 && hit(I, E) && hit(E, I);
    return hit(I, I) && hit(I, E) && hit(E, I);
  default:
    return false;
  }
}

std::shared_ptr<Multi_point>
Relational_operations::points_of_zero_length_polyline(const Geometry& g)
{
  // Null means "relate g as it is": it comes back for other types, for empty input, for curves,
  // and as soon as one path has some length. The first loop checks all the paths before anything
  // is allocated.
  if (g.get_geometry_type() != Geometry::enum_polyline || g.is_empty())
    return nullptr;
  const Polyline& line = static_cast<const Polyline&>(g);
  // Straight paths only: a curve may leave its ends and come back.
  if (line.has_non_linear_segments())
    return nullptr;
  for (int path = 0, n = line.get_path_count(); path < n; ++path)
    if (!is_zero_length_path(line, path))
      return nullptr;
  // Each path gives one point, taken from its first vertex, since all its vertices share that
  // position. Paths at the same place give repeated points; they are not merged here.
  auto points = std::make_shared<Multi_point>(line.get_description());
  Point p;
  for (int path = 0, n = line.get_path_count(); path < n; ++path) {
    line.get_point_by_val(line.get_path_start(path), p);
    points->add(p);
  }
  return points;
}

// ---- the general entry ----

bool Relational_operations::relate(const Geometry& a, const Geometry& b,
                                   const std::shared_ptr<Spatial_reference>& sr, int relation,
                                   Progress_tracker* tracker)
{
  // Lines of zero length take part as the points they are.
  if (const auto points = points_of_zero_length_polyline(a))
    return relate(*points, b, sr, relation, tracker);
  // Each replacement turns a polyline into a multipoint, which this test never replaces again, so
  // the recursion goes at most two levels deep.
  if (const auto points = points_of_zero_length_polyline(b))
    return relate(a, *points, sr, relation, tracker);

  // Not const, because wrapping a segment and swapping the operands below both change the types
  // along with the pointers.
  int type_a = a.get_geometry_type();
  int type_b = b.get_geometry_type();
  // Pairs made only of points and envelopes leave here. Their overloads do their own empty check
  // and derive their own tolerance, so this has to come before the general versions of both.
  if (type_a == Geometry::enum_envelope && type_b == Geometry::enum_envelope)
    return relate(static_cast<const Envelope&>(a), static_cast<const Envelope&>(b), sr, relation,
                  tracker);
  // The overload for this pair takes the point first, so the operands trade places and the
  // relation is reversed with them.
  if (type_a == Geometry::enum_envelope && type_b == Geometry::enum_point)
    return relate(static_cast<const Point&>(b), static_cast<const Envelope&>(a), sr,
                  reverse_relation(relation), tracker);
  if (type_a == Geometry::enum_point && type_b == Geometry::enum_envelope)
    return relate(static_cast<const Point&>(a), static_cast<const Envelope&>(b), sr, relation,
                  tracker);
  if (type_a == Geometry::enum_point && type_b == Geometry::enum_point)
    return relate(static_cast<const Point&>(a), static_cast<const Point&>(b), sr, relation,
                  tracker);

  // Empty input is disjoint from everything and in no other relation, so even two empty geometries
  // are not equal here. The check has to precede the envelope work below, which relies on real
  // extents.
  if (a.is_empty() || b.is_empty())
    return relation == enumRelation_Disjoint;

  Envelope_2D env_a, env_b;
  a.query_envelope(env_a);
  b.query_envelope(env_b);
  Envelope_2D merged = env_a;
  merged.merge(env_b);
  const double t = tolerance_of_(sr, merged);
  // Envelopes farther apart than the tolerance settle every relation at once, before any segment
  // is looked at. This also spares the matrix computations that follow.
  if (envelope_disjoint_envelope_(env_a, env_b, t))
    return relation == enumRelation_Disjoint;
  // Polygons of very different sizes are decided on their whole matrix,
  // which relates them where they meet.
  Envelope_2D region;
  // The region and its tolerance are used here only to learn whether the narrow case applies; the
  // matrix call below receives the original operands.
  double region_tolerance = 0.0;
  // The test succeeds only for two polygons, which is why both dimensions can be given as 2
  // without asking the operands.
  if (find_meeting_region(a, b, sr.get(), t, region, region_tolerance))
    return matrix_holds(compute_matrix(a, b, sr, tracker), 2, 2, relation);
  // A line with paths of zero length is decided on its whole matrix, which
  // takes those paths as points.
  if (mixes_zero_length_paths(a) || mixes_zero_length_paths(b))
    return matrix_holds(compute_matrix(a, b, sr, tracker), dimension_of(a), dimension_of(b),
                        relation);

  // Segments take part as the one-segment polylines they form.
  std::unique_ptr<Polyline> line_a, line_b;
  // These may come to point into line_a or line_b, so those owners are declared outside the
  // branches and live until the function returns.
  const Geometry* pa = &a;
  const Geometry* pb = &b;
  // The type is updated together with the pointer. The dispatch below casts by type, so the two
  // must never disagree.
  if (Geometry::is_segment(type_a)) {
    line_a.reset(new Polyline(a.get_description()));
    line_a->add_segment(static_cast<const Segment&>(a), true);
    pa = line_a.get();
    type_a = Geometry::enum_polyline;
  }
  if (Geometry::is_segment(type_b)) {
    line_b.reset(new Polyline(b.get_description()));
    line_b->add_segment(static_cast<const Segment&>(b), true);
    pb = line_b.get();
    type_b = Geometry::enum_polyline;
  }

  // Brings the pair into the order that the switch expects: the higher dimension first, a
  // multipoint before a point, and an envelope last whatever it meets. A point against a polygon
  // becomes polygon against point, and an envelope against a polyline becomes polyline against
  // envelope. Without this, half of the pairs would fall through to false.
  const bool swap = (type_a != Geometry::enum_envelope && type_b != Geometry::enum_envelope &&
                     (dimension_of(*pa) < dimension_of(*pb) ||
                      (type_a == Geometry::enum_point && type_b == Geometry::enum_multi_point))) ||
                    (type_a == Geometry::enum_envelope && type_b != Geometry::enum_envelope);
  // Pointers, types and relation change together. For example, "point within polygon" turns into
  // "polygon contains point".
  if (swap) {
    std::swap(pa, pb);
    std::swap(type_a, type_b);
    relation = reverse_relation(relation);
  }

  const Geometry& first = *pa;
  const Geometry& second = *pb;
  switch (type_a) {
  // After the ordering a multipoint stands first only against a point, an envelope or another
  // multipoint; lines and areas have taken the first place otherwise.
  case Geometry::enum_multi_point: {
    const Multi_point& m = static_cast<const Multi_point&>(first);
    if (type_b == Geometry::enum_point)
      return multi_point_relate_point_(m, static_cast<const Point&>(second), t, relation, tracker);
    if (type_b == Geometry::enum_envelope)
      return multi_point_relate_envelope_(m, static_cast<const Envelope&>(second), t, relation,
                                          tracker);
    if (type_b == Geometry::enum_multi_point)
      return multi_point_relate_multi_point_(m, static_cast<const Multi_point&>(second), t,
                                             relation, tracker);
    return false;
  }
  // A polygon as second operand has no case, because the swap above puts it first.
  case Geometry::enum_polyline: {
    const Polyline& l = static_cast<const Polyline&>(first);
    switch (type_b) {
    case Geometry::enum_point:
      return polyline_relate_point_(l, static_cast<const Point&>(second), t, relation, tracker);
    case Geometry::enum_envelope:
      return polyline_relate_envelope_(l, static_cast<const Envelope&>(second), t, relation,
                                       tracker);
    case Geometry::enum_multi_point:
      return polyline_relate_multi_point_(l, static_cast<const Multi_point&>(second), t, relation,
                                          tracker);
    case Geometry::enum_polyline:
      return polyline_relate_polyline_(l, static_cast<const Polyline&>(second), t, relation,
                                       tracker);
    default:
      return false;
    }
  }
  case Geometry::enum_polygon: {
    const Polygon& p = static_cast<const Polygon&>(first);
    switch (type_b) {
    case Geometry::enum_point:
      return polygon_relate_point_(p, static_cast<const Point&>(second), t, relation, tracker);
    case Geometry::enum_envelope:
      return polygon_relate_envelope_(p, static_cast<const Envelope&>(second), t, relation,
                                      tracker);
    case Geometry::enum_multi_point:
      return polygon_relate_multi_point_(p, static_cast<const Multi_point&>(second), t, relation,
                                         tracker);
    case Geometry::enum_polyline:
      return polygon_relate_polyline_(p, static_cast<const Polyline&>(second), t, relation,
                                      tracker);
    case Geometry::enum_polygon:
      return polygon_relate_polygon_(p, static_cast<const Polygon&>(second), t, relation, tracker);
    default:
      return false;
    }
  }
  default:
    return false;
  }
}

bool Relational_operations::relate(const Point& a, const Point& b,
                                   const std::shared_ptr<Spatial_reference>& sr, int relation,
                                   Progress_tracker*)
{
  // Without this check the coordinates of an empty point would enter the tolerance and the
  // distance test.
  if (a.is_empty() || b.is_empty())
    return relation == enumRelation_Disjoint;
  const Point_2D pa = a.get_xy(), pb = b.get_xy();
  Envelope_2D env = point_envelope(pa);
  env.merge(pb);
  const double t = tolerance_of_(sr, env);
  // Two points either coincide within the tolerance or they do not, so Contains, Within and Equals
  // give the same answer. Touches, Crosses and Overlaps end in the default, as a point has neither
  // a boundary nor a part to leave outside.
  switch (relation) {
  case enumRelation_Contains:
    return point_contains_point_(pa, pb, t);
  case enumRelation_Within:
    return point_contains_point_(pb, pa, t);
  case enumRelation_Equals:
    return point_equals_point_(pa, pb, t);
  case enumRelation_Disjoint:
    return point_disjoint_point_(pa, pb, t);
  default:
    return false;
  }
}

bool Relational_operations::relate(const Point& a, const Envelope& b,
                                   const std::shared_ptr<Spatial_reference>& sr, int relation,
                                   Progress_tracker*)
{
  if (a.is_empty() || b.is_empty())
    return relation == enumRelation_Disjoint;
  const Point_2D p = a.get_xy();
  Envelope_2D e;
  b.query_envelope(e);
  // A separate copy is merged with the point for the tolerance; e must keep the envelope's own
  // extent for the tests below.
  Envelope_2D env = e;
  env.merge(p);
  const double t = tolerance_of_(sr, env);
  switch (relation) {
  case enumRelation_Contains:
    return point_contains_envelope_(p, e, t);
  case enumRelation_Within:
    return point_within_envelope_(p, e, t);
  case enumRelation_Equals:
    return point_equals_envelope_(p, e, t);
  case enumRelation_Disjoint:
    return point_disjoint_envelope_(p, e, t);
  case enumRelation_Touches:
    return point_touches_envelope_(p, e, t);
  default:
    return false;
  }
}

bool Relational_operations::relate(const Envelope& a, const Envelope& b,
                                   const std::shared_ptr<Spatial_reference>& sr, int relation,
                                   Progress_tracker*)
{
  if (a.is_empty() || b.is_empty())
    return relation == enumRelation_Disjoint;
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  Envelope_2D env = ea;
  env.merge(eb);
  const double t = tolerance_of_(sr, env);
  // Within is Contains with the arguments exchanged. The other relations are symmetric and take
  // the operands as they come.
  switch (relation) {
  case enumRelation_Contains:
    return envelope_contains_envelope_(ea, eb, t);
  case enumRelation_Within:
    return envelope_contains_envelope_(eb, ea, t);
  case enumRelation_Equals:
    return envelope_equals_envelope_(ea, eb, t);
  case enumRelation_Disjoint:
    return envelope_disjoint_envelope_(ea, eb, t);
  case enumRelation_Touches:
    return envelope_touches_envelope_(ea, eb, t);
  case enumRelation_Overlaps:
    return envelope_overlaps_envelope_(ea, eb, t);
  case enumRelation_Crosses:
    return envelope_crosses_envelope_(ea, eb, t);
  default:
    return false;
  }
}

// ---- points and envelopes ----

bool Relational_operations::point_equals_point_(const Point_2D& a, const Point_2D& b, double t)
{
  return within_tolerance(a, b, t);
}

bool Relational_operations::point_disjoint_point_(const Point_2D& a, const Point_2D& b, double t)
{
  return !within_tolerance(a, b, t);
}

bool Relational_operations::point_contains_point_(const Point_2D& a, const Point_2D& b, double t)
{
  return point_equals_point_(a, b, t);
}

bool Relational_operations::point_disjoint_envelope_(const Point_2D& p, const Envelope_2D& e,
                                                     double t)
{
  return !grown(e, t).contains(p);
}

bool Relational_operations::point_equals_envelope_(const Point_2D& p, const Envelope_2D& e,
                                                   double t)
{
  // Treats the point as an envelope of no size and asks for containment both ways. An envelope up
  // to 2t wide can pass when p is at its middle: at t = 1, p.x = 0 grows to -1 to 1 and still
  // holds an envelope from -0.9 to 0.9.
  return envelope_equals_envelope_(point_envelope(p), e, t);
}

bool Relational_operations::point_contains_envelope_(const Point_2D& p, const Envelope_2D& e,
                                                     double t)
{
  // A point can hold an envelope only by coinciding with it, so this is the equality test.
  return point_equals_envelope_(p, e, t);
}

bool Relational_operations::point_touches_envelope_(const Point_2D& p, const Envelope_2D& e,
                                                    double t)
{
  // A point-like envelope counts as a point without a boundary, so nothing touches it. The grown
  // test also meets the precondition of strictly_inside_shrunk, which skips one coordinate for
  // line-like envelopes.
  if (is_point_like(e, t) || !grown(e, t).contains(p))
    return false;
  // Near the envelope but not strictly inside means on the border, give or take t. For a line-like
  // envelope the border is its two ends.
  return !strictly_inside_shrunk(p, e, t);
}

bool Relational_operations::point_within_envelope_(const Point_2D& p, const Envelope_2D& e,
                                                   double t)
{
  if (!grown(e, t).contains(p))
    return false;
  // Has to come before the last test, which fails for every point when the envelope is no larger
  // than t. Being near a point-like envelope already means lying on it.
  if (is_point_like(e, t))
    return true;
  return strictly_inside_shrunk(p, e, t);
}

bool Relational_operations::envelope_inf_contains_envelope_(const Envelope_2D& a,
                                                            const Envelope_2D& b, double t)
{
  // Containment of extents alone: it does not ask whether the interiors meet. It serves as the
  // first filter, and the named relations add their own conditions on top.
  return grown(a, t).contains(b);
}

bool Relational_operations::envelope_equals_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                                      double t)
{
  // Each side may differ by about t and no more. At t = 1, 0 to 10 equals 0.5 to 10.5, but 0 to 12
  // fails, as 0 to 10 grown reaches only 11.
  return envelope_inf_contains_envelope_(a, b, t) && envelope_inf_contains_envelope_(b, a, t);
}

bool Relational_operations::envelope_disjoint_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                                        double t)
{
  // Only b is grown, and by t once, so a gap wider than t separates the two. Growing both would
  // double the reach.
  return !grown(b, t).is_intersecting(a);
}

bool Relational_operations::interior_env_exterior_env_(const Envelope_2D& a, const Envelope_2D& b,
                                                       double t)
{
  return !grown(b, t).contains(a);
}

bool Relational_operations::envelope_contains_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                                        double t)
{
  if (!envelope_inf_contains_envelope_(a, b, t))
    return false;
  if (is_point_like(a, t))
    return point_within_envelope_(a.get_center(), b, t);
  // A point-like b on the border of a touches it and is not contained, which the strict test
  // inside point_within_envelope_ decides.
  if (is_point_like(b, t))
    return point_within_envelope_(b.get_center(), a, t);
  // With the extents already nested, a line-like b in a proper a is the one pair left that may lie
  // on the border alone. All others return here.
  if (is_line_like(a, t) || !is_line_like(b, t))
    return true;
  // A proper a and a line-like b: b must reach into a's interior by more
  // than the tolerance.
  Envelope_2D shrunk = a;
  // May leave nothing when a is less than 2t across, hence the is_empty test before the shrunk
  // envelope is used.
  shrunk.inflate(-t, -t);
  if (!shrunk.is_empty() && shrunk.contains(b) && b.xmin > shrunk.xmin && b.xmax < shrunk.xmax &&
      b.ymin > shrunk.ymin && b.ymax < shrunk.ymax)
    return true;
  // For a line that reaches the border zone, the stretch inside has to be longer than t. Take a
  // from 0 to 10 on both axes and t = 1: a vertical b at x = 5 from y = 0 to 3 keeps 1 to 3,
  // length 2, and is contained; one from 0 to 1.8 keeps only 0.8 and is not.
  const Envelope_2D part = proper_part_of_line(a, b, t);
  return !part.is_empty() && (part.get_height() > t || part.get_width() > t);
}

bool Relational_operations::envelope_touches_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                                       double t)
{
  // Points go first because the shape tests below know only line-like and proper envelopes. If
  // both are point-like, the call answers false: points do not touch.
  if (is_point_like(a, t))
    return point_touches_envelope_(a.get_center(), b, t);
  if (is_point_like(b, t))
    return point_touches_envelope_(b.get_center(), a, t);
  if (envelope_disjoint_envelope_(a, b, t))
    return false;
  const bool line_a = is_line_like(a, t), line_b = is_line_like(b, t);
  if (!line_a && !line_b) {
    // Since the pair is not disjoint, a missing intersection means a gap within the tolerance,
    // which is contact. A common part no thicker than t is contact as well: 0 to 10 against 9.5 to
    // 20 at t = 1 shares a strip of 0.5.
    Envelope_2D common = a;
    if (!common.intersect(b))
      return true;
    return common.get_height() <= t || common.get_width() <= t;
  }
  if (line_a != line_b) {
    // The operands are sorted by shape here, since proper_part_of_line expects the proper envelope
    // first. The line touches when no more than t of it lies in the shrunk envelope.
    const Envelope_2D part = line_a ? proper_part_of_line(b, a, t) : proper_part_of_line(a, b, t);
    return part.is_empty() || (part.get_height() <= t && part.get_width() <= t);
  }
  std::vector<double> pa, pb;
  const int n = meet_lines(a, b, t, pa, pb);
  // Two lines touch when they meet once and the place is an end of at least one of them, as in a T
  // or an L. The comparison with 0 and 1 is exact, so it depends on the parameters that the
  // intersection reports. Two meetings are a shared stretch and are no touch.
  return n == 1 && (pa[0] == 0.0 || pa[0] == 1.0 || pb[0] == 0.0 || pb[0] == 1.0);
}

bool Relational_operations::envelope_overlaps_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                                        double t)
{
  // Nested extents are ruled out first, so each operand reaches beyond the other by more than the
  // tolerance. What remains to be shown is that the interiors share enough.
  if (envelope_inf_contains_envelope_(a, b, t) || envelope_inf_contains_envelope_(b, a, t) ||
      is_point_like(a, t) || is_point_like(b, t))
    return false;
  const bool line_a = is_line_like(a, t), line_b = is_line_like(b, t);
  if (!line_a && !line_b) {
    Envelope_2D common = a;
    return common.intersect(b) && common.get_height() > t && common.get_width() > t;
  }
  // A line and an area differ in dimension; their partial meeting is answered by Crosses.
  if (line_a != line_b)
    return false;
  std::vector<double> pa, pb;
  const int n = meet_lines(a, b, t, pa, pb);
  // A shared stretch is reported as two meetings, its ends. A single meeting is a crossing or a
  // touch.
  if (n != 2)
    return false;
  // True when the stretch leaves part of the line uncovered. Parameters 0.4 and 1.0 leave the
  // first 40 percent free, while 0.0 and 1.0 cover the whole line. The smaller and larger value
  // are taken because the two entries may run in either direction along a line.
  const auto partial = [](const std::vector<double>& p) {
    return std::min(p[0], p[1]) > 0.0 || std::max(p[0], p[1]) < 1.0;
  };
  return partial(pa) && partial(pb);
}

bool Relational_operations::envelope_crosses_envelope_(const Envelope_2D& a, const Envelope_2D& b,
                                                       double t)
{
  // Something that crosses must leave the other operand, so nested extents are out, and so are
  // points.
  if (envelope_inf_contains_envelope_(a, b, t) || envelope_inf_contains_envelope_(b, a, t) ||
      is_point_like(a, t) || is_point_like(b, t))
    return false;
  const bool line_a = is_line_like(a, t), line_b = is_line_like(b, t);
  if (!line_a && !line_b)
    return false;
  if (line_a != line_b) {
    const Envelope_2D part = line_a ? proper_part_of_line(b, a, t) : proper_part_of_line(a, b, t);
    // The line is known to leave the proper envelope, so a stretch longer than t in its shrunk
    // interior completes the crossing. It is the opposite of the condition used for Touches.
    return !part.is_empty() && (part.get_height() > t || part.get_width() > t);
  }
  std::vector<double> pa, pb;
  const int n = meet_lines(a, b, t, pa, pb);
  // The single meeting must lie strictly between the ends of both lines; at an end of either one
  // the pair touches instead.
  return n == 1 && pa[0] > 0.0 && pa[0] < 1.0 && pb[0] > 0.0 && pb[0] < 1.0;
}

// ---- multipoints ----

bool Relational_operations::multi_point_disjoint_point_impl_(const Multi_point& m,
                                                             const Point_2D& p, double t)
{
  // Walks the points until one lies within t, so a miss costs the full count. A multipoint without
  // points is disjoint from everything.
  for (int i = 0, n = m.get_point_count(); i < n; ++i)
    if (within_tolerance(m.get_xy(i), p, t))
      return false;
  return true;
}

bool Relational_operations::multi_point_relate_point_(const Multi_point& m, const Point& p,
                                                      double t, int relation, Progress_tracker*)
{
  const Point_2D xy = p.get_xy();
  Envelope_2D em;
  m.query_envelope(em);
  // A single point has no boundary, so a multipoint within it must lie on it as a whole. That is
  // why Within and Equals share one test, made on the envelope of all the points.
  switch (relation) {
  case enumRelation_Contains:
    return !multi_point_disjoint_point_impl_(m, xy, t);
  case enumRelation_Within:
  case enumRelation_Equals:
    return envelope_equals_envelope_(em, point_envelope(xy), t);
  case enumRelation_Disjoint:
    return multi_point_disjoint_point_impl_(m, xy, t);
  default:
    return false;
  }
}

bool Relational_operations::multi_point_equals_envelope_(const Multi_point& m, const Envelope_2D& e,
                                                         double t)
{
  // Finitely many points cannot fill a line or an area, so only an envelope that has shrunk to a
  // point can be equal.
  if (!is_point_like(e, t))
    return false;
  Envelope_2D em;
  m.query_envelope(em);
  return envelope_equals_envelope_(em, e, t);
}

bool Relational_operations::multi_point_disjoint_envelope_(const Multi_point& m,
                                                           const Envelope_2D& e, double t)
{
  Envelope_2D em;
  m.query_envelope(em);
  // If the whole extent of the points fits in the grown envelope, every point does, and the walk
  // is saved.
  if (envelope_inf_contains_envelope_(e, em, t))
    return false;
  const Envelope_2D g = grown(e, t);
  for (int i = 0, n = m.get_point_count(); i < n; ++i)
    if (g.contains(m.get_xy(i)))
      return false;
  return true;
}

bool Relational_operations::multi_point_contains_envelope_(const Multi_point& m,
                                                           const Envelope_2D& e, double t)
{
  Envelope_2D em;
  m.query_envelope(em);
  // The extent test is a cheap rejection; the second condition is the real limit, as points can
  // hold only a point-like envelope. Its centre then stands for it in the search.
  if (!envelope_inf_contains_envelope_(em, e, t) || !is_point_like(e, t))
    return false;
  return !multi_point_disjoint_point_impl_(m, e.get_center(), t);
}

bool Relational_operations::multi_point_within_envelope_(const Multi_point& m, const Envelope_2D& e,
                                                         double t)
{
  Envelope_2D em;
  m.query_envelope(em);
  // A single point outside is enough to fail, and it would push the extent out of the grown
  // envelope, so this settles most misses without a walk.
  if (!envelope_inf_contains_envelope_(e, em, t))
    return false;
  if (is_point_like(e, t))
    return envelope_equals_envelope_(em, e, t);
  const Envelope_2D g = grown(e, t);
  // Points on the border are allowed, but at least one has to be strictly inside. If all of them
  // lie on the border, the multipoint touches the envelope and is not within it.
  bool inside = false;
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    const Point_2D p = m.get_xy(i);
    if (!g.contains(p))
      return false;
    // The order matters: the grown test above has passed for p, as strictly_inside_shrunk
    // requires.
    inside = inside || strictly_inside_shrunk(p, e, t);
  }
  return inside;
}

bool Relational_operations::multi_point_touches_envelope_(const Multi_point& m,
                                                          const Envelope_2D& e, double t)
{
  if (is_point_like(e, t))
    return false;
  const Envelope_2D g = grown(e, t);
  bool touching = false;
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    const Point_2D p = m.get_xy(i);
    // Points away from the envelope do not prevent a touch; they are simply skipped. One point
    // strictly inside ends the walk with false, whatever the others do.
    if (!g.contains(p))
      continue;
    if (strictly_inside_shrunk(p, e, t))
      return false;
    touching = true;
  }
  return touching;
}

bool Relational_operations::multi_point_crosses_envelope_(const Multi_point& m,
                                                          const Envelope_2D& e, double t)
{
  Envelope_2D em;
  m.query_envelope(em);
  // When every point is in reach of the envelope none can be outside, and a point-like envelope
  // cannot be crossed.
  if (envelope_inf_contains_envelope_(e, em, t) || is_point_like(e, t))
    return false;
  const Envelope_2D g = grown(e, t);
  // Both flags are needed. Points in the border zone set neither of them, so points that are all
  // either on the border or outside do not cross.
  bool inside = false, outside = false;
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    const Point_2D p = m.get_xy(i);
    if (!g.contains(p))
      outside = true;
    else if (strictly_inside_shrunk(p, e, t))
      inside = true;
    if (inside && outside)
      return true;
  }
  return false;
}

bool Relational_operations::multi_point_relate_envelope_(const Multi_point& m, const Envelope& e,
                                                         double t, int relation, Progress_tracker*)
{
  Envelope_2D env;
  e.query_envelope(env);
  // Overlaps falls to the default, because it takes operands of one dimension.
  switch (relation) {
  case enumRelation_Contains:
    return multi_point_contains_envelope_(m, env, t);
  case enumRelation_Within:
    return multi_point_within_envelope_(m, env, t);
  case enumRelation_Equals:
    return multi_point_equals_envelope_(m, env, t);
  case enumRelation_Disjoint:
    return multi_point_disjoint_envelope_(m, env, t);
  case enumRelation_Touches:
    return multi_point_touches_envelope_(m, env, t);
  case enumRelation_Crosses:
    return multi_point_crosses_envelope_(m, env, t);
  default:
    return false;
  }
}

bool Relational_operations::multi_point_contains_multi_point_brute_(const Multi_point& a,
                                                                    const Multi_point& b, double t)
{
  // Compares each point of b with the points of a until one matches, so the cost grows with the
  // product of the two counts. An empty b is contained in any a.
  for (int i = 0, n = b.get_point_count(); i < n; ++i)
    if (multi_point_disjoint_point_impl_(a, b.get_xy(i), t))
      return false;
  return true;
}

bool Relational_operations::multi_point_exactly_equals_multi_point_(const Multi_point& a,
                                                                    const Multi_point& b, double t)
{
  // A quick pass that pairs the points by position in order. True proves equality, but false
  // proves nothing: the same points in another order, or with repeats, fail here. The caller then
  // goes on to the coverage test.
  const int n = a.get_point_count();
  if (n != b.get_point_count())
    return false;
  for (int i = 0; i < n; ++i)
    if (!within_tolerance(a.get_xy(i), b.get_xy(i), t))
      return false;
  return true;
}

namespace {

// The points of one multipoint that can meet the other, sorted by x, so
// that each walked point looks only at the run within the tolerance in x.
class Point_index {
public:
  Point_index(const Multi_point& m, const Envelope_2D& region)
  {
    // Points outside the region are left out for good, since none of them can be within t of the
    // other multipoint. This keeps both the sort and the searches small.
    for (int i = 0, n = m.get_point_count(); i < n; ++i) {
      const Point_2D p = m.get_xy(i);
      if (region.contains(p))
        m_points.push_back({p, i});
    }
    std::sort(m_points.begin(), m_points.end(),
              [](const Entry& a, const Entry& b) { return a.xy.x < b.xy.x; });
  }

  // f(index) for every indexed point within t of p, until f returns false.
  template <class F>
  void for_each_near(const Point_2D& p, double t, F&& f) const
  {
    // The search uses the order that the constructor sorted by, so the two must stay in step. With
    // x values 1, 2, 5 and 9, p.x = 4 and t = 2, it starts at 2 and stops before 9. The run is
    // only a strip in x; the distance test then drops points too far off in y.
    auto it = std::lower_bound(m_points.begin(), m_points.end(), p.x - t,
                               [](const Entry& e, double x) { return e.xy.x < x; });
    for (; it != m_points.end() && it->xy.x <= p.x + t; ++it)
      if (within_tolerance(it->xy, p, t) && !f(it->index))
        return;
  }

private:
  // The index is the point's position in its multipoint. Sorting loses that position, and the
  // coverage test needs it to mark the point as hit.
  struct Entry {
    Point_2D xy;
    int index;
  };
  std::vector<Entry> m_points;
};

} // namespace

bool Relational_operations::multi_point_intersects_multi_point_(const Multi_point& a,
                                                                const Multi_point& b, double t)
{
  // The larger multipoint is indexed and the smaller one walked, which keeps the number of
  // searches low. Meeting is symmetric, so the choice cannot change the answer.
  const bool walk_a = a.get_point_count() <= b.get_point_count();
  const Multi_point& walked = walk_a ? a : b;
  const Multi_point& other = walk_a ? b : a;
  const Envelope_2D region = relate_segments::common_window(a, b, t);
  if (region.is_empty())
    return false;
  const Point_index index(other, region);
  for (int i = 0, n = walked.get_point_count(); i < n; ++i) {
    const Point_2D p = walked.get_xy(i);
    if (!region.contains(p))
      continue;
    bool hit = false;
    // Returning false stops the scan at the first match, as one is enough. The scan itself reports
    // nothing back, so the result travels through the captured flag.
    index.for_each_near(p, t, [&hit](int) {
      hit = true;
      return false;
    });
    if (hit)
      return true;
  }
  return false;
}

bool Relational_operations::multi_point_coverage_multi_point_(const Multi_point& first,
                                                              const Multi_point& second, double t,
                                                              bool contains, bool equals,
                                                              bool overlaps)
{
  // Answers one of three questions, chosen by the flags, of which the callers here set exactly
  // one. The flag contains asks whether every point of first has a match in second, so first is
  // the operand that is to be held.
  const bool walk_first = first.get_point_count() <= second.get_point_count();
  const Multi_point& outer = walk_first ? first : second;
  const Multi_point& inner = walk_first ? second : first;
  // Walking the second: "every point of the first is matched" becomes
  // "every inner point is hit".
  const bool reversed_contains = contains && !walk_first;
  // From here on the flag means "stop at the first unmatched outer point", which would be wrong
  // for the reversed walk. If first has 5 points and second has 2, the 2 are walked and may go
  // unmatched; what counts is that all 5 inner points are hit, which the last line returns.
  if (reversed_contains)
    contains = false;
  const Envelope_2D region = relate_segments::common_window(first, second, t);
  std::vector<char> hit(static_cast<std::size_t>(inner.get_point_count()), 0);
  const Point_index index(inner, region.is_empty() ? Envelope_2D() : region);
  bool all_outer_matched = true;
  for (int i = 0, n = outer.get_point_count(); i < n; ++i) {
    const Point_2D p = outer.get_xy(i);
    bool matched = false;
    if (!region.is_empty() && region.contains(p)) {
      index.for_each_near(p, t, [&](int j) {
        matched = true;
        hit[static_cast<std::size_t>(j)] = 1;
        // When only the outer points matter, one match each is enough. Otherwise the scan must go
        // on, because one outer point may lie near several inner ones and all of them have to be
        // marked.
        return !contains;
      });
    }
    if (!matched) {
      // Both questions need every outer point matched, so the first miss decides.
      if (contains || equals)
        return false;
      all_outer_matched = false;
    }
  }
  const bool all_inner_hit = std::find(hit.begin(), hit.end(), 0) == hit.end();
  if (overlaps) {
    if (all_outer_matched)
      return false;
    return std::find(hit.begin(), hit.end(), 1) != hit.end();
  }
  // Reached only when first was walked and no point missed, as a miss would have returned above.
  // The hit marks are incomplete in this mode and must not be read as coverage.
  if (contains)
    return true;
  // Serves Equals, where the outer points are known to be matched by now, and the reversed form of
  // contains.
  return all_inner_hit;
}

bool Relational_operations::multi_point_relate_multi_point_(const Multi_point& a,
                                                            const Multi_point& b, double t,
                                                            int relation, Progress_tracker*)
{
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  switch (relation) {
  case enumRelation_Contains:
    // The operands go in as (b, a), since the coverage test asks whether its first argument is
    // held by its second. The extent test before it rejects cheaply.
    return envelope_inf_contains_envelope_(ea, eb, t) &&
           multi_point_coverage_multi_point_(b, a, t, true, false, false);
  case enumRelation_Within:
    return envelope_inf_contains_envelope_(eb, ea, t) &&
           multi_point_coverage_multi_point_(a, b, t, true, false, false);
  case enumRelation_Equals:
    if (!envelope_equals_envelope_(ea, eb, t))
      return false;
    // Copies in the same order are settled in one linear pass; only if that fails are the index
    // and the two-way coverage needed.
    return multi_point_exactly_equals_multi_point_(a, b, t) ||
           multi_point_coverage_multi_point_(a, b, t, false, true, false);
  case enumRelation_Disjoint:
    return !multi_point_intersects_multi_point_(a, b, t);
  case enumRelation_Overlaps:
    return multi_point_coverage_multi_point_(a, b, t, false, false, true);
  // Touches and Crosses end here, as point sets have no boundary and two operands of dimension 0
  // do not cross.
  default:
    return false;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
