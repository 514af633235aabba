// Helpers that the geometry operators share: working tolerances from a
// spatial reference and the data, ring orientation, turning envelopes and
// single segments into multipaths, combining multipaths, and building the
// quad trees and envelope intersectors the operators search with.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include "common/string_utils.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope_2D_intersector_impl;
class Multi_path;
class Multi_path_impl;
class Multi_point_impl;
class Multi_vertex_geometry;
class Quad_tree_impl;
class Spatial_reference;

class Internal_utils {
public:
  // Unions of loose envelopes; an empty operand adds nothing.
  static Envelope_2D get_merged_extent(const Geometry& a, const Geometry& b);
  static Envelope_2D get_merged_extent(const Geometry& a, const Envelope_2D& b);

  // The larger of the spatial reference's x-y tolerance (0 without one) and
  // the extent's own tolerance; conservative multiplies the first by 1.1 and
  // the second by 4. The geometry forms use its exact 2D envelope.
  static double calculate_tolerance_from_geometry(const Spatial_reference* sr,
                                                  const Envelope_2D& extent, bool conservative);
  static double calculate_tolerance_from_geometry(const Spatial_reference* sr,
                                                  const Geometry& geometry, bool conservative);
  static double calculate_tolerance_from_geometry(const std::shared_ptr<Spatial_reference>& sr,
                                                  const Geometry& geometry, bool conservative);
  // Both tolerances of one extent, as the two calls above give them, from
  // one look at the extent and the spatial reference.
  static void calculate_tolerances_from_geometry(const Spatial_reference* sr,
                                                 const Envelope_2D& extent, double& conservative,
                                                 double& plain);
  // The same for z, from the geometry's z interval.
  static double calculate_z_tolerance_from_geometry(const Spatial_reference* sr,
                                                    const Geometry& geometry, bool conservative);

  // Whether the ring turns clockwise (y up), decided by the exact turn at
  // its highest vertex between the nearest distinct neighbours, and by the
  // sign of its area where that turn is flat. False for an empty ring. The
  // readers and the writers tell exterior rings from holes by this one test,
  // so that a nearly flat ring, whose rounded area may have either sign,
  // keeps its role through a round trip.
  static bool is_clockwise_ring(const Multi_path_impl& storage, int path);
  // The same for count vertices given by xy(i), i from 0 to count - 1.
  template <class Xy>
  static bool is_clockwise_ring(int count, const Xy& xy);
  // The same for a ring whose highest vertex is already known: h is the
  // first vertex of greatest y, and of greatest x among those, as
  // is_clockwise_ring finds it. For callers that scan the ring anyway.
  template <class Xy>
  static bool is_clockwise_ring_from_top(int count, const Xy& xy, int h);
  // Known (weakly or strongly) simple by a check made at a tolerance of at
  // least the given one; nothing is computed.
  static bool is_weak_simple(const Multi_vertex_geometry& geometry, double tolerance);

  // A copy of the first multipath with the paths of the others appended;
  // Invalid_argument_exception for an empty list.
  static std::shared_ptr<Geometry> combine_all_multi_paths_into_single_geometry(
      const std::vector<std::shared_ptr<Multi_path>>& multi_paths);
  // An envelope as a one-ring polygon, a segment as a one-path polyline,
  // anything else itself.
  static std::shared_ptr<Geometry> convert_geometry(const std::shared_ptr<Geometry>& geometry);

  // Quad trees of height 8, owned by the caller: over segments (element =
  // start vertex), over paths (element = path index), over points (element
  // = point index). The extent forms keep only what meets the extent.
  static Quad_tree_impl* build_quad_tree(const Multi_path_impl& storage);
  static Quad_tree_impl* build_quad_tree(const Multi_path_impl& storage, const Envelope_2D& extent);
  static Quad_tree_impl* build_quad_tree_for_paths(const Multi_path_impl& storage);
  static Quad_tree_impl* build_quad_tree(const Multi_point_impl& storage);
  static Quad_tree_impl* build_quad_tree(const Multi_point_impl& storage,
                                         const Envelope_2D& extent);

  // Red-blue intersectors over the segments (element = start vertex) or the
  // paths (element = path index) of two geometries that may meet within the
  // tolerance; null when either side offers nothing. Owned by the caller.
  static Envelope_2D_intersector_impl*
  get_envelope_2D_intersector(const Multi_path_impl& a, const Multi_path_impl& b, double tolerance);
  static Envelope_2D_intersector_impl*
  get_envelope_2D_intersector_for_parts(const Multi_path_impl& a, const Multi_path_impl& b,
                                        double tolerance, bool exterior_rings_only_a,
                                        bool exterior_rings_only_b);

  // The common string helpers, for code that reaches them through here.
  static std::size_t str_to_int32(const char* text, std::size_t length, std::int32_t& value)
  {
    return Common::String_utils::str_to_int32(text, length, value);
  }
  static std::size_t str_to_double(const char* text, std::size_t length, double& value)
  {
    return Common::String_utils::str_to_double(text, length, value);
  }
  static int append_double(double value, int digits, std::string& out)
  {
    return Common::String_utils::append_double(value, digits, out);
  }
  static bool UTF8_is_ASCII(const char* bytes, std::size_t length)
  {
    return Common::String_utils::UTF8_is_ASCII(bytes, length);
  }
  static const char* next_utf8(const char* text, std::uint32_t& code_point)
  {
    return Common::String_utils::next_utf8(text, code_point);
  }
};

template <class Xy>
bool Internal_utils::is_clockwise_ring(int count, const Xy& xy)
{
  if (count <= 0)
    return false;
  int h = 0;
  Point_2D top = xy(0);
  for (int v = 1; v < count; ++v) {
    const Point_2D q = xy(v);
    if (q.y > top.y || (q.y == top.y && q.x > top.x)) {
      top = q;
      h = v;
    }
  }
  return is_clockwise_ring_from_top(count, xy, h);
}

template <class Xy>
bool Internal_utils::is_clockwise_ring_from_top(int count, const Xy& xy, int h)
{
  const Point_2D top = xy(h);
  // Repeated vertices at the top have no turn of their own.
  int prev = h, next = h;
  for (int k = 1; k < count && xy(prev) == top; ++k)
    prev = prev == 0 ? count - 1 : prev - 1;
  for (int k = 1; k < count && xy(next) == top; ++k)
    next = next == count - 1 ? 0 : next + 1;
  const Point_2D before = xy(prev), after = xy(next);
  // Nearly every top turns clearly: the rounded determinant (the one
  // orientation_robust forms) then exceeds a bound on its rounding error,
  // (3 + 16 eps) eps of the sum of its products' magnitudes with eps =
  // 2^-53, and has the exact sign. A bound near the subnormal range, where
  // rounding is absolute, or an overflow (infinite or NaN terms fail the
  // comparison) leaves the turn to the exact test.
  {
    const double left = (top.x - before.x) * (after.y - before.y);
    const double right = (top.y - before.y) * (after.x - before.x);
    const double det = left - right;
    constexpr double error_factor = 3.3306690738754716e-16;
    const double bound = error_factor * (std::fabs(left) + std::fabs(right));
    if (bound >= 0x1p-960 && std::fabs(det) > bound)
      return det < 0.0; // a right turn at the top
  }
  const int turn = Point_2D::orientation_robust(before, top, after);
  if (turn != 0)
    return turn < 0; // a right turn at the top
  // Twice the area about the first vertex, positive counter-clockwise.
  const Point_2D o = xy(0);
  double area = 0.0;
  for (int v = 1; v + 1 < count; ++v) {
    const Point_2D a = xy(v), b = xy(v + 1);
    area += (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  }
  return area < 0.0;
}

} // namespace Geometry
} // namespace Wexo_ostrel
