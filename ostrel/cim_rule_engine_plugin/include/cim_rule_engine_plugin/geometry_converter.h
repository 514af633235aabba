// A tactical graphic is placed by a few control points while the map draws
// a derived geometry (an arrow body, a circle, a rectangle, parallel lines,
// a template stretched onto three points). The converter turns control
// point text into that geometry by conversion type ("GCT_" names) and a
// drawn geometry back into control point text. Widths, offsets and radii
// (in map units) and azimuths (degrees) travel in the texture-1D and
// texture-2D vertex attributes at vertex 0, ordinate 0.
//
// Control point text: x "," y per point, points joined by ";"; "," and ";"
// separate alike. Output uses fixed notation with 5 decimals.
//
// Threading: no lock. A converter and its projection cache are used under
// the dictionary's lock, one thread at a time.
#pragma once

#include "cim_rule_engine/rule_engine.h"
#include "cim_rule_engine_plugin/projection_cache.h"

#include "geometry/geometry.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/point.h"
#include "geometry/point_2d.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

class Geometry_converter {
  struct Private_key {};

public:
  // Attribute keys (values in metres and degrees).
  static const std::string attr_radius;
  static const std::string attr_width;
  static const std::string attr_length;
  static const std::string attr_orientation;

  // Keeps only a weak reference to the cache; the owner keeps it alive.
  static std::shared_ptr<Geometry_converter> create(const std::shared_ptr<Projection_cache>& cache);
  Geometry_converter(Private_key, const std::shared_ptr<Projection_cache>& cache);

  // The derived geometry in the cache's reference spatial reference, or
  // empty: no points, an unknown type, too few points, a coordinate that is
  // not finite, a size attribute that is no finite number or out of range,
  // or a cache that no longer exists. Geometry operator failures propagate.
  std::shared_ptr<Geometry::Geometry>
  control_points_to_geometry(const std::string& control_points,
                             const std::shared_ptr<Geometry::Spatial_reference>& control_sr,
                             const Cim_rule_engine::Symbol_attributes& attributes,
                             const std::string& conversion_type);
  // Control point text in the control spatial reference; empty for an
  // unknown type, an empty geometry, a geometry with fewer vertices than the
  // type reads, or a cache that no longer exists.
  std::string
  control_points_from_geometry(const std::shared_ptr<Geometry::Geometry>& geometry,
                               const std::shared_ptr<Geometry::Spatial_reference>& control_sr,
                               const std::string& conversion_type);
  // Every conversion type except "GCT_Indeterminate".
  static bool control_points_are_derivable(const std::string& conversion_type);
  // Empties points and refills them from the text; a last lone value is
  // dropped, a token that starts with no number reads 0.
  static void control_points_string_to_points(const std::string& control_points,
                                              std::vector<Geometry::Point_2D>& points);
  // The text form of points, as control_points_from_geometry writes it.
  static std::string points_to_control_points_string(const std::vector<Geometry::Point_2D>& points);

  // Support of the constructions.
  // 1 when c is left of the directed line a to b, -1 right, 0 on it.
  static int side_(const Geometry::Point_2D& a, const Geometry::Point_2D& b,
                   const Geometry::Point_2D& c);
  // Degrees in [0, 360): 0 along +y, 90 along +x.
  static double calculate_azimuth(double x1, double y1, double x2, double y2);
  // The unit vector of an azimuth in degrees.
  static Geometry::Point_2D direction_of_azimuth(double degrees);
  // Metres in units of the reference spatial reference; 0 for 0 or less.
  double convert_length_from_meters_to_map_distance_units_(double metres) const;
  // Writes the planar distance between a and b as texture-1D into target
  // (nothing when target is empty).
  void measure_map_distance_and_add_as_texture_1D_value_(
      const Geometry::Geometry& a, const Geometry::Geometry& b,
      const std::shared_ptr<Geometry::Polyline>& target) const;
  std::shared_ptr<Geometry::Point> get_point_in_map_coordinates_(
      const Geometry::Point_2D& point,
      const std::shared_ptr<Geometry::Spatial_reference>& control_sr) const;
  // The geometry in the reference spatial reference.
  std::shared_ptr<Geometry::Geometry>
  project_(const std::shared_ptr<Geometry::Geometry>& geometry,
           const std::shared_ptr<Geometry::Spatial_reference>& control_sr) const;
  std::shared_ptr<Geometry::Geometry>
  simplify_(const std::shared_ptr<Geometry::Geometry>& geometry) const;

private:
  std::shared_ptr<Projection_cache> cache_() const;

  std::weak_ptr<Projection_cache> cache_ref_;
  std::shared_ptr<Geometry::Operator_simplify> simplify_op_;
};

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
