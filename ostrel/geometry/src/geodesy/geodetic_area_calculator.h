// The area of a polygon on the ellipsoid with its vertices joined by
// geodetic curves. Loxodromes and geodesics have closed forms (the area
// between each segment and the equator). Great ellipses, normal sections,
// geodesic polygons of mostly short edges and the few the closed form does
// not cover are measured as the planar area in an equal-area projection
// plus, for every long edge, the sliver between the projected chord and
// the projected curve, refined until it settles. One calculator serves
// one call.
#pragma once

#include "geodesy/geodetic_curve_line.h"
#include "geometry/geodetic_curve.h"
#include "geometry/point_2d.h"
#include "geometry/transformation_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope_2D;
class Geometry;
class Polygon;
class Progress_tracker;
class Projection_transformation;
class Spatial_reference;
class Spatial_reference_impl;

// The eccentricity terms of the loxodrome area, made once per polygon.
struct Loxodrome_area_constants {
  explicit Loxodrome_area_constants(double eccentricity_squared);
  double e, one_plus_e, one_minus_e, c3, c4, c5, a, b;
};

// The values of one latitude that the loxodrome area reads. A reflected
// record stands for the opposite latitude.
struct Loxodrome_area_variables {
  void initialize(double phi, double e, double a, double b);
  double s() const { return reflected ? -v1 : v1; }
  double one_plus_s() const { return reflected ? v3 : v2; }
  double one_minus_s() const { return reflected ? v2 : v3; }
  double w() const { return v4; }
  double c() const { return reflected ? v6 : v5; }
  double d() const { return reflected ? v5 : v6; }
  double ee() const { return reflected ? v8 : v7; }
  double f() const { return reflected ? v7 : v8; }
  double l() const { return reflected ? -v9 : v9; }
  double m() const { return reflected ? -v10 : v10; }
  // The isometric latitude.
  double psi(double e) const { return l() - e * m(); }
  Loxodrome_area_variables reflect() const
  {
    Loxodrome_area_variables r = *this;
    r.reflected = !reflected;
    return r;
  }

  double v1, v2, v3, v4, v5, v6, v7, v8, v9, v10;
  bool reflected = false;
};

class Geodetic_area_calculator {
public:
  // Invalid_argument_exception (empty message) for a null or local spatial
  // reference; the shape-preserving type is not handled here (internal
  // error "release assert").
  Geodetic_area_calculator(const std::shared_ptr<Spatial_reference>& sr,
                           Geodetic_curve::Type curve_type, Progress_tracker* progress);

  double calculate(const Geometry& geometry);

  // The area per unit a² between the loxodrome (λ1, V1)→(λ2, V2) and the
  // equator, both ends north of it (after reflection).
  static double loxodrome_area_(const Loxodrome_area_constants& k, double lambda1,
                                Loxodrome_area_variables v1, double lambda2,
                                Loxodrome_area_variables v2);

private:
  double execute_polygon_geodetic_area_(const Polygon& polygon);
  // A chord of the projected polygon with the curve it stands for. Every
  // level asks for points along the curve, so its line record is set up once.
  struct Curve_segment {
    Point_2D a, b; // ends in the equal-area system
    double length; // of the curve from the start
    Geodetic_curve_line line;
  };
  struct Equal_area_polygon {
    std::shared_ptr<Spatial_reference> system;
    double total_area = 0.0;             // of the projected vertices
    std::vector<Curve_segment> segments; // those long enough to refine
    // The settled slivers of the short chords, whose curves are parabolas
    // to far below the tolerance: found once, never refined.
    double short_correction = 0.0;
  };
  struct Short_chord;
  static double short_chord_correction(const Spatial_reference_impl& ea,
                                       std::vector<Short_chord>& chords);
  Equal_area_polygon prepare_equal_area_polygon_(const Polygon& polygon,
                                                 const std::shared_ptr<Spatial_reference>& ea);
  // The projected curve points one level found, per segment in order of
  // their parameter. A level splits wherever the level before it split, so
  // it finds most of its points here and computes only the new ones; a
  // point is a function of its segment and parameter alone, so the areas
  // are those of computing every point anew.
  struct Curve_point_memo {
    struct Entry {
      double t;
      Point_2D p;
    };
    std::vector<Entry> previous, current;
    std::vector<std::size_t> previous_start, current_start; // a range per segment, then the end
  };
  double execute_clipped_polygon_geodetic_area_(const Equal_area_polygon& polygon, int level,
                                                Curve_point_memo& memo);
  std::shared_ptr<Spatial_reference>
  get_equal_area_PCS_instance_(const std::shared_ptr<Spatial_reference>& radians,
                               const Envelope_2D& envelope);
  double loxodrome_area_(const Polygon& polygon);
  // The geodesic area summed in closed form over the edges of a polygon in
  // radians; false, with nothing summed, for a polygon it does not cover
  // (an edge over 180° of longitude, nearly antipodal ends, a pole to pole
  // edge) or one of mostly short edges, which the projected measure takes
  // as fast and nearer the exact area.
  bool geodesic_area_in_closed_form_(const Polygon& polygon, double& area);

  double m_semi_major_axis = 0.0;
  double m_eccentricity_squared = 0.0;
  std::shared_ptr<Spatial_reference> m_spatial_reference;
  std::shared_ptr<Spatial_reference> m_gcs;
  std::shared_ptr<Projection_transformation> m_sr_to_gcs;
  Geodetic_curve::Type m_curve_type;
  Progress_tracker* m_progress_tracker;
  Transformation_2D m_to_radians;
};

} // namespace Geometry
} // namespace Wexo_ostrel
