// The relations in which the first geometry is a polygon. Cheap tests come
// first (envelopes, the rasters of accelerated operands), then one walk over
// the pairs of close boundary segments, which settles a pair at its first
// proper crossing; only what that leaves open goes to the DE-9IM matrix,
// with large operands clipped to the neighbourhood of the other first.
#include "relate/relational_operations.h"

#include "overlay/clipper.h"
#include "topology/polygon_utils.h"
#include "relate/relate_boundary_contacts.h"
#include "relate/relate_segment_access.h"
#include "relate/relational_operations_matrix.h"
#include "relate/relational_operations_pair_wise_intersector.h"

#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using namespace relate_segments;

namespace {

using R = Relational_operations;
// An answer the raster test can give when asked for the extended form: the two inputs meet, though
// neither containment is known. It is enough to deny disjointness and says nothing about the other
// relations.
constexpr int raster_intersects = 0x40000000;

int point_in(const Polygon& p, const Point_2D& xy, double t)
{
  return Polygon_utils::is_point_in_polygon_2D(p, xy, t);
}

// The answer is read from a's side: enumRelation_Contains means a contains b. A value that the
// caller does not test for leaves the question open, and the exact tests follow.
int raster(const Geometry& a, const Geometry& b, double t, bool extended = false)
{
  return R::try_rasterized_contains_or_disjoint_(a, b, t, extended);
}

Envelope_2D envelope_of(const Geometry& g)
{
  Envelope_2D e;
  g.query_envelope(e);
  return e;
}

// The envelope is taken by value, so the caller's own is left unchanged. Growth by t keeps points
// within tolerance of an edge; growth by 1000 * t gives the margin for clipping.
Envelope_2D grown(Envelope_2D e, double t)
{
  e.inflate(t, t);
  return e;
}

// How the boundaries of a and b meet. A crossing settles the pair only when
// it is clean: neither of its segments meets anything else of the other
// input. A hole corner on its shell, or a part's corner on another part,
// puts more boundary at a crossing point, and the line or ring that crosses
// there may stay in the interior or in the exterior throughout.
enum class Contact { none, touching, proper_crossing };

// A clean crossing wins over any other contact. Touching therefore means only that the boundaries
// meet without a clean crossing: the interiors may still meet, and callers must ask the matrix
// before calling the pair touching.
Contact boundary_contact(const Multi_path& a, const Multi_path& b, double t)
{
  Relate_boundary_contacts facts;
  Relate_boundary_contacts::find(a, b, t, facts);
  if (facts.clean_crossing)
    return Contact::proper_crossing;
  return facts.contact ? Contact::touching : Contact::none;
}

// The caller's geometry without a copy, or, when it has more than ten
// points, its part within the region.
std::shared_ptr<Geometry> clipped(const Multi_path& g, const Envelope_2D& region, double t)
{
  // The deleter does nothing, so this pointer does not own g and must not outlive it. The
  // const_cast only fits the pointer type; the callers here just read through the result.
  std::shared_ptr<Geometry> self(const_cast<Multi_path*>(&g), [](Geometry*) {});
  // Clipping a small geometry would gain little: one of 10 points is returned whole, one of 11 is
  // clipped.
  if (g.get_point_count() <= 10)
    return self;
  return Clipper::clip(self, region, t, 0.0);
}

// The shared part of both envelopes after each is grown by 1000 * t. With t = 0.001 the margin is
// 1, so x ranges 0..10 and 8..20 become -1..11 and 7..21, and the region spans 7..11. Envelopes
// that stay apart give an empty region.
Envelope_2D common_region(const Geometry& a, const Geometry& b, double t)
{
  Envelope_2D region = grown(envelope_of(a), 1000 * t);
  if (!region.intersect(grown(envelope_of(b), 1000 * t)))
    region.set_empty();
  return region;
}

// The first geometry must be a polygon, and a second one that is not a polygon is cast to Polyline
// without a check. The pattern lists the cells II, IB, IE, BI, BB, BE, EI, EB, EE.
bool matrix_says(const Geometry& a, const Geometry& b, double t, const char* pattern,
                 Progress_tracker* tracker)
{
  // Clipping can leave nothing of an operand. An empty one answers false here, even for a pattern
  // such as "F********" that empty cells would match.
  if (a.is_empty() || b.is_empty())
    return false;
  if (b.get_geometry_type() == Geometry::enum_polygon)
    return Relational_operations_matrix::polygon_relate_polygon_(
        static_cast<const Polygon&>(a), static_cast<const Polygon&>(b), t, pattern, tracker);
  return Relational_operations_matrix::polygon_relate_polyline_(
      static_cast<const Polygon&>(a), static_cast<const Polyline&>(b), t, pattern, tracker);
}

Polygon polygon_of(const Envelope_2D& e)
{
  Polygon p;
  p.add_envelope(e, false);
  return p;
}

// Stands in for an envelope with exactly one side within the tolerance; the callers sort out
// points and true areas first. A box of x 0..10 and y 5..5 becomes the line from (0, 5) to (10,
// 5).
Polyline diagonal_of(const Envelope_2D& e)
{
  Polyline l;
  l.start_path(e.xmin, e.ymin);
  l.line_to(e.xmax, e.ymax);
  return l;
}

// A width equal to the tolerance already counts as degenerate.
bool degenerate_x(const Envelope_2D& e, double t)
{
  return e.get_width() <= t;
}
bool degenerate_y(const Envelope_2D& e, double t)
{
  return e.get_height() <= t;
}

// The segment walks in this group of relations take linear segments, so the relate functions send
// operands with curves to relate_by_matrix_ before anything else.
bool has_curves(const Multi_path& m)
{
  return m.has_non_linear_segments();
}

// Both flags can be set, by different paths. Both stay false when no path has a segment, so
// callers have to test the flag they need and not infer it from the other.
struct Path_sides {
  bool inside = false;
  bool outside = false;
};

// Where the paths of a line whose boundary meets nothing of the area's lie:
// each wholly inside or wholly outside, so one point of each decides.
Path_sides path_sides(const Polygon& a, const Polyline& l)
{
  Path_sides sides;
  for (int path = 0, n = l.get_path_count(); path < n; ++path) {
    // A path without segments has no midpoint to test and says nothing about either side.
    if (l.get_segment_count(path) == 0)
      continue;
    Point_2D mid;
    // The midpoint of the first segment stands for the whole path. This holds only if the
    // boundaries do not meet, so callers must first have got Contact::none.
    segment_at(storage_of(l), path, l.get_path_start(path)).query_coord_2D(0.5, mid);
    // Tolerance 0 asks for the exact side, as the path is already known to keep clear of the
    // boundary. Any answer other than inside counts as outside, which includes a path lying in a
    // hole.
    if (point_in(a, mid, 0.0) == Polygon_utils::pi_p_inside)
      sides.inside = true;
    else
      sides.outside = true;
  }
  return sides;
}

} // namespace

// ---- against a point ----

bool Relational_operations::polygon_contains_point_impl_(const Polygon& a, const Point_2D& p,
                                                         double t)
{
  // A point on the boundary is not contained, because only the inside answer counts.
  return point_in(a, p, t) == Polygon_utils::pi_p_inside;
}

bool Relational_operations::polygon_touches_point_impl_(const Polygon& a, const Point_2D& p,
                                                        double t)
{
  return point_in(a, p, t) == Polygon_utils::pi_p_boundary;
}

bool Relational_operations::polygon_contains_point_(const Polygon& a, const Point& p, double t,
                                                    Progress_tracker*)
{
  return polygon_contains_point_impl_(a, p.get_xy(), t);
}

bool Relational_operations::polygon_disjoint_point_(const Polygon& a, const Point& p, double t,
                                                    Progress_tracker*)
{
  return point_in(a, p.get_xy(), t) == Polygon_utils::pi_p_outside;
}

bool Relational_operations::polygon_touches_point_(const Polygon& a, const Point& p, double t,
                                                   Progress_tracker*)
{
  return polygon_touches_point_impl_(a, p.get_xy(), t);
}

// Within, equals, crosses and overlaps end in the default: a polygon has area and a single point
// has none, so none of them can hold.
bool Relational_operations::polygon_relate_point_(const Polygon& a, const Point& p, double t,
                                                  int relation, Progress_tracker* tracker)
{
  switch (relation) {
  case enumRelation_Contains:
    return polygon_contains_point_(a, p, t, tracker);
  case enumRelation_Disjoint:
    return polygon_disjoint_point_(a, p, t, tracker);
  case enumRelation_Touches:
    return polygon_touches_point_(a, p, t, tracker);
  default:
    return false;
  }
}

// ---- against an envelope ----

bool Relational_operations::polygon_disjoint_envelope_(const Polygon& a, const Envelope& e,
                                                       double t, Progress_tracker* tracker)
{
  // Containment in either direction means the two share points, so both answers deny disjointness
  // at once.
  const int r = raster(a, e, t);
  if (r == enumRelation_Disjoint)
    return true;
  if (r == enumRelation_Contains || r == enumRelation_Within)
    return false;
  const Envelope_2D ea = envelope_of(a), ee = envelope_of(e);
  // A polygon wholly within the envelope meets it, and no corner or edge test is needed.
  if (envelope_inf_contains_envelope_(ee, ea, t))
    return false;
  const Point_2D corners[4] = {
      {ee.xmin, ee.ymin}, {ee.xmax, ee.ymin}, {ee.xmax, ee.ymax}, {ee.xmin, ee.ymax}};
  // A corner inside the polygon or on its boundary is a shared point. This also catches an
  // envelope lying wholly in the polygon's interior, where no edges meet.
  for (const Point_2D& c : corners)
    if (point_in(a, c, t) != Polygon_utils::pi_p_outside)
      return false;
  // The reverse test: a polygon vertex in the envelope, grown by the tolerance, is a shared point
  // too.
  const Envelope_2D g = grown(ee, t);
  for (int i = 0, n = a.get_point_count(); i < n; ++i)
    if (g.contains(a.get_xy(i)))
      return false;
  // What remains is edges that pass through each other with no vertex of either inside the other.
  // A strip of x 4..6, y 0..10 and an envelope of x 0..10, y 4..6 form such a cross: all corner
  // and vertex tests miss, and only this edge test finds the contact.
  return !linear_path_intersects_envelope_(a, ee, t, tracker);
}

bool Relational_operations::polygon_within_envelope_(const Polygon& a, const Envelope& e, double t,
                                                     Progress_tracker*)
{
  // An envelope is convex and axis-aligned, so it holds the polygon exactly when it holds the
  // polygon's own envelope. No segment has to be looked at.
  return envelope_inf_contains_envelope_(envelope_of(e), envelope_of(a), t);
}

bool Relational_operations::polygon_equals_envelope_(const Polygon& a, const Envelope& e, double t,
                                                     Progress_tracker*)
{
  const Envelope_2D ee = envelope_of(e);
  // Equal envelopes are necessary but not enough, since an L-shaped polygon has the same envelope
  // as its full box. The boundary comparison below tells them apart, with ring direction ignored.
  if (!envelope_equals_envelope_(envelope_of(a), ee, t))
    return false;
  return linear_path_equals_linear_path_(a, polygon_of(ee), t, false);
}

bool Relational_operations::polygon_contains_envelope_(const Polygon& a, const Envelope& e,
                                                       double t, Progress_tracker*)
{
  const Envelope_2D ee = envelope_of(e);
  // Cheapest refusal first: a polygon cannot contain what reaches beyond its own envelope.
  if (!envelope_inf_contains_envelope_(envelope_of(a), ee, t))
    return false;
  const int r = raster(a, e, t);
  if (r == enumRelation_Disjoint || r == enumRelation_Within)
    return false;
  if (r == enumRelation_Contains)
    return true;
  // The envelope is treated by its real dimension. With t = 0.001, a box of 0 by 0 is tested as a
  // point, 5 by 0 as a line and 5 by 3 as an area.
  const bool dx = degenerate_x(ee, t), dy = degenerate_y(ee, t);
  if (dx && dy)
    return polygon_contains_point_impl_(a, ee.get_center(), t);
  if (!dx && !dy)
    return polygon_contains_polygon_impl_(a, polygon_of(ee), t, nullptr);
  return polygon_contains_polyline_impl_(a, diagonal_of(ee), t, nullptr);
}

bool Relational_operations::polygon_touches_envelope_(const Polygon& a, const Envelope& e, double t,
                                                      Progress_tracker*)
{
  const int r = raster(a, e, t);
  // Apart means no contact, and containment either way means the interiors meet. Neither is a
  // touch.
  if (r == enumRelation_Disjoint || r == enumRelation_Contains || r == enumRelation_Within)
    return false;
  const Envelope_2D ee = envelope_of(e);
  // An envelope that covers the polygon shares its interior, so this is not a touch either.
  if (envelope_inf_contains_envelope_(ee, envelope_of(a), t))
    return false;
  const bool dx = degenerate_x(ee, t), dy = degenerate_y(ee, t);
  if (dx && dy)
    return polygon_touches_point_impl_(a, ee.get_center(), t);
  if (!dx && !dy)
    return polygon_touches_polygon_impl_(a, polygon_of(ee), t, nullptr);
  return polygon_touches_polyline_impl_(a, diagonal_of(ee), t, nullptr);
}

bool Relational_operations::polygon_crosses_envelope_(const Polygon& a, const Envelope& e, double t,
                                                      Progress_tracker*)
{
  const Envelope_2D ee = envelope_of(e);
  if (envelope_inf_contains_envelope_(ee, envelope_of(a), t))
    return false;
  // Equal flags mean the envelope is a point or a true area, and neither can cross a polygon. Only
  // an envelope that is thin in one direction goes on, as a line.
  if (degenerate_x(ee, t) == degenerate_y(ee, t))
    return false;
  return polygon_crosses_polyline_impl_(a, diagonal_of(ee), t, nullptr);
}

bool Relational_operations::polygon_overlaps_envelope_(const Polygon& a, const Envelope& e,
                                                       double t, Progress_tracker*)
{
  const int r = raster(a, e, t);
  if (r == enumRelation_Disjoint || r == enumRelation_Contains || r == enumRelation_Within)
    return false;
  const Envelope_2D ee = envelope_of(e);
  // Overlap needs two areas that each have a part outside the other. An envelope that covers the
  // polygon leaves it no such part, and one with a thin side has no area.
  if (envelope_inf_contains_envelope_(ee, envelope_of(a), t) || degenerate_x(ee, t) ||
      degenerate_y(ee, t))
    return false;
  return polygon_overlaps_polygon_impl_(a, polygon_of(ee), t, nullptr);
}

bool Relational_operations::polygon_relate_envelope_(const Polygon& a, const Envelope& e, double t,
                                                     int relation, Progress_tracker* tracker)
{
  if (has_curves(a))
    return relate_by_matrix_(a, e, t, relation, tracker);
  // Disjointness is settled first and answers every relation at once: true for disjoint, false for
  // the rest. Past this point the pair is known to meet, so a request for disjoint correctly falls
  // to the default.
  if (polygon_disjoint_envelope_(a, e, t, tracker))
    return relation == enumRelation_Disjoint;
  switch (relation) {
  case enumRelation_Contains:
    return polygon_contains_envelope_(a, e, t, tracker);
  case enumRelation_Within:
    return polygon_within_envelope_(a, e, t, tracker);
  case enumRelation_Equals:
    return polygon_equals_envelope_(a, e, t, tracker);
  case enumRelation_Touches:
    return polygon_touches_envelope_(a, e, t, tracker);
  case enumRelation_Crosses:
    return polygon_crosses_envelope_(a, e, t, tracker);
  case enumRelation_Overlaps:
    return polygon_overlaps_envelope_(a, e, t, tracker);
  default:
    return false;
  }
}

// ---- against a multipoint ----

bool Relational_operations::polygon_disjoint_multi_point_(const Polygon& a, const Multi_point& m,
                                                          double t, bool boundary,
                                                          Progress_tracker*)
{
  // Only the two clear raster answers are used; a mix of inside and outside points leaves the
  // question to the loop.
  const int r = raster(a, m, t);
  if (r == enumRelation_Disjoint)
    return true;
  if (r == enumRelation_Contains)
    return false;
  // Growing by the tolerance keeps points just outside the envelope in the test, since they can
  // still count as on the boundary.
  const Envelope_2D g = grown(envelope_of(a), t);
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    const Point_2D p = m.get_xy(i);
    if (!g.contains(p))
      continue;
    const int in = point_in(a, p, t);
    // With boundary false, points on the boundary are let through, and the function then tells
    // only whether no point is in the interior.
    if (in == Polygon_utils::pi_p_inside || (boundary && in == Polygon_utils::pi_p_boundary))
      return false;
  }
  return true;
}

bool Relational_operations::polygon_touches_multi_point_(const Polygon& a, const Multi_point& m,
                                                         double t, Progress_tracker*)
{
  const int r = raster(a, m, t);
  if (r == enumRelation_Disjoint || r == enumRelation_Contains)
    return false;
  const Envelope_2D g = grown(envelope_of(a), t);
  bool contact = false;
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    const Point_2D p = m.get_xy(i);
    if (!g.contains(p))
      continue;
    const int in = point_in(a, p, t);
    // One interior point refutes a touch even after a boundary point was found, so the loop cannot
    // stop at the first contact.
    if (in == Polygon_utils::pi_p_inside)
      return false;
    contact = contact || in == Polygon_utils::pi_p_boundary;
  }
  return contact;
}

bool Relational_operations::polygon_crosses_multi_point_(const Polygon& a, const Multi_point& m,
                                                         double t, Progress_tracker*)
{
  const int r = raster(a, m, t);
  if (r == enumRelation_Disjoint || r == enumRelation_Contains)
    return false;
  const Envelope_2D g = grown(envelope_of(a), t);
  bool interior = false, exterior = false;
  // The loop ends as soon as one point inside and one outside are known.
  for (int i = 0, n = m.get_point_count(); i < n && !(interior && exterior); ++i) {
    const Point_2D p = m.get_xy(i);
    // Points beyond the grown envelope count as exterior here and are not skipped, because an
    // exterior point is half of the proof. Boundary points count for neither side: one inside and
    // one on the boundary give false.
    const int in = g.contains(p) ? point_in(a, p, t) : Polygon_utils::pi_p_outside;
    interior = interior || in == Polygon_utils::pi_p_inside;
    exterior = exterior || in == Polygon_utils::pi_p_outside;
  }
  return interior && exterior;
}

bool Relational_operations::polygon_contains_multi_point_(const Polygon& a, const Multi_point& m,
                                                          double t, Progress_tracker*)
{
  const Envelope_2D ea = envelope_of(a);
  if (!envelope_inf_contains_envelope_(ea, envelope_of(m), t))
    return false;
  const int r = raster(a, m, t);
  if (r == enumRelation_Disjoint)
    return false;
  if (r == enumRelation_Contains)
    return true;
  // No point may be outside, and at least one must be inside. Points that all lie on the boundary
  // are not contained, since the interiors then do not meet.
  bool interior = false;
  for (int i = 0, n = m.get_point_count(); i < n; ++i) {
    const Point_2D p = m.get_xy(i);
    if (!ea.contains(p))
      return false;
    const int in = point_in(a, p, t);
    if (in == Polygon_utils::pi_p_outside)
      return false;
    interior = interior || in == Polygon_utils::pi_p_inside;
  }
  return interior;
}

bool Relational_operations::polygon_relate_multi_point_(const Polygon& a, const Multi_point& m,
                                                        double t, int relation,
                                                        Progress_tracker* tracker)
{
  // Relations that need equal dimensions, or the polygon lying within points, end in the default
  // as false.
  switch (relation) {
  case enumRelation_Contains:
    return polygon_contains_multi_point_(a, m, t, tracker);
  case enumRelation_Disjoint:
    return polygon_disjoint_multi_point_(a, m, t, true, tracker);
  case enumRelation_Touches:
    return polygon_touches_multi_point_(a, m, t, tracker);
  case enumRelation_Crosses:
    return polygon_crosses_multi_point_(a, m, t, tracker);
  default:
    return false;
  }
}

// ---- against a polyline ----

bool Relational_operations::polygon_contains_polyline_impl_(const Polygon& a, const Polyline& l,
                                                            double t, Progress_tracker* tracker)
{
  const Contact contact = boundary_contact(a, l, t);
  // A clean crossing takes the line into the exterior, which refutes containment without the
  // matrix.
  if (contact == Contact::proper_crossing)
    return false;
  if (contact == Contact::none) {
    // Each path must be inside, not only the first.
    const Path_sides sides = path_sides(a, l);
    return sides.inside && !sides.outside;
  }
  // Only the polygon is clipped. The line stays whole because any piece of it outside would refute
  // containment, and the margin keeps the new clip edges away from it.
  const std::shared_ptr<Geometry> part = clipped(a, grown(envelope_of(l), 1000 * t), t);
  // The pattern asks for II met and EI empty: some of the line is in the interior and none of it
  // in the exterior. A line running only along the boundary fails on II.
  return matrix_says(*part, l, t, "T*****F**", tracker);
}

bool Relational_operations::polygon_touches_polyline_impl_(const Polygon& a, const Polyline& l,
                                                           double t, Progress_tracker* tracker)
{
  // Without contact the line is apart or in the interior, and with a clean crossing the interiors
  // meet. Either way it is no touch.
  if (boundary_contact(a, l, t) != Contact::touching)
    return false;
  const Envelope_2D region = common_region(a, l, t);
  const std::shared_ptr<Geometry> pa = clipped(a, region, t), pl = clipped(l, region, t);
  // Contact is already known, so only II is left to check: the boundaries meet, and the interiors
  // must not.
  return matrix_says(*pa, *pl, t, "F********", tracker);
}

bool Relational_operations::polygon_crosses_polyline_impl_(const Polygon& a, const Polyline& l,
                                                           double t, Progress_tracker* tracker)
{
  const Contact contact = boundary_contact(a, l, t);
  if (contact == Contact::proper_crossing)
    return true;
  if (contact == Contact::none) {
    // One path inside and another outside (or in a hole) cross without
    // meeting the boundary.
    const Path_sides sides = path_sides(a, l);
    return sides.inside && sides.outside;
  }
  // When the line's envelope reaches beyond the polygon's, part of the line is surely outside.
  // Only II is then open, which depends on the common region alone, so both operands can be
  // clipped.
  if (interior_env_exterior_env_(envelope_of(l), envelope_of(a), t)) {
    const Envelope_2D region = common_region(a, l, t);
    const std::shared_ptr<Geometry> pa = clipped(a, region, t), pl = clipped(l, region, t);
    return matrix_says(*pa, *pl, t, "T********", tracker);
  }
  // Here nothing proves yet that the line leaves the polygon, for it may enter only a hole or a
  // notch. The pattern asks for EI as well, on unclipped operands.
  return matrix_says(a, l, t, "T*****T**", tracker);
}

bool Relational_operations::polygon_contains_polyline_(const Polygon& a, const Polyline& l,
                                                       double t, Progress_tracker* tracker)
{
  if (!envelope_inf_contains_envelope_(envelope_of(a), envelope_of(l), t))
    return false;
  const int r = raster(a, l, t);
  if (r == enumRelation_Disjoint)
    return false;
  // Past the envelope test, a raster answer of containment is final; an undecided one goes on to
  // the boundary walk.
  if (r == enumRelation_Contains)
    return true;
  return polygon_contains_polyline_impl_(a, l, t, tracker);
}

bool Relational_operations::polygon_disjoint_polyline_(const Polygon& a, const Polyline& l,
                                                       double t, Progress_tracker* tracker)
{
  // The extended form is requested because for disjointness it is enough to know that the two
  // meet, without knowing how.
  const int r = raster(a, l, t, true);
  if (r == enumRelation_Disjoint)
    return true;
  if (r == enumRelation_Contains || r == raster_intersects)
    return false;
  return polygon_disjoint_multi_path_(a, l, t, tracker);
}

bool Relational_operations::polygon_touches_polyline_(const Polygon& a, const Polyline& l, double t,
                                                      Progress_tracker* tracker)
{
  const int r = raster(a, l, t);
  // A line apart from the polygon or contained in it cannot touch it, so both clear answers end
  // the test.
  if (r == enumRelation_Disjoint || r == enumRelation_Contains)
    return false;
  return polygon_touches_polyline_impl_(a, l, t, tracker);
}

bool Relational_operations::polygon_crosses_polyline_(const Polygon& a, const Polyline& l, double t,
                                                      Progress_tracker*)
{
  const int r = raster(a, l, t);
  // Crossing needs the line both inside and outside, and each of these answers rules out one of
  // the two.
  if (r == enumRelation_Disjoint || r == enumRelation_Contains)
    return false;
  return polygon_crosses_polyline_impl_(a, l, t, nullptr);
}

bool Relational_operations::polygon_relate_polyline_(const Polygon& a, const Polyline& l, double t,
                                                     int relation, Progress_tracker* tracker)
{
  if (has_curves(a) || has_curves(l))
    return relate_by_matrix_(a, l, t, relation, tracker);
  // Within, equals and overlaps fall to the default: an area cannot lie within a line or equal it,
  // and overlap is kept for operands of equal dimension.
  switch (relation) {
  case enumRelation_Contains:
    return polygon_contains_polyline_(a, l, t, tracker);
  case enumRelation_Disjoint:
    return polygon_disjoint_polyline_(a, l, t, tracker);
  case enumRelation_Touches:
    return polygon_touches_polyline_(a, l, t, tracker);
  case enumRelation_Crosses:
    return polygon_crosses_polyline_(a, l, t, tracker);
  default:
    return false;
  }
}

// ---- against a multipath (disjointness of lines and areas) ----

bool Relational_operations::polygon_disjoint_multi_path_(const Polygon& a, const Multi_path& m,
                                                         double t, Progress_tracker*)
{
  const Multi_path_impl& sa = storage_of(a);
  const Multi_path_impl& sm = storage_of(m);
  // Pairs are of whole paths, a's as red and m's as blue. If not even two path envelopes come
  // close, nothing can meet, and no segment is examined.
  Pair_wise_intersector pairs(&sa, &sm, t, true);
  if (!pairs.next())
    return true;
  if (linear_path_intersects_linear_path_(a, m, t))
    return false;
  // The boundaries do not meet, so every path lies wholly inside or wholly
  // outside the other operand: one vertex of each decides.
  const bool area = m.get_geometry_type() == Geometry::enum_polygon;
  // The first pair was already fetched by the test above, so the body must run before next is
  // called again, or that pair would be lost.
  do {
    const int red = pairs.get_red_element(), blue = pairs.get_blue_element();
    const Point_2D pm = m.get_xy(m.get_path_start(blue));
    // The envelope test avoids needless point tests. The point is then checked against the whole
    // polygon and not just the red path, so a path of m lying in a hole of a is still outside.
    if (grown(pairs.get_red_envelope(), t).contains(pm) &&
        point_in(a, pm, 0.0) != Polygon_utils::pi_p_outside)
      return false;
    // Two areas need the reverse test too. If a spans 2..4 and m spans 0..10 in both directions,
    // m's start (0, 0) is outside a, and only a's start (2, 2), found inside m, shows that they
    // meet.
    if (area) {
      const Point_2D pa = a.get_xy(a.get_path_start(red));
      if (grown(pairs.get_blue_envelope(), t).contains(pa) &&
          point_in(static_cast<const Polygon&>(m), pa, 0.0) != Polygon_utils::pi_p_outside)
        return false;
    }
  } while (pairs.next());
  return true;
}

// ---- against a polygon ----

bool Relational_operations::polygon_contains_polygon_impl_(const Polygon& a, const Polygon& b,
                                                           double t, Progress_tracker* tracker)
{
  // Boundaries that do not meet settle nothing here: b may be inside a, apart from it, in one of
  // its holes, or around one. All of these go to the matrix.
  if (boundary_contact(a, b, t) == Contact::proper_crossing)
    return false;
  const std::shared_ptr<Geometry> part = clipped(a, grown(envelope_of(b), 1000 * t), t);
  // II must be met and EI empty, so that no interior of b lies outside a. As b is passed whole, a
  // part of it beyond the clipped area would still be seen.
  return matrix_says(*part, b, t, "T*****F**", tracker);
}

bool Relational_operations::polygon_touches_polygon_impl_(const Polygon& a, const Polygon& b,
                                                          double t, Progress_tracker* tracker)
{
  // Shared stretches take no shortcut: squares side by side share an edge
  // that their boundaries run opposite ways, and still only touch.
  if (boundary_contact(a, b, t) != Contact::touching)
    return false;
  // Interiors can share points only where both envelopes lie, so both polygons may be cut to the
  // common region before II is checked.
  const Envelope_2D region = common_region(a, b, t);
  const std::shared_ptr<Geometry> pa = clipped(a, region, t), pb = clipped(b, region, t);
  return matrix_says(*pa, *pb, t, "F********", tracker);
}

bool Relational_operations::polygon_overlaps_polygon_impl_(const Polygon& a, const Polygon& b,
                                                           double t, Progress_tracker* tracker)
{
  // Each flag tells that one polygon's envelope reaches beyond the other's, which already proves
  // that some of its interior lies outside the other.
  const Envelope_2D ea = envelope_of(a), eb = envelope_of(b);
  const bool a_out = interior_env_exterior_env_(ea, eb, t);
  const bool b_out = interior_env_exterior_env_(eb, ea, t);
  if (boundary_contact(a, b, t) == Contact::proper_crossing)
    return true;
  // Cells proved by the envelopes are left out. With neither flag the pattern is "T*T***T**" (II,
  // IE and EI met); a_out drops IE, b_out drops EI, and with both it is "T********".
  const std::string pattern =
      std::string("T*") + (a_out ? "****" : "T***") + (b_out ? "***" : "T**");
  const Envelope_2D region = common_region(a, b, t);
  // Clipping shrinks a polygon and so enlarges its exterior, which could fill EI or IE wrongly.
  // Hence a is clipped only when b_out has dropped EI, and b only when a_out has dropped IE.
  const std::shared_ptr<Geometry> pa = b_out ? clipped(a, region, t) : nullptr;
  const std::shared_ptr<Geometry> pb = a_out ? clipped(b, region, t) : nullptr;
  // The references may point into the clipped copies, so pa and pb must live until the matrix has
  // answered.
  const Geometry& first = pa ? *pa : static_cast<const Geometry&>(a);
  const Geometry& second = pb ? *pb : static_cast<const Geometry&>(b);
  return matrix_says(first, second, t, pattern.c_str(), tracker);
}

bool Relational_operations::polygon_disjoint_polygon_(const Polygon& a, const Polygon& b, double t,
                                                      Progress_tracker* tracker)
{
  const int r = raster(a, b, t, true);
  if (r == enumRelation_Disjoint)
    return true;
  // Any answer other than zero that is not disjoint, be it containment either way or the extended
  // one, means the polygons meet.
  if (r != 0)
    return false;
  return polygon_disjoint_multi_path_(a, b, t, tracker);
}

bool Relational_operations::polygon_contains_polygon_(const Polygon& a, const Polygon& b, double t,
                                                      Progress_tracker* tracker)
{
  if (!envelope_inf_contains_envelope_(envelope_of(a), envelope_of(b), t))
    return false;
  const int r = raster(a, b, t);
  // For containment, b found around a is as much a refusal as b found apart from it.
  if (r == enumRelation_Disjoint || r == enumRelation_Within)
    return false;
  if (r == enumRelation_Contains)
    return true;
  return polygon_contains_polygon_impl_(a, b, t, tracker);
}

bool Relational_operations::polygon_equals_polygon_(const Polygon& a, const Polygon& b, double t,
                                                    Progress_tracker* tracker)
{
  if (!envelope_equals_envelope_(envelope_of(a), envelope_of(b), t))
    return false;
  const int r = raster(a, b, t);
  // Each of these raster answers is taken to exclude equality, so only an undecided one reaches
  // the dearer comparisons.
  if (r == enumRelation_Disjoint || r == enumRelation_Contains || r == enumRelation_Within)
    return false;
  if (multi_path_exactly_equals_multi_path_(a, b, t, tracker))
    return true;
  // Equal polygons can differ in length only by what the tolerance allows at their vertices. With
  // t = 0.001 and at most 5 points the bound is 4 * 0.001 * 5 = 0.02; a larger difference refutes
  // equality before the two sweeps.
  const int most_points = std::max(a.get_point_count(), b.get_point_count());
  if (std::fabs(a.calculate_length_2D() - b.calculate_length_2D()) > 4 * t * most_points)
    return false;
  // Under the even-odd rule the boundary alone fixes the area, whichever
  // way each ring runs; a winding polygon needs the matrix.
  if (a.get_fill_rule() != enum_fill_rule_odd_even || b.get_fill_rule() != enum_fill_rule_odd_even)
    return relate_by_matrix_(a, b, t, enumRelation_Equals, tracker);
  // Checks coverage both ways, each boundary lying on the other. One way alone would also accept a
  // boundary that is just a part of the other.
  return linear_path_equals_linear_path_(a, b, t, false);
}

bool Relational_operations::polygon_touches_polygon_(const Polygon& a, const Polygon& b, double t,
                                                     Progress_tracker*)
{
  const int r = raster(a, b, t);
  // Touching needs contact without shared interior, and each of the three answers excludes one or
  // the other.
  if (r == enumRelation_Disjoint || r == enumRelation_Contains || r == enumRelation_Within)
    return false;
  return polygon_touches_polygon_impl_(a, b, t, nullptr);
}

bool Relational_operations::polygon_overlaps_polygon_(const Polygon& a, const Polygon& b, double t,
                                                      Progress_tracker* tracker)
{
  const int r = raster(a, b, t);
  // Overlap needs shared interior and a part of each polygon outside the other, so apart or
  // contained pairs are refused.
  if (r == enumRelation_Disjoint || r == enumRelation_Contains || r == enumRelation_Within)
    return false;
  return polygon_overlaps_polygon_impl_(a, b, t, tracker);
}

bool Relational_operations::polygon_relate_polygon_(const Polygon& a, const Polygon& b, double t,
                                                    int relation, Progress_tracker* tracker)
{
  if (has_curves(a) || has_curves(b))
    return relate_by_matrix_(a, b, t, relation, tracker);
  switch (relation) {
  case enumRelation_Contains:
    return polygon_contains_polygon_(a, b, t, tracker);
  case enumRelation_Within:
    // Within is containment with the operands exchanged, so a change to polygon_contains_polygon_
    // affects both relations.
    return polygon_contains_polygon_(b, a, t, tracker);
  case enumRelation_Equals:
    return polygon_equals_polygon_(a, b, t, tracker);
  case enumRelation_Disjoint:
    return polygon_disjoint_polygon_(a, b, t, tracker);
  case enumRelation_Touches:
    return polygon_touches_polygon_(a, b, t, tracker);
  case enumRelation_Overlaps:
    return polygon_overlaps_polygon_(a, b, t, tracker);
  // Crossing is not defined for two areas and ends here as false.
  default:
    return false;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
