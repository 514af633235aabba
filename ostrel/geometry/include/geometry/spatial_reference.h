// Spatial references: what the coordinates of a geometry mean. A horizontal
// coordinate system (geographic, projected, or none for a local system), an
// optional vertical system, the units and the precision grid. Made only by
// the static factories, always as shared objects; equal coordinate systems
// share one engine value, so equality and hashing take constant time.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "geometry/spatial_reference_precision_descriptor.h"
#include "geometry/unit.h"
#include "geometry/vertex_description.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Projection_transformation;

class Spatial_reference : public std::enable_shared_from_this<Spatial_reference> {
public:
  typedef int Code;
  enum Coordinate_system_type : int { local = 0, geographic = 1, projected = 2 };

  virtual double get_tolerance(Vertex_description::Semantics semantics) const = 0;
  virtual int get_coordinate_system_type() const = 0;
  // The ID as given at creation (a superseded code stays as given).
  virtual int get_ID() const = 0;
  virtual int get_latest_ID() const = 0;
  virtual int get_old_ID() const = 0;
  virtual int get_vertical_ID() const = 0;
  virtual int get_latest_vertical_ID() const = 0;
  virtual int get_old_vertical_ID() const = 0;
  // Empty for a local system.
  virtual std::string get_text() const = 0;
  // verbosity -1 (no authorities), 0 (outermost) or 1 (all).
  virtual std::string get_text_extended(int verbosity) const = 0;
  virtual std::shared_ptr<Unit> get_unit() const = 0;
  virtual std::shared_ptr<Unit> get_vertical_unit() const = 0;
  // Itself for a geographic system; Invalid_call_exception for a local one.
  virtual std::shared_ptr<Spatial_reference> get_GCS() const = 0;
  virtual bool has_vertical_coordinate_system() const = 0;

  // Geohash cells of the geographic system's longitude-latitude grid;
  // positions and envelopes are in the geographic system's coordinates.
  virtual Envelope_2D from_geohash_to_GCS_envelope(const std::string& geohash) const = 0;
  // length 0..25; Invalid_argument_exception otherwise.
  virtual std::string to_geohash(const Point_2D& point, int length) const = 0;
  virtual std::string calculate_containing_geohash(const Envelope_2D& envelope) const = 0;
  virtual std::vector<std::string> calculate_covering_geohashes(const Envelope_2D& envelope,
                                                                int reserved) const = 0;
  virtual std::vector<std::string>
  calculate_geohash_neighbours(const std::string& geohash) const = 0;
  virtual std::string calculate_geohash_neighbour(const std::string& geohash, int east_west,
                                                  int north_south) const = 0;

  // Coordinate notations, worked out on the geographic system; points are
  // in this system's coordinates. The defaults refuse with
  // Invalid_call_exception, as a system without coordinates does.
  enum Mgrs_conversion_mode : int {
    mgrs_automatic = 0,
    mgrs_new_style = 256,
    mgrs_old_style = 512,
    mgrs_new_with_180_in_zone_01 = 4352,
    mgrs_old_with_180_in_zone_01 = 4608
  };
  // 0: the latitude band letter follows the zone; else the hemisphere.
  enum Utm_conversion_mode_flags : int { utm_latitude_band = 0, utm_hemisphere = 1 };
  // 0: parsing yields the cell centre; else its lower-left corner.
  enum Global_area_conversion_mode_flags : int { gars_center = 0, gars_lower_left = 1 };
  struct Spheroid_data {
    double semi_major_axis = 0.0;
    double eccentricity_squared = 0.0;
    double semi_minor_axis = 0.0;
    double flattening = 0.0;
  };
  virtual std::vector<std::string> to_military_grid(Mgrs_conversion_mode mode, int numOfDigits,
                                                    bool rounding, bool add_spaces,
                                                    const std::vector<Point_2D>& points) const;
  virtual std::vector<std::string>
  to_united_states_national_grid(int numOfDigits, bool rounding, bool add_spaces,
                                 const std::vector<Point_2D>& points) const;
  virtual std::vector<std::string>
  to_universal_transverse_mercator(Utm_conversion_mode_flags mode, bool add_spaces,
                                   const std::vector<Point_2D>& points) const;
  virtual std::vector<std::string>
  to_world_geographic_reference(const std::vector<Point_2D>& points, int numOfDigits,
                                bool rounding) const;
  virtual std::vector<std::string> to_global_area(const std::vector<Point_2D>& points) const;
  virtual std::vector<std::string> to_degree_minute_second(const std::vector<Point_2D>& points,
                                                           int numOfDigits) const;
  virtual std::vector<std::string> to_degree_decimal_minute(const std::vector<Point_2D>& points,
                                                            int numOfDigits) const;
  virtual std::vector<std::string> to_decimal_degree(const std::vector<Point_2D>& points,
                                                     int numOfDigits) const;
  virtual std::vector<Point_2D> from_military_grid(const std::vector<std::string>& strings,
                                                   Mgrs_conversion_mode mode) const;
  virtual std::vector<Point_2D>
  from_united_states_national_grid(const std::vector<std::string>& strings) const;
  virtual std::vector<Point_2D>
  from_universal_transverse_mercator(Utm_conversion_mode_flags mode,
                                     const std::vector<std::string>& strings) const;
  virtual std::vector<Point_2D>
  from_world_geographic_reference(const std::vector<std::string>& strings) const;
  virtual std::vector<Point_2D> from_global_area(const std::vector<std::string>& strings,
                                                 Global_area_conversion_mode_flags mode) const;
  virtual std::vector<Point_2D>
  from_degree_minute_second(const std::vector<std::string>& strings) const;
  virtual std::vector<Point_2D>
  from_degree_decimal_minute(const std::vector<std::string>& strings) const;
  virtual std::vector<Point_2D> from_decimal_degree(const std::vector<std::string>& strings) const;
  // The angle, in radians, of true north measured clockwise from grid north
  // at a point in this reference's coordinates: 0 for a geographic
  // reference, NaN where a projected point cannot be unprojected.
  virtual double convergence_angle(const Point_2D& point) const;
  virtual void query_spheroid_data(Spheroid_data& out) const;

  virtual bool is_pannable() const = 0;
  virtual Envelope_2D get_pannable_extent() const = 0;
  virtual Envelope_2D get_full_world_extent() const = 0;
  // Whether the rectangle lies inside this projected reference's valid
  // area, clear of its boundary: clipping a shape inside the rectangle to
  // that area leaves the shape as it is. False when unknown.
  virtual bool valid_area_holds_clear(const Envelope_2D&) const { return false; }
  virtual bool equals(const Spatial_reference& other) const = 0;
  virtual bool equal_horizontal(const Spatial_reference& other) const = 0;
  virtual bool equal_vertical(const Spatial_reference& other) const = 0;
  virtual int get_hash_code() const = 0;
  // New engine objects owned by the caller; null for local / no vertical.
  virtual void* get_pe_coordsys_copy() const = 0;
  virtual void* get_pe_vertcs_copy() const = 0;
  virtual std::shared_ptr<Projection_transformation> get_SR_to_GCS_transform() const = 0;
  virtual std::shared_ptr<Projection_transformation> get_GCS_to_SR_transform() const = 0;

  static std::shared_ptr<Spatial_reference> create(int wkid);
  static std::shared_ptr<Spatial_reference> create(int wkid, int vcs_wkid);
  static std::shared_ptr<Spatial_reference> create(const std::string& wkt);
  static std::shared_ptr<Spatial_reference> create(const char* wkt);
  // Engine objects (PeCoordsys*, PeVertcs* or null); the caller keeps them.
  static std::shared_ptr<Spatial_reference> create(void* pe_coordsys, void* pe_vertcs);
  static std::shared_ptr<Spatial_reference> create_local();
  static std::shared_ptr<Spatial_reference> create_local(const std::shared_ptr<Unit>& unit);
  static std::shared_ptr<Spatial_reference>
  create_local(const std::shared_ptr<Unit>& unit,
               const Spatial_reference_precision_descriptor& descriptor);
  static std::shared_ptr<Spatial_reference>
  create_with_new_precision(const Spatial_reference& sr,
                            const Spatial_reference_precision_descriptor& descriptor);

  static bool is_valid_horizontal_wkid(int wkid);
  static bool is_valid_vertical_wkid(int wkid);
  static bool is_valid_spatial_reference_wkt(const char* wkt);

  static void query_precision_descriptor(const Spatial_reference& sr,
                                         Spatial_reference_precision_descriptor& out);
  void query_precision_descriptor(Spatial_reference_precision_descriptor& out) const;

  static void set_pedata_folder(const char* folder);
  static std::string get_pedata_folder();

protected:
  Spatial_reference() = default;
  ~Spatial_reference() = default;
};

} // namespace Geometry
} // namespace Wexo_ostrel
