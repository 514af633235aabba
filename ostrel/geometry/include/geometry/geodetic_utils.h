// Measuring and constructing on the spheroid of a spatial reference: points
// moved by a distance along an azimuth, the distance and azimuths between
// two points, a run of points between two points, and geodesic ellipses and
// sectors, laid out with true distances in a local azimuthal equidistant
// system about their centre and projected into the caller's reference.
// Angles are radians; lengths metres. Directions of ellipses and sectors
// are plane angles from east, counter-clockwise; azimuths are clockwise
// from north. The public geometry engine calls these directly.
#pragma once

#include "geometry/geodetic_curve.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Geodetic_utils {
public:
  // The most vertices a constructed figure may have: vertex storage
  // indexes x and y of vertex i at 2i in an int. Larger requests raise
  // std::bad_alloc before anything is built.
  static constexpr std::uint64_t max_figure_point_count = 1073741823;

  // ceil(s / max_length) + 1 points (at least 2) from p1 to p2 (radians)
  // along the curve, s their distance. Writes them only when out is given
  // and the count is at most max_count; -1 when the count exceeds an int.
  static int geodetic_densify_by_length(double semi_major, double semi_minor, const Point_2D& p1,
                                        const Point_2D& p2, Geodetic_curve::Type curve,
                                        double max_length, Point_2D* out, int max_count);

  // Moves the points in place; returns how many were moved and brought
  // back. A point that cannot be brought into the geographic system or
  // back comes back as NaN. shape_preserving raises
  // Not_implemented_exception.
  static std::size_t move_points_by_distance(const std::shared_ptr<Spatial_reference>& sr,
                                             Point_2D* points, std::size_t count, double distance,
                                             double azimuth, Geodetic_curve::Type curve);

  // The distance, with the azimuths at p1 towards p2 and at p2 towards p1;
  // NaN, outputs untouched, when a point cannot be brought into the
  // geographic system. shape_preserving raises Not_implemented_exception.
  static double calculate_distance_and_azimuth(const std::shared_ptr<Spatial_reference>& sr,
                                               const Point_2D& p1, const Point_2D& p2,
                                               Geodetic_curve::Type curve, double& azimuth,
                                               double& back_azimuth);
  // The same for count pairs (p1[i], p2[i]), each distance and azimuth as
  // the call above gives it, with one move into the geographic system for
  // every point: a caller measuring many short pairs pays the move's
  // per-call cost once. azimuths may be null.
  static void calculate_distances(const std::shared_ptr<Spatial_reference>& sr, const Point_2D* p1,
                                  const Point_2D* p2, std::size_t count, Geodetic_curve::Type curve,
                                  double* distances, double* azimuths);
  // The same distances without azimuths, where a pair whose straight line
  // through the spheroid already exceeds limits[i] is not measured and
  // gets +infinity: every line along the surface is at least that long, so
  // the pair is certainly farther than its limit. A pair at or within its
  // limit gets the distance calculate_distances gives it. An infinite
  // limit measures the pair without the test (the line costs a few
  // sines: a caller passes it for pairs likely to be within).
  static void calculate_distances_within(const std::shared_ptr<Spatial_reference>& sr,
                                         const Point_2D* p1, const Point_2D* p2, std::size_t count,
                                         Geodetic_curve::Type curve, const double* limits,
                                         double* distances);

  // type: polygon, polyline or multipoint. At least 10 vertices, starting
  // on the major axis in the axis direction and running clockwise; a
  // polyline repeats its first vertex at the end.
  static std::shared_ptr<Geometry>
  construct_geodesic_ellipse(Geometry::Geometry_type type,
                             const std::shared_ptr<Spatial_reference>& sr, const Point_2D& center,
                             double semi_axis_1, double semi_axis_2, double axis_direction,
                             std::uint64_t point_count, Progress_tracker* progress);
  // The count from the maximum segment length, at most max_point_count (0
  // raises "max_point_count"); a NaN or non-positive estimate gives the
  // minimum.
  static std::shared_ptr<Geometry> construct_geodesic_ellipse2(
      Geometry::Geometry_type type, const std::shared_ptr<Spatial_reference>& sr,
      const Point_2D& center, double semi_axis_1, double semi_axis_2, double axis_direction,
      double max_segment_length, std::uint64_t max_point_count, Progress_tracker* progress);

  // The arc from the start direction clockwise through the sector angle
  // (at most a full turn), k arc and r radius vertices (each at least
  // 10): k + 2r - 3 vertices, k + 2r - 2 as a polyline, which ends on its
  // first vertex.
  static std::shared_ptr<Geometry> construct_geodesic_sector(
      Geometry::Geometry_type type, const std::shared_ptr<Spatial_reference>& sr,
      const Point_2D& center, double semi_axis_1, double semi_axis_2, double axis_direction,
      double start_direction, double sector_angle, std::uint64_t arc_point_count,
      std::uint64_t radius_point_count, Progress_tracker* progress);
  static std::shared_ptr<Geometry>
  construct_geodesic_sector2(Geometry::Geometry_type type,
                             const std::shared_ptr<Spatial_reference>& sr, const Point_2D& center,
                             double semi_axis_1, double semi_axis_2, double axis_direction,
                             double start_direction, double sector_angle, double max_segment_length,
                             std::uint64_t max_point_count, Progress_tracker* progress);

private:
  // Both batch measures: limits and azimuths may be null.
  static void measure_pairs_(const std::shared_ptr<Spatial_reference>& sr, const Point_2D* p1,
                             const Point_2D* p2, std::size_t count, Geodetic_curve::Type curve,
                             const double* limits, double* distances, double* azimuths);
};

} // namespace Geometry
} // namespace Wexo_ostrel
