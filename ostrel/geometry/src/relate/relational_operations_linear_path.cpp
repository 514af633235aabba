// The lowest layer of the line and area relations: where a linear path (a
// polyline's paths, or a polygon's rings read as lines) meets a point, an
// envelope, a multipoint or another linear path within the tolerance; the
// vertex-by-vertex equality test; and the raster pre-test that settles most
// containment and disjointness questions of accelerated operands before any
// segment is read.
#include "relate/relational_operations.h"

#include "model/rasterized_geometry_2d.h"
#include "relate/relate_segment_access.h"
#include "relate/relational_operations_pair_wise_intersector.h"

#include "geometry/multi_point.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using namespace relate_segments;

namespace {

const Rasterized_geometry_2D* raster_of(const Geometry& g)
{
  if (!Geometry::is_multi_vertex(g.get_geometry_type()))
    return nullptr;
  const auto acc =
      static_cast<const Multi_vertex_geometry_impl*>(g.get_impl_())->get_accelerators_();
  return acc ? acc->get_rasterized_geometry() : nullptr;
}

Rasterized_geometry_2D::Hit_type query_raster(const Rasterized_geometry_2D& raster,
                                              const Geometry& other)
{
  if (other.get_geometry_type() == Geometry::enum_point) {
    const Point_2D p = static_cast<const Point&>(other).get_xy();
    return raster.query_point_in_geometry(p.x, p.y);
  }
  Envelope_2D e;
  other.query_envelope(e);
  return raster.query_envelope_in_geometry(e);
}

// Some vertex of g falls in a cell of the raster that is wholly inside.
bool check_vertices_for_intersection(const Geometry& g, const Rasterized_geometry_2D& raster)
{
  const auto& mv = static_cast<const Multi_vertex_geometry_impl&>(*g.get_impl_());
  for (int i = 0, n = mv.get_point_count(); i < n; ++i) {
    const Point_2D p = mv.get_xy(i);
    if (raster.query_point_in_geometry(p.x, p.y) == Rasterized_geometry_2D::inside)
      return true;
  }
  return false;
}

} // namespace

bool Relational_operations::linear_path_intersects_point_(const Multi_path& m, const Point_2D& p,
                                                          double t)
{
  const Multi_path_impl& s = storage_of(m);
  if (const Quad_tree_impl* tree = accelerator_tree(s, false)) {
    auto it = tree->get_iterator();
    return near_tree_segments(s, *it, p, t);
  }
  return any_segment(s, [&](int, int, const Line& seg) {
    Envelope_2D e;
    seg.query_envelope(e);
    e.inflate(t, t);
    return e.contains(p) && near_segment(seg, p, t);
  });
}

bool Relational_operations::linear_path_touches_point_impl_(const Multi_path& m, const Point_2D& p,
                                                            double t)
{
  const std::unique_ptr<Geometry> boundary = m.get_boundary();
  return !multi_point_disjoint_point_impl_(static_cast<const Multi_point&>(*boundary), p, t);
}

bool Relational_operations::linear_path_contains_point_(const Multi_path& m, const Point_2D& p,
                                                        double t)
{
  return linear_path_intersects_point_(m, p, t) && !linear_path_touches_point_impl_(m, p, t);
}

bool Relational_operations::linear_path_intersects_envelope_(const Multi_path& m,
                                                             const Envelope_2D& e, double t,
                                                             Progress_tracker*)
{
  // Each segment is clipped itself, closing segments included: a segment's
  // envelope can meet the envelope where the segment does not, and the
  // closing segment of a ring can cross it where no other segment comes.
  Envelope_2D g = e;
  g.inflate(t, t);
  return any_segment(storage_of(m), [&](int, int, const Line& seg) {
    Point_2D a = seg.get_start_xy(), b = seg.get_end_xy();
    return g.clip_line(a, b) != 0;
  });
}

bool Relational_operations::linear_path_intersects_multi_point_(const Multi_path& m,
                                                                const Multi_point& points, double t,
                                                                bool all)
{
  // Any: the first point that meets decides; all: the first that does not.
  bool answer = all;
  visit_points_near(m, points, t, [&](int, bool meets) {
    if (meets == all)
      return false;
    answer = meets;
    return true;
  });
  return answer;
}

bool Relational_operations::linear_path_intersects_linear_path_(const Multi_path& a,
                                                                const Multi_path& b, double t)
{
  const Multi_path_impl& sa = storage_of(a);
  const Multi_path_impl& sb = storage_of(b);
  {
    Pair_wise_intersector paths(&sa, &sb, t, true);
    if (!paths.next())
      return false;
  }
  Pair_wise_intersector segments(&sa, &sb, t, false);
  while (segments.next()) {
    const Line la = segment_at(sa, segments.get_red_element());
    const Line lb = segment_at(sb, segments.get_blue_element());
    if (lb.intersect_(la, nullptr, nullptr, nullptr, t) > 0)
      return true;
  }
  return false;
}

bool Relational_operations::multi_path_exactly_equals_multi_path_(const Multi_path& a,
                                                                  const Multi_path& b, double t,
                                                                  Progress_tracker*)
{
  const int paths = a.get_path_count();
  if (paths != b.get_path_count() || a.get_point_count() != b.get_point_count())
    return false;
  for (int p = 0; p < paths; ++p)
    if (a.get_path_end(p) != b.get_path_end(p))
      return false;
  for (int i = 0, n = a.get_point_count(); i < n; ++i) {
    const Point_2D pa = a.get_xy(i), pb = b.get_xy(i);
    const double dx = pa.x - pb.x, dy = pa.y - pb.y;
    if (dx * dx + dy * dy > t * t)
      return false;
  }
  return true;
}

int Relational_operations::try_rasterized_contains_or_disjoint_(const Geometry& a,
                                                                const Geometry& b, double,
                                                                bool extended)
{
  // The raster of one side asked about the other: inside answers the given
  // containment, outside disjoint; a border leaves it open unless a vertex
  // of the other lies in an inside cell.
  const auto ask = [extended](const Rasterized_geometry_2D& raster, const Geometry& other,
                              int inside) {
    switch (query_raster(raster, other)) {
    case Rasterized_geometry_2D::inside:
      return inside;
    case Rasterized_geometry_2D::outside:
      return static_cast<int>(enumRelation_Disjoint);
    default:
      return extended && Geometry::is_multi_vertex(other.get_geometry_type()) &&
                     check_vertices_for_intersection(other, raster)
                 ? 0x40000000
                 : 0;
    }
  };
  if (const Rasterized_geometry_2D* raster = raster_of(a)) {
    const int r = ask(*raster, b, enumRelation_Contains);
    // A single point on a border cell has nothing more to ask.
    if (r != 0 || !Geometry::is_multi_vertex(b.get_geometry_type()))
      return r;
  }
  if (const Rasterized_geometry_2D* raster = raster_of(b))
    return ask(*raster, a, enumRelation_Within);
  return 0;
}

} // namespace Geometry
} // namespace Wexo_ostrel
