// Shape-preserving densification: a geometry stays in its own coordinates
// and each of its straight or curved segments gets vertices until the
// great-elliptic arcs between neighbouring vertices keep within a deviation
// of the segment drawn on the globe, or within a length. Used where a
// projected geometry must keep its look when it is later taken to the
// globe, as the geodesic buffer does.
#include "geodesy/geodetic_densify.h"

#include "geometry/multi_path.h"
#include "geometry/segment.h"
#include "geometry/segment_buffer.h"
#include "geometry/spatial_reference.h"
#include "geometry/vertex_description.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"
#include "spatial_reference/pe_coord_sys_value.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

using WEXO_Torvik_PE::PeCSTransformations;
using WEXO_Torvik_PE::PeDouble;
using WEXO_Torvik_PE::PeLineType;
using WEXO_Torvik_PE::PeProjcs;

namespace {

// Cuts each segment of a multipath by testing the piece between the last vertex added and the
// right end on top of a stack, then either adding that end or pushing a nearer one. Candidate
// vertices are computed and stored in the geometry's own coordinates, while lengths and deviations
// are measured between their images in radians on the spheroid. Three parallel stacks hold a
// pending end's point, image and parameter, so they must be pushed and popped together.
constexpr double pi = 3.141592653589793;
constexpr int great_elliptic = static_cast<int>(Geodetic_curve::great_elliptic);
constexpr int max_points = 2147483647;

} // namespace

// Returns radians. A geographic point only needs scaling; any other system is cast to a projected
// one, so a local system must not get here. projToGeog overwrites xy in place with angles in the
// geographic unit, hence the same scaling afterwards.
Point_2D Geodetic_densify::to_geographic_(const Point_2D& p) const
{
  if (m_spatial_reference->get_coordinate_system_type() == Spatial_reference::geographic)
    return p * m_unit_to_radians;
  const auto& impl = static_cast<const Spatial_reference_impl&>(*m_spatial_reference);
  double xy[1][2] = {{p.x, p.y}};
  PeCSTransformations::projToGeog(static_cast<PeProjcs*>(impl.get_value()->get_coord_sys()), 1, xy);
  return Point_2D(xy[0][0], xy[0][1]) * m_unit_to_radians;
}

std::shared_ptr<Multi_path> Geodetic_densify::shape_preserving_densify_(const Multi_path& mp) const
{
  Segment_buffer buffer;
  return walk_segments_(mp, [&](const Segment& segment, bool& reverse, Factors* factors,
                                Points& points, double&) {
    // Orienting the segment by its end points makes the cuts independent of the direction it is
    // drawn in, so an edge shared by two rings gets the same vertices in both. The swap afterwards
    // restores the drawn order.
    reverse = compares_greater_(segment.get_start_xy(), segment.get_end_xy());
    shape_preserving_densify_segment_(*rectify_segment_(reverse, segment, buffer), factors, points);
    if (reverse)
      swap_densification_(nullptr, nullptr, factors, points, 0);
  });
}

void Geodetic_densify::shape_preserving_densify_segment_(const Segment& q, Factors* factors,
                                                         Points& points) const
{
  const double a = m_semi_major_axis, e2 = m_eccentricity_squared;
  const double tol = m_spatial_reference->get_tolerance(Vertex_description::enum_xy);
  const bool curve = q.is_curve();
  const bool by_length = m_max_length > 0.0;
  const bool by_deviation = m_max_deviation > 0.0;
  // A straight segment under a length limit alone needs no interior samples beyond the split
  // point, so one division is enough.
  const int n = curve ? 5 : (by_deviation ? 3 : 1);
  double divisions[5];
  set_scalar_divisions_(n, divisions);

  const Point_2D p0 = q.get_start_xy();
  points.add(p0);
  if (factors != nullptr)
    factors->add(0.0);
  Point_2D left = p0, g_left = to_geographic_(p0);
  double t_left = 0.0, total = 0.0;
  Points stack_points, stack_geographic;
  Factors stack_t;
  stack_points.add(q.get_end_xy());
  stack_geographic.add(to_geographic_(q.get_end_xy()));
  stack_t.add(1.0);

  // Everything up to left is finished. With ends 1 and 0.5 stacked, the piece from 0 to 0.5 is
  // settled first, then 0.5 becomes left and the piece up to 1 follows, so vertices come out in
  // order without sorting.
  while (!stack_points.empty()) {
    const Point_2D r = stack_points.back(), g_r = stack_geographic.back();
    const double t_r = stack_t.back();
    PeDouble d = 0.0, alpha = 0.0;
    PeLineType::geodetic_distance(a, e2, g_left.x, g_left.y, g_r.x, g_r.y, &d, &alpha, nullptr,
                                  great_elliptic);
    bool split = false, accept = false;
    Point_2D mid, g_mid;
    double t_mid = 0.0;
    for (int k = 0; k < n && !split && !accept; ++k) {
      if (k == 0) {
        if (!curve && by_length && !by_deviation && m_max_length >= d &&
            std::fabs(g_left.x - g_r.x) < pi) {
          accept = true;
          break;
        }
        // A piece no longer than the tolerance is done, whatever the
        // globe says: this is what ends the bisection.
        if (q.t_to_length(t_r) - q.t_to_length(t_left) <= tol) {
          accept = true;
          break;
        }
      }
      const double t = divisions[k] * t_r + (1.0 - divisions[k]) * t_left;
      Point_2D v;
      q.query_coord_2D(t, v);
      const Point_2D g_v = to_geographic_(v);
      if (k == 0) {
        // The first division is kept as the split point whichever sample fails later. Every split
        // comes after this assignment, so mid is set whenever it is pushed.
        mid = v;
        g_mid = g_v;
        t_mid = t;
        // Longitudes half a turn or more apart force a split even when d is small: ends at -179
        // and 179 degrees on the equator are about 220 km apart across the antimeridian, while the
        // segment drawn between them spans 358 degrees.
        if (by_length && (m_max_length < d || std::fabs(g_left.x - g_r.x) >= pi)) {
          split = true;
          break;
        }
      }
      // A curve can bend back towards its start, leaving its ends close together, so the distance
      // from left to each sample is tested as well as d.
      if (curve && by_length) {
        PeDouble dv = 0.0;
        PeLineType::geodetic_distance(a, e2, g_left.x, g_left.y, g_v.x, g_v.y, &dv, nullptr,
                                      nullptr, great_elliptic);
        if (dv > m_max_length || std::fabs(g_left.x - g_v.x) >= pi)
          split = true;
        continue;
      }
      if (!by_deviation)
        continue;
      Point_2D g_h = g_v;
      if (curve) {
        const Point_2D h = left + (r - left) * divisions[k];
        g_h = to_geographic_(h);
      }
      PeDouble o = 0.0;
      PeLineType::geodetic_distance(a, e2, g_left.x, g_left.y, g_h.x, g_h.y, &o, nullptr, nullptr,
                                    great_elliptic);
      // A sample farther from left than the right end has no counterpart on the arc between them.
      if (o > d) {
        split = true;
        break;
      }
      PeDouble wx = 0.0, wy = 0.0;
      // Walks the sample's distance o along the arc's starting azimuth alpha. The point reached
      // need not be the arc's nearest to the sample, so dev can overstate the deviation and add a
      // vertex early, but not understate it.
      PeLineType::geodetic_coordinate(a, e2, g_left.x, g_left.y, o, alpha, &wx, &wy,
                                      great_elliptic);
      PeDouble dev = 0.0;
      PeLineType::geodetic_distance(a, e2, wx, wy, g_v.x, g_v.y, &dev, nullptr, nullptr,
                                    great_elliptic);
      if (dev > m_max_deviation) {
        split = true;
        break;
      }
      if (curve) {
        PeDouble dh = 0.0, dhv = 0.0;
        PeLineType::geodetic_distance(a, e2, wx, wy, g_h.x, g_h.y, &dh, nullptr, nullptr,
                                      great_elliptic);
        PeLineType::geodetic_distance(a, e2, g_h.x, g_h.y, g_v.x, g_v.y, &dhv, nullptr, nullptr,
                                      great_elliptic);
        // For a curve, the arc point, chord point and curve point must all lie within the limit of
        // one another.
        if (dh > m_max_deviation || dhv > m_max_deviation)
          split = true;
      }
    }
    if (split && !accept) {
      stack_points.add(mid);
      stack_geographic.add(g_mid);
      stack_t.add(t_mid);
      continue;
    }
    stack_points.remove_last();
    stack_geographic.remove_last();
    stack_t.remove_last();
    if (points.size() == max_points)
      throw std::bad_alloc();
    points.add(r);
    total += d;
    if (factors != nullptr)
      factors->add(total);
    left = r;
    g_left = g_r;
    t_left = t_r;
  }
  // Fractions of the summed great-elliptic length; a piece of no length
  // keeps its zeros.
  if (factors != nullptr && total > 0.0) {
    // Turns running lengths into fractions: pieces of 100 and 300 give 0, 100, 400 and then 0,
    // 0.25, 1. Rounding may leave the last just off 1. Every entry is scaled, so factors must
    // arrive empty.
    const double inverse = 1.0 / total;
    for (int i = 0; i < factors->size(); ++i)
      (*factors)[i] *= inverse;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
