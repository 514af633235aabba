// Whether one named relation (contains, within, equals, disjoint, touches,
// crosses, overlaps) holds between two geometries within a tolerance.
// Points, envelopes and multipoints are answered by tolerance tests on their
// coordinates; a pair with a line or an area is answered from the dimensions
// of the intersections of its interiors, boundaries and exteriors that the
// relation matrix computes (point tests for a single point, one walk of a
// cracked topology graph otherwise).
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope;
class Geometry;
class Multi_point;
class Multi_vertex_geometry;
class Point;
class Polygon;
class Polyline;
class Progress_tracker;
class Spatial_reference;

class Relational_operations {
public:
  enum Relation : int {
    enumRelation_Contains = 1,
    enumRelation_Within = 2,
    enumRelation_Equals = 3,
    enumRelation_Disjoint = 4,
    enumRelation_Touches = 8,
    enumRelation_Crosses = 16,
    enumRelation_Overlaps = 32
  };

  // Dimensions of the nine intersections of interior (0), boundary (1) and
  // exterior (2) of a first geometry with those of a second; -1 where the
  // intersection is empty.
  struct Dimension_matrix {
    int d[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    void raise(int a, int b, int dimension)
    {
      if (d[a][b] < dimension)
        d[a][b] = dimension;
    }
    // The matrix in the usual nine-character form ("F" for empty).
    void to_text(char out[10]) const;
  };

  // Any two geometries; segments count as one-segment polylines. An empty
  // operand is disjoint from everything and in no other relation.
  static bool relate(const Geometry& a, const Geometry& b, const std::shared_ptr<Spatial_reference>& sr,
                     int relation, Progress_tracker* tracker);
  static bool relate(const Point& a, const Point& b, const std::shared_ptr<Spatial_reference>& sr, int relation,
                     Progress_tracker* tracker);
  static bool relate(const Point& a, const Envelope& b, const std::shared_ptr<Spatial_reference>& sr,
                     int relation, Progress_tracker* tracker);
  static bool relate(const Envelope& a, const Envelope& b, const std::shared_ptr<Spatial_reference>& sr,
                     int relation, Progress_tracker* tracker);

  // Contains and within exchanged, other bits unchanged.
  static int reverse_relation(int relation);
  // Whether the relation holds for a matrix of operands of the given
  // dimensions.
  static bool matrix_holds(const Dimension_matrix& m, int dimension_a, int dimension_b, int relation);
  // The matrix of two non-empty geometries, any types; the tolerance as
  // relate would take it.
  static Dimension_matrix compute_matrix(const Geometry& a, const Geometry& b,
                                         const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker);

  // Points and envelopes.
  static bool point_equals_point_(const Point_2D& a, const Point_2D& b, double tolerance);
  static bool point_disjoint_point_(const Point_2D& a, const Point_2D& b, double tolerance);
  static bool point_contains_point_(const Point_2D& a, const Point_2D& b, double tolerance);
  static bool point_disjoint_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_touches_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_within_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_equals_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool point_contains_envelope_(const Point_2D& p, const Envelope_2D& e, double tolerance);
  static bool envelope_inf_contains_envelope_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);
  static bool envelope_contains_envelope_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);
  static bool envelope_equals_envelope_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);
  static bool envelope_disjoint_envelope_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);
  static bool envelope_touches_envelope_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);
  static bool envelope_overlaps_envelope_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);
  static bool envelope_crosses_envelope_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);
  static bool interior_env_exterior_env_(const Envelope_2D& a, const Envelope_2D& b, double tolerance);

  // Multipoints against points, envelopes and multipoints.
  static bool multi_point_relate_point_(const Multi_point& m, const Point& p, double tolerance, int relation,
                                        Progress_tracker* tracker);
  static bool multi_point_relate_envelope_(const Multi_point& m, const Envelope& e, double tolerance, int relation,
                                           Progress_tracker* tracker);
  static bool multi_point_relate_multi_point_(const Multi_point& a, const Multi_point& b, double tolerance,
                                              int relation, Progress_tracker* tracker);
  static bool multi_point_disjoint_point_impl_(const Multi_point& m, const Point_2D& p, double tolerance);
  static bool multi_point_equals_envelope_(const Multi_point& m, const Envelope_2D& e, double tolerance);
  static bool multi_point_disjoint_envelope_(const Multi_point& m, const Envelope_2D& e, double tolerance);
  static bool multi_point_within_envelope_(const Multi_point& m, const Envelope_2D& e, double tolerance);
  static bool multi_point_contains_envelope_(const Multi_point& m, const Envelope_2D& e, double tolerance);
  static bool multi_point_touches_envelope_(const Multi_point& m, const Envelope_2D& e, double tolerance);
  static bool multi_point_crosses_envelope_(const Multi_point& m, const Envelope_2D& e, double tolerance);
  // Every point of b within the tolerance of some point of a, by all pairs.
  static bool multi_point_contains_multi_point_brute_(const Multi_point& a, const Multi_point& b, double tolerance);
  static bool multi_point_exactly_equals_multi_point_(const Multi_point& a, const Multi_point& b, double tolerance);
  static bool multi_point_intersects_multi_point_(const Multi_point& a, const Multi_point& b, double tolerance);
  static bool multi_point_coverage_multi_point_(const Multi_point& first, const Multi_point& second,
                                                double tolerance, bool contains, bool equals, bool overlaps);

  // Lines and areas against everything; the first argument has the higher
  // dimension.
  static bool polyline_relate_point_(const Polyline& l, const Point& p, double tolerance, int relation,
                                     Progress_tracker* tracker);
  static bool polyline_relate_envelope_(const Polyline& l, const Envelope& e, double tolerance, int relation,
                                        Progress_tracker* tracker);
  static bool polyline_relate_multi_point_(const Polyline& l, const Multi_point& m, double tolerance, int relation,
                                           Progress_tracker* tracker);
  static bool polyline_relate_polyline_(const Polyline& a, const Polyline& b, double tolerance, int relation,
                                        Progress_tracker* tracker);
  static bool polygon_relate_point_(const Polygon& a, const Point& p, double tolerance, int relation,
                                    Progress_tracker* tracker);
  static bool polygon_relate_envelope_(const Polygon& a, const Envelope& e, double tolerance, int relation,
                                       Progress_tracker* tracker);
  static bool polygon_relate_multi_point_(const Polygon& a, const Multi_point& m, double tolerance, int relation,
                                          Progress_tracker* tracker);
  static bool polygon_relate_polyline_(const Polygon& a, const Polyline& b, double tolerance, int relation,
                                       Progress_tracker* tracker);
  static bool polygon_relate_polygon_(const Polygon& a, const Polygon& b, double tolerance, int relation,
                                      Progress_tracker* tracker);

  static double tolerance_of_(const std::shared_ptr<Spatial_reference>& sr, const Envelope_2D& merged);
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
