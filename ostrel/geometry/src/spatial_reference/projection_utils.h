// Helpers between the geometry engine and the projection engine: coordinate
// systems as text; the drivers that move coordinates between geographic and
// projected systems and between datums; folding of longitudes into one turn;
// unwrapping across the 180th meridian; horizon clipping, snapping and pole
// bits; and geodetic crossings of a meridian or the equator. All static, no
// state; arrays and geometries are changed in place unless a result is
// returned.
#pragma once

#include "geometry/envelope_1d.h"
#include "geometry/envelope_2d.h"
#include "geometry/geodetic_curve.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include "pe/pe_geodesy_wrappers.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Multi_vertex_geometry;
class Point;
class Polygon;
class Projection_transformation;
class Spatial_reference;
class Spatial_reference_impl;

class Projection_utils {
public:
  // Written under every element's stored name, then upper-cased.
  static std::string get_WKT_for_caching(const WEXO_Torvik_PE::PeCoordsys* cs);
  static std::string get_WKT_for_caching(const WEXO_Torvik_PE::PeVertcs* vcs);
  // verbosity -1, 0, 1 (authorities: none, outermost, all); else
  // Invalid_argument_exception "verbosity".
  static std::string get_WKT(const WEXO_Torvik_PE::PeCoordsys* cs, int verbosity);
  static std::string get_WKT(const WEXO_Torvik_PE::PeVertcs* vcs, int verbosity);
  // The combined horizontal-and-vertical text.
  static std::string get_WKT(const char* name, const WEXO_Torvik_PE::PeCoordsys* cs,
                             const WEXO_Torvik_PE::PeVertcs* vcs, int verbosity);

  // Engine drivers; pcs is the projected spatial reference. Batches of 1000.
  static void PE_geog_to_proj(const Spatial_reference_impl& pcs, Point_2D* points, unsigned count);
  static void PE_geog_to_proj(const Spatial_reference_impl& pcs, Point& point);
  static void PE_geog_to_proj(const Spatial_reference_impl& pcs, Multi_vertex_geometry& geometry);

  // A pannable projection repeats in x, so a longitude half a turn from the
  // central meridian may come out of the engine on the wrong edge. Each
  // point is kept on the side of the centre that its input was on. Sides
  // are taken against the extent's centre, so a false easting does not move
  // the test.
  struct Side_fix {
    bool active = false;
    double width = 0.0, threshold = 0.0, centre = 0.0, input_centre = 0.0;

    // value: the engine's result; input: what was handed to the engine.
    void apply(double& value, double input) const;
    void set(const Envelope_2D& extent, double input_centre_x);
  };

  // PE_geog_to_proj of multi-vertex geometries with what it reads of the
  // projected system on every call (the engine's forward setup, the side
  // repair) read once: the same positions, for a caller that keeps it.
  class Geog_to_proj_once {
  public:
    explicit Geog_to_proj_once(const Spatial_reference_impl& pcs);
    void apply(Multi_vertex_geometry& geometry) const;
    void apply(Point_2D* points, unsigned count) const;

  private:
    WEXO_Torvik_PE::PeProjcsForward forward_;
    Side_fix fix_;
  };
  // center NaN acts as 0; a non-zero center keeps longitudes within half a
  // turn of it and skips the pannable-side correction.
  static void PE_proj_to_geog_center(const Spatial_reference_impl& pcs, double center,
                                     Point& point);
  static void PE_proj_to_geog_center(const Spatial_reference_impl& pcs, double center,
                                     Point_2D* points, unsigned count);
  static void PE_proj_to_geog_center(const Spatial_reference_impl& pcs, double center,
                                     Multi_vertex_geometry& geometry);

  // Datum steps of the transformation (or the prime-meridian and unit change
  // when it has none). True when datum steps ran.
  static bool PE_geog_to_geog(const Projection_transformation& transformation, Point& point,
                              bool pole_handling);
  static bool PE_geog_to_geog(const Projection_transformation& transformation,
                              Multi_vertex_geometry& geometry, bool pole_handling);
  static bool PE_geog_to_geog(const Projection_transformation& transformation, Point_2D* points,
                              unsigned count, bool pole_handling);
  // True when the transformation has no datum steps and no prime-meridian
  // or unit change, so that the calls above leave every position as it is.
  static bool PE_geog_to_geog_keeps_positions(const Projection_transformation& transformation);

  // Folding of values, arrays and geometries into one period.
  static double normalize_x(double x, const Envelope_1D& interval);
  static double InverseNormalizeX(double x, double x1, double x2, const Envelope_1D& interval);
  static void fold_geometry(Point_2D* points, unsigned count, double xmin, double width,
                            const std::shared_ptr<Spatial_reference>& sr, bool exclusive_max);
  static void fold_into_360_degree_range(Point_2D* points, unsigned count,
                                         const std::shared_ptr<Spatial_reference_impl>& sr,
                                         double center);
  static void fold_into_360_degree_PCS_range(Point_2D* points, unsigned count,
                                             const Envelope_2D& extent,
                                             const std::shared_ptr<Spatial_reference_impl>& sr,
                                             double center);
  static std::shared_ptr<Geometry> fold_geometry(const std::shared_ptr<Geometry>& geometry,
                                                 double xmin, double width,
                                                 const std::shared_ptr<Spatial_reference>& sr,
                                                 bool in_place, double densify_distance,
                                                 bool exclusive_max);
  static std::shared_ptr<Geometry>
  fold_into_360_degree_range(const std::shared_ptr<Geometry>& geometry,
                             const std::shared_ptr<Spatial_reference_impl>& sr, double center,
                             bool in_place, double densify_distance);
  // Invalid_argument_exception when sr is not pannable.
  static std::shared_ptr<Geometry>
  fold_into_360_degree_PCS_range(const std::shared_ptr<Geometry>& geometry,
                                 const std::shared_ptr<Spatial_reference_impl>& sr, double center,
                                 bool in_place, double densify_distance);
  static std::shared_ptr<Multi_path>
  geo_normalize_pannable(const std::shared_ptr<Multi_path>& geometry,
                         const std::shared_ptr<Spatial_reference_impl>& sr, double center,
                         double densify_distance);

  // Unwraps paths across the 180th meridian; mode 0 repairs polygon holes,
  // other modes fold and rebuild polygons.
  static std::shared_ptr<Multi_path>
  geo_normalize(const std::shared_ptr<Multi_path>& geometry,
                const std::shared_ptr<Spatial_reference_impl>& sr, double center,
                double densify_distance, int mode);

  // Horizons, snapping and poles.
  static unsigned intersect_with_GCS_horizon(Point_2D* points, unsigned count, unsigned* indices,
                                             const std::shared_ptr<Spatial_reference_impl>& pcs);
  // The same against a given horizon (null: no limit in longitude), in
  // geographic units where one degree is u.
  static unsigned intersect_with_horizon_(Point_2D* points, unsigned count, unsigned* indices,
                                          const Geometry* horizon, bool inclusive, double u,
                                          double tolerance);
  static std::shared_ptr<Geometry>
  intersect_with_GCS_horizon(const std::shared_ptr<Geometry>& geometry,
                             const std::shared_ptr<Spatial_reference_impl>& pcs);
  static unsigned intersect_array_with_polygon(const Polygon& horizon, const Spatial_reference* sr,
                                               Point_2D* points, unsigned count, unsigned* indices);
  static int get_ring_pole_bits(const Polygon& polygon, int ring, const Spatial_reference_impl& sr);
  // The pole part of get_ring_pole_bits for given pole positions (NaN: the
  // projection has no such pole point).
  static int ring_pole_bits_(const Polygon& polygon, int ring, const Point_2D* north,
                             const Point_2D* south);
  static std::shared_ptr<Geometry>
  clip_geometry_from_top_and_bottom(const std::shared_ptr<Geometry>& geometry,
                                    const std::shared_ptr<Spatial_reference>& sr);
  static Point_2D snap_to_horizon_envelope(const Point_2D& point, const Envelope_2D& extent,
                                           double tolerance);
  static void snap_to_horizon_envelope(Geometry& geometry, const Envelope_2D& extent,
                                       double tolerance);

  // Geodetic crossings; angles in radians.
  static std::shared_ptr<Geometry>
  insert_geodetic_points(const std::shared_ptr<Multi_path>& geometry,
                         const std::shared_ptr<Spatial_reference_impl>& sr,
                         Geodetic_curve::Type type, bool meridian, double axis);
  static double intersect_with_meridian_(double a, double e2, Point_2D p1, Point_2D p2,
                                         double longitude, Geodetic_curve::Type type);
  static double intersect_with_equator_(double a, double e2, Point_2D p1, Point_2D p2,
                                        Geodetic_curve::Type type);
  static bool angle_lies_between(double a, double b, double c);
};

// x snapped onto the nearer x bound of extent when it lies less than the
// tolerance outside it.
double snap_x_(double x, const Envelope_2D& extent, double tolerance);

} // namespace Geometry
} // namespace Wexo_ostrel
