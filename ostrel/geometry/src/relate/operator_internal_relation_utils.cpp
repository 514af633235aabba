// The quick relation tests. Each starts with its cheapest decisive step and
// stops at the first definite answer.
#include "relate/operator_internal_relation_utils.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "model/geometry_accelerators.h"
#include "model/multi_vertex_geometry_impl.h"
#include "topology/polygon_utils.h"
#include "model/rasterized_geometry_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using U = OperatorInternalRelationUtils;

bool within_tolerance(const Point_2D& a, const Point_2D& b, double t)
{
  const double dy = a.y - b.y;
  return t * t >= dy * dy + (a.x - b.x) * (a.x - b.x);
}

bool asks(int relation, int bits)
{
  return (relation & bits) != 0;
}

// The raster of a multi-vertex geometry, held for the length of a test.
std::shared_ptr<Geometry_accelerators> accelerators_of(const Geometry& g)
{
  if (!Geometry::is_multi_vertex(g.get_geometry_type()))
    return nullptr;
  auto accelerators =
      static_cast<const Multi_vertex_geometry_impl*>(g.get_impl_())->get_accelerators_();
  return accelerators && accelerators->get_rasterized_geometry() ? accelerators : nullptr;
}

int from_hit(Rasterized_geometry_2D::Hit_type hit)
{
  return hit == Rasterized_geometry_2D::outside ? 4 : hit == Rasterized_geometry_2D::inside ? 1 : 0;
}

} // namespace

int OperatorInternalRelationUtils::ReverseResult(int code)
{
  const int swapped = ((code & 1) << 1) | ((code & 2) >> 1);
  return (code & ~3) | swapped;
}

int OperatorInternalRelationUtils::QuickTest2D_Accelerated_DisjointOrContains(const Geometry& a,
                                                                              const Geometry& b,
                                                                              double)
{
  const auto ask = [](const Geometry& with_raster, const Geometry& other) {
    std::shared_ptr<Geometry_accelerators> acc = accelerators_of(with_raster);
    if (!acc)
      return -1;
    const Rasterized_geometry_2D& raster = *acc->get_rasterized_geometry();
    if (other.get_geometry_type() == Geometry::enum_point) {
      const Point_2D p = static_cast<const Point&>(other).get_xy();
      return from_hit(raster.query_point_in_geometry(p.x, p.y));
    }
    Envelope_2D e;
    other.query_envelope(e);
    return from_hit(raster.query_envelope_in_geometry(e));
  };
  const int r = ask(a, b);
  if (r == 1 || r == 4)
    return r;
  const int r2 = ask(b, a);
  if (r2 == 1)
    return 2;
  return r2 == 4 ? 4 : 0;
}

int OperatorInternalRelationUtils::QuickTest2DPointPoint(const Point_2D& a, const Point_2D& b,
                                                         double t)
{
  return within_tolerance(a, b, t) ? 3 : 4;
}

int OperatorInternalRelationUtils::QuickTest2DEnvelopePoint(const Envelope_2D& e, const Point_2D& p,
                                                            double t)
{
  Envelope_2D shrunk = e, grown = e;
  shrunk.inflate(-t, -t);
  grown.inflate(t, t);
  return QuickTest2DEnvelopePoint(grown, shrunk, p);
}

int OperatorInternalRelationUtils::QuickTest2DEnvelopePoint(const Envelope_2D& grown,
                                                            const Envelope_2D& shrunk,
                                                            const Point_2D& p)
{
  if (!shrunk.is_empty() && shrunk.contains(p))
    return 1;
  return grown.contains(p) ? 8 : 4;
}

int OperatorInternalRelationUtils::QuickTest2DEnvelopeEnvelope(const Envelope_2D& a,
                                                               const Envelope_2D& b, double t)
{
  const bool c = a.contains(b);
  if (b.contains(a))
    return c ? 3 : 2;
  if (c)
    return 1;
  Envelope_2D sa = a, sb = b;
  sa.inflate(-t, -t);
  sb.inflate(-t, -t);
  Envelope_2D ga = a, gb = b;
  ga.inflate(t, t);
  gb.inflate(t, t);
  if (sa.is_intersecting(sb)) {
    const int r = (ga.contains(b) ? 1 : 0) | (gb.contains(a) ? 2 : 0);
    return r == 0 ? 32 : r;
  }
  return ga.is_intersecting(gb) ? 8 : 4;
}

int OperatorInternalRelationUtils::QuickTest2DPolygonPoint(const Polygon& a, const Point_2D& p,
                                                           double t)
{
  switch (Polygon_utils::is_point_in_polygon_2D(a, p, t)) {
  case Polygon_utils::pi_p_outside:
    return 4;
  case Polygon_utils::pi_p_inside:
    return 1;
  case Polygon_utils::pi_p_boundary:
    return 8;
  }
  throw_internal_error_exception("");
}

int OperatorInternalRelationUtils::QuickTest2DMultiPointPoint(const Multi_point& a,
                                                              const Point_2D& p, double t)
{
  for (int i = 0, n = a.get_point_count(); i < n; ++i)
    if (within_tolerance(a.get_xy(i), p, t))
      return n == 1 ? 3 : 1;
  return 4;
}

int OperatorInternalRelationUtils::QuickTest2DPolylinePoint(const Polyline& a, const Point_2D& p,
                                                            double t, int relation)
{
  if ((relation & 1073741837) == 0)
    return 64;
  const int r = QuickTest2DMVPointRasterOnly(a, p, t);
  if (r > 0)
    return r;
  const bool meets = asks(relation, 4 | enumRelation_Intersects);
  Multi_path::Segment_iterator it = a.query_segment_iterator();
  for (int path = 0; it.next_path(); ++path) {
    const int start = a.get_path_start(path), end = a.get_path_end(path);
    if (!a.is_closed_path(path) && end > start) {
      if (within_tolerance(a.get_xy(start), p, t) ||
          (end - start > 1 && within_tolerance(a.get_xy(end - 1), p, t)))
        return 8;
    }
    if (relation == 8)
      continue;
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      const Point_2D closest = s->get_coord_2D(s->get_closest_coordinate(p, false));
      if (within_tolerance(closest, p, t))
        return meets ? static_cast<int>(enumRelation_Intersects) : 1;
    }
  }
  return meets ? 4 : 64;
}

int OperatorInternalRelationUtils::QuickTest2DMultiPointEnvelope(const Multi_point& a,
                                                                 const Envelope_2D& e, double t,
                                                                 int relation)
{
  Envelope_2D shrunk = e, grown = e;
  shrunk.inflate(-t, -t);
  grown.inflate(t, t);
  int combined = 0;
  bool any = false;
  for (int i = 0, n = a.get_point_count(); i < n; ++i) {
    const int r = ReverseResult(QuickTest2DEnvelopePoint(grown, shrunk, a.get_xy(i)));
    if (r == 4)
      continue;
    if (relation == 4)
      return enumRelation_Intersects;
    combined |= r;
    any = true;
  }
  if (!any)
    return 4;
  return combined == 2 ? 2 : 32;
}

namespace {

// The first steps of a line or area against an envelope: 2 when it lies in
// the envelope, the raster's definite answer, else 0 (go on).
int envelope_pretest(const Multi_path& a, const Envelope_2D& e, double t)
{
  Envelope_2D env;
  a.query_envelope(env);
  env.inflate(t, t);
  if (e.contains(env))
    return 2;
  const int r = U::QuickTest2DMVEnvelopeRasterOnly(a, e, t);
  return r > 0 ? r : 0;
}

// Whether any segment meets the envelope grown by t: the segments
// themselves, not their envelopes, and the closing segment of a ring or a
// closed path too. Asked disjoint, the first contact settles it.
bool segments_meet_envelope(const Multi_path& a, const Envelope_2D& e, double t, int relation,
                            bool& settled)
{
  settled = false;
  bool contact = false;
  const auto hit = [&]() {
    contact = true;
    settled = relation == 4;
    return settled;
  };
  if (a.has_non_linear_segments()) {
    const Line sides[4] = {
        Line(e.xmin, e.ymin, e.xmin, e.ymax), Line(e.xmin, e.ymax, e.xmax, e.ymax),
        Line(e.xmax, e.ymax, e.xmax, e.ymin), Line(e.xmax, e.ymin, e.xmin, e.ymin)};
    Multi_path::Segment_iterator it = a.query_segment_iterator();
    while (it.next_path())
      while (it.has_next_segment()) {
        const Segment* s = it.next_segment();
        for (const Line& side : sides)
          if (s->is_intersecting_(side, t, false) != 0 && hit())
            return true;
      }
    return contact;
  }
  Envelope_2D grown = e;
  grown.inflate(t, t);
  for (int path = 0, c = a.get_path_count(); path < c; ++path) {
    const int start = a.get_path_start(path), end = a.get_path_end(path);
    const int last = a.is_closed_path(path) ? end : end - 1;
    for (int v = start; v < last; ++v) {
      Point_2D p = a.get_xy(v), q = a.get_xy(v + 1 < end ? v + 1 : start);
      if (grown.clip_line(p, q) != 0 && hit())
        return true;
    }
  }
  return contact;
}

} // namespace

int OperatorInternalRelationUtils::QuickTest2DPolylineEnvelope(const Multi_path& a,
                                                               const Envelope_2D& e, double t,
                                                               int relation)
{
  if (const int r = envelope_pretest(a, e, t))
    return r;
  bool settled = false;
  const bool contact = segments_meet_envelope(a, e, t, relation, settled);
  if (settled)
    return enumRelation_Intersects;
  return contact ? 0 : 4;
}

int OperatorInternalRelationUtils::QuickTest2DPolygonEnvelope(const Polygon& a,
                                                              const Envelope_2D& e, double t,
                                                              int relation)
{
  if (const int r = envelope_pretest(a, e, t))
    return r;
  bool contact = false;
  const Point_2D corners[4] = {
      {e.xmin, e.ymin}, {e.xmax, e.ymin}, {e.xmax, e.ymax}, {e.xmin, e.ymax}};
  for (const Point_2D& corner : corners)
    if (Polygon_utils::is_point_in_polygon_2D(a, corner, t) != Polygon_utils::pi_p_outside) {
      if (relation == 4)
        return enumRelation_Intersects;
      contact = true;
    }
  Envelope_2D grown = e;
  grown.inflate(t, t);
  for (int i = 0, n = a.get_point_count(); i < n; ++i)
    if (grown.contains(a.get_xy(i))) {
      if (relation == 4)
        return enumRelation_Intersects;
      contact = true;
    }
  // A ring can cross the envelope with no vertex in it and no corner in the
  // polygon: a sliver through it. The edges decide, for one ring as well.
  bool settled = false;
  contact = segments_meet_envelope(a, e, t, relation, settled) || contact;
  if (settled)
    return enumRelation_Intersects;
  return contact ? 0 : 4;
}

int OperatorInternalRelationUtils::QuickTest2DMultiPointMultiPoint(const Multi_point& a,
                                                                   const Multi_point& b, double t,
                                                                   int relation)
{
  // Counts the points of walked that hit (and miss) other.
  const auto walk = [t](const Multi_point& walked, const Multi_point& other, bool stop_at_hit,
                        bool stop_at_miss, bool& hit, bool& miss_after_hit) {
    bool any_hit = false;
    hit = false;
    miss_after_hit = false;
    for (int i = 0, n = walked.get_point_count(); i < n; ++i) {
      const bool h = QuickTest2DMultiPointPoint(other, walked.get_xy(i), t) != 4;
      if (h) {
        any_hit = true;
        if (stop_at_hit) {
          hit = true;
          return false;
        }
      } else {
        if (any_hit)
          miss_after_hit = true;
        if (stop_at_miss)
          return false;
      }
    }
    hit = any_hit;
    return true; // walked to the end
  };
  bool hit = false, miss_after_hit = false;
  switch (relation) {
  case 4:
  case enumRelation_Intersects:
    walk(b, a, true, false, hit, miss_after_hit);
    return hit ? static_cast<int>(enumRelation_Intersects) : 4;
  case 32: {
    const bool walk_a = a.get_point_count() < b.get_point_count();
    walk(walk_a ? a : b, walk_a ? b : a, false, false, hit, miss_after_hit);
    return miss_after_hit ? 32 : 0;
  }
  case 1:
    return walk(b, a, false, true, hit, miss_after_hit) ? 1 : 0;
  case 2:
    return walk(a, b, false, true, hit, miss_after_hit) ? 2 : 0;
  case 3:
    if (!walk(b, a, false, true, hit, miss_after_hit))
      return 0;
    return walk(a, b, false, true, hit, miss_after_hit) ? 3 : 0;
  default:
    return 0;
  }
}

int OperatorInternalRelationUtils::QuickTest2DMVPointRasterOnly(const Multi_vertex_geometry& a,
                                                                const Point_2D& p, double)
{
  std::shared_ptr<Geometry_accelerators> acc = accelerators_of(a);
  if (!acc)
    return -1;
  return from_hit(acc->get_rasterized_geometry()->query_point_in_geometry(p.x, p.y));
}

int OperatorInternalRelationUtils::QuickTest2DMVEnvelopeRasterOnly(const Multi_vertex_geometry& a,
                                                                   const Envelope_2D& e, double)
{
  std::shared_ptr<Geometry_accelerators> acc = accelerators_of(a);
  if (!acc)
    return -1;
  return from_hit(acc->get_rasterized_geometry()->query_envelope_in_geometry(e));
}

int OperatorInternalRelationUtils::QuickTest2DMVMVRasterOnly(const Multi_vertex_geometry& a,
                                                             const Multi_vertex_geometry& b,
                                                             double t)
{
  Envelope_2D eb;
  b.query_envelope(eb);
  const int r = QuickTest2DMVEnvelopeRasterOnly(a, eb, t);
  if (r >= 0)
    return r;
  Envelope_2D ea;
  a.query_envelope(ea);
  const int r2 = QuickTest2DMVEnvelopeRasterOnly(b, ea, t);
  return r2 > 0 ? ReverseResult(r2) : 0;
}

int OperatorInternalRelationUtils::QuickTest2DPolylineMultiPoint(const Polyline& a,
                                                                 const Multi_point& b, double t)
{
  Envelope_2D e;
  b.query_envelope(e);
  const int r = QuickTest2DMVEnvelopeRasterOnly(a, e, t);
  return r < 0 ? 0 : r;
}

int OperatorInternalRelationUtils::QuickTest2DPolylinePolyline(const Polyline& a, const Polyline& b,
                                                               double t)
{
  return QuickTest2DMVMVRasterOnly(a, b, t);
}

int OperatorInternalRelationUtils::QuickTest2DPolygonMultiPoint(const Polygon& a,
                                                                const Multi_point& b, double t)
{
  return QuickTest2DMVMVRasterOnly(a, b, t);
}

int OperatorInternalRelationUtils::QuickTest2DPolygonPolyline(const Polygon& a, const Polyline& b,
                                                              double t)
{
  return QuickTest2DMVMVRasterOnly(a, b, t);
}

int OperatorInternalRelationUtils::QuickTest2DPolygonPolygon(const Polygon& a, const Polygon& b,
                                                             double t)
{
  return QuickTest2DMVMVRasterOnly(a, b, t);
}

int OperatorInternalRelationUtils::QuickTest2D(const Geometry& a, const Geometry& b, double t,
                                               int relation)
{
  if (b.is_empty() || a.is_empty())
    return 4;
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  ea.inflate(t, t);
  if (!ea.is_intersecting(eb))
    return 4;
  std::unique_ptr<Polyline> line_a, line_b;
  const Geometry* pa = &a;
  const Geometry* pb = &b;
  const auto as_polyline = [](const Geometry& g,
                              std::unique_ptr<Polyline>& held) -> const Geometry* {
    held.reset(new Polyline(g.get_description()));
    held->add_segment(static_cast<const Segment&>(g), true);
    return held.get();
  };
  if (Geometry::is_segment(a.get_geometry_type()))
    pa = as_polyline(a, line_a);
  if (Geometry::is_segment(b.get_geometry_type()))
    pb = as_polyline(b, line_b);

  const int ta = pa->get_geometry_type(), tb = pb->get_geometry_type();
  const auto xy = [](const Geometry& g) { return static_cast<const Point&>(g).get_xy(); };
  const auto env = [](const Geometry& g) {
    Envelope_2D e;
    g.query_envelope(e);
    return e;
  };
  const auto& A = *pa;
  const auto& B = *pb;
  const auto mp = [](const Geometry& g) -> const Multi_point& {
    return static_cast<const Multi_point&>(g);
  };
  const auto pl = [](const Geometry& g) -> const Polyline& {
    return static_cast<const Polyline&>(g);
  };
  const auto pg = [](const Geometry& g) -> const Polygon& {
    return static_cast<const Polygon&>(g);
  };
  switch (ta) {
  case Geometry::enum_point:
    switch (tb) {
    case Geometry::enum_point:
      return QuickTest2DPointPoint(xy(A), xy(B), t);
    case Geometry::enum_envelope:
      return ReverseResult(QuickTest2DEnvelopePoint(env(B), xy(A), t));
    case Geometry::enum_multi_point:
      return ReverseResult(QuickTest2DMultiPointPoint(mp(B), xy(A), t));
    case Geometry::enum_polyline:
      return ReverseResult(QuickTest2DPolylinePoint(pl(B), xy(A), t, relation));
    case Geometry::enum_polygon:
      return ReverseResult(QuickTest2DPolygonPoint(pg(B), xy(A), t));
    }
    break;
  case Geometry::enum_envelope:
    switch (tb) {
    case Geometry::enum_point:
      return QuickTest2DEnvelopePoint(env(A), xy(B), t);
    case Geometry::enum_envelope:
      return QuickTest2DEnvelopeEnvelope(env(A), env(B), t);
    case Geometry::enum_multi_point:
      return ReverseResult(QuickTest2DMultiPointEnvelope(mp(B), env(A), t, relation));
    case Geometry::enum_polyline:
      return ReverseResult(QuickTest2DPolylineEnvelope(pl(B), env(A), t, relation));
    case Geometry::enum_polygon:
      return ReverseResult(QuickTest2DPolygonEnvelope(pg(B), env(A), t, relation));
    }
    break;
  case Geometry::enum_multi_point:
    switch (tb) {
    case Geometry::enum_point:
      return QuickTest2DMultiPointPoint(mp(A), xy(B), t);
    case Geometry::enum_envelope:
      return QuickTest2DMultiPointEnvelope(mp(A), env(B), t, relation);
    case Geometry::enum_multi_point:
      return QuickTest2DMultiPointMultiPoint(mp(A), mp(B), t, relation);
    case Geometry::enum_polyline:
      return ReverseResult(QuickTest2DPolylineMultiPoint(pl(B), mp(A), t));
    case Geometry::enum_polygon:
      return ReverseResult(QuickTest2DPolygonMultiPoint(pg(B), mp(A), t));
    }
    break;
  case Geometry::enum_polyline:
    switch (tb) {
    case Geometry::enum_point:
      return QuickTest2DPolylinePoint(pl(A), xy(B), t, relation);
    case Geometry::enum_envelope:
      return QuickTest2DPolylineEnvelope(pl(A), env(B), t, relation);
    case Geometry::enum_multi_point:
      return QuickTest2DPolylineMultiPoint(pl(A), mp(B), t);
    case Geometry::enum_polyline:
      return QuickTest2DPolylinePolyline(pl(A), pl(B), t);
    case Geometry::enum_polygon:
      return ReverseResult(QuickTest2DPolygonPolyline(pg(B), pl(A), t));
    }
    break;
  case Geometry::enum_polygon:
    switch (tb) {
    case Geometry::enum_point:
      return QuickTest2DPolygonPoint(pg(A), xy(B), t);
    case Geometry::enum_envelope:
      return QuickTest2DPolygonEnvelope(pg(A), env(B), t, relation);
    case Geometry::enum_multi_point:
      return QuickTest2DPolygonMultiPoint(pg(A), mp(B), t);
    case Geometry::enum_polyline:
      return QuickTest2DPolygonPolyline(pg(A), pl(B), t);
    case Geometry::enum_polygon:
      return QuickTest2DPolygonPolygon(pg(A), pg(B), t);
    }
    break;
  }
  throw_internal_error_exception("");
}

} // namespace Geometry
} // namespace Wexo_ostrel
