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
  virtual std::vector<std::string> calculate_covering_geohashes(const Envelope_2D& envelope, int reserved) const = 0;
  virtual std::vector<std::string> calculate_geohash_neighbours(const std::string& geohash) const = 0;
  virtual std::string calculate_geohash_neighbour(const std::string& geohash, int east_west,
                                                  int north_south) const = 0;

  virtual bool is_pannable() const = 0;
  virtual Envelope_2D get_pannable_extent() const = 0;
  virtual Envelope_2D get_full_world_extent() const = 0;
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
  static std::shared_ptr<Spatial_reference> create_local(const std::shared_ptr<Unit>& unit,
                                                         const Spatial_reference_precision_descriptor& descriptor);
  static std::shared_ptr<Spatial_reference> create_with_new_precision(
      const Spatial_reference& sr, const Spatial_reference_precision_descriptor& descriptor);

  static bool is_valid_horizontal_wkid(int wkid);
  static bool is_valid_vertical_wkid(int wkid);
  static bool is_valid_spatial_reference_wkt(const char* wkt);

  static void query_precision_descriptor(const Spatial_reference& sr, Spatial_reference_precision_descriptor& out);
  void query_precision_descriptor(Spatial_reference_precision_descriptor& out) const;

  static void set_pedata_folder(const char* folder);
  static std::string get_pedata_folder();

protected:
  Spatial_reference() = default;
  ~Spatial_reference() = default;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
