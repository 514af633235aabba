// The operator framework: every geometry operation is an operator object
// identified by its type code, obtained from an operator factory.
#pragma once

#include "geometry/geometry.h"
#include "geometry/geometry_exception.h"
#include "geometry/geometry_acceleration_degree.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Map_geometry;
class Operator_factory;
class Spatial_reference;

class Operator {
public:
  enum Operator_type : int {
    Type_relate = 1,
    Type_equals = 2,
    Type_disjoint = 3,
    Type_intersects = 4,
    Type_touches = 5,
    Type_crosses = 6,
    Type_within = 7,
    Type_contains = 8,
    Type_overlaps = 9,
    Type_append_cursors = 1000,
    Type_intersection = 10000,
    Type_union = 10001,
    Type_difference = 10002,
    Type_symmetric_difference = 10003,
    Type_clip = 10004,
    Type_cut = 10005,
    Type_reshape = 10006,
    Type_extend = 10007,
    Type_auto_complete = 10008,
    Type_distance = 10100,
    Type_buffer = 10101,
    Type_convex_hull = 10102,
    Type_simplify = 10103,
    Type_simplify_OGC = 10104,
    Type_offset = 10108,
    Type_boundary = 10109,
    Type_geodesic_buffer = 10110,
    Type_densify_by_length = 10201,
    Type_densify = 10202,
    Type_label_point = 10203,
    Type_generalize = 10204,
    Type_project = 10300,
    Type_geodetic_densify_by_length = 10310,
    Type_geodetic_length = 10311,
    Type_geodetic_area = 10312,
    Type_shape_preserving_area = 10314,
    Type_shape_preserving_length = 10315,
    Type_geodetic_distance = 10316,
    Type_shape_preserving_densify = 10317,
    Type_import_from_wexo_shape = 10400,
    Type_export_to_wexo_shape = 10401,
    Type_import_from_WKB = 10402,
    Type_export_to_WKB = 10403,
    Type_import_from_JSON = 10404,
    Type_export_to_JSON = 10405,
    Type_import_from_WKT = 10406,
    Type_export_to_WKT = 10407,
    Type_import_from_vm_shape = 10408,
    Type_export_to_vm_shape = 10409,
    Type_import_from_GeoJSON = 10410,
    Type_export_to_GeoJSON = 10411,
    Type_proximity_2D = 10500,
    Type_sub_curve = 10600,
    Type_multi_part_to_single_part = 10700
  };
  static constexpr int operator_type_count = 54;
  // Every operator code, in ascending order.
  static const Operator_type all_operator_types[operator_type_count];

  explicit Operator(Operator_factory* factory) : m_factory(factory) {}
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;
  virtual ~Operator();

  virtual Operator_type get_operator_type() const = 0;
  // Attaches accelerators to the geometry; true when one was built or a
  // sufficient one is in place. The base does nothing.
  virtual bool accelerate_geometry(Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                                   Geometry_acceleration_degree degree);
  virtual bool can_accelerate_geometry(const Geometry& geometry) const;

  // The factory that made this operator; std::bad_weak_ptr when it is not
  // owned by a shared handle or is gone.
  std::shared_ptr<Operator_factory> get_engine() const;

  // Drops every accelerator of a Polyline, Polygon or Multi_point.
  static void deaccelerate_geometry(Geometry& geometry);

private:
  Operator_factory* m_factory;
};

class Operator_factory : public std::enable_shared_from_this<Operator_factory> {
public:
  virtual ~Operator_factory();
  virtual bool is_operator_supported(Operator::Operator_type type) const = 0;
  virtual std::shared_ptr<Operator> get_operator(Operator::Operator_type type) = 0;
};

// The process-wide local factory. This base class holds no operators.
class Operator_factory_local : public Operator_factory {
public:
  // Created on first use (once, also under concurrent first calls) with
  // every operator implemented so far.
  static std::shared_ptr<Operator_factory_local>& get_instance();

  bool is_operator_supported(Operator::Operator_type) const override { return false; }
  std::shared_ptr<Operator> get_operator(Operator::Operator_type) override { return nullptr; }

  // Debug files: dump a geometry and load it back while diagnosing. Paths
  // are used as given; a null path or text is Invalid_argument_exception,
  // a file that cannot be opened, read or written completely is
  // IO_exception, and what the format operators throw passes through.
  static std::string SaveGeometryToJSONStringDbg(const Geometry& geometry,
                                                 const Spatial_reference* sr);
  static std::string SaveGeometryToJSONStringDbg(const Map_geometry& geometry);
  static std::shared_ptr<Map_geometry> LoadGeometryFromJSONStringDbg(const char* text);
  static void SaveJSONToTextFileDbg(const char* path, const Geometry& geometry,
                                    const Spatial_reference* sr);
  static std::shared_ptr<Map_geometry> LoadGeometryFromJSONFileDbg(const char* path);
  static void SaveToWKTFileDbg(const char* path, const Geometry& geometry);
  static std::shared_ptr<Geometry> LoadGeometryFromWKTFileDbg(const char* path);
  static void SaveShapeToBinaryFileDbg(const char* path, const Geometry& geometry);
  // A file whose size cannot be found (or does not fit a Byte_buffer) is
  // Out_of_range_exception "size out of range".
  static std::shared_ptr<Geometry> LoadShapeFromBinaryFileDbg(const char* path);
  // Polygons or polylines from a BGL text file, one per "*" section: lines
  // of "m x y", "l x y", "h", "a x y r1 r2 cx cy rotation cw" and "b x y"
  // (three make a cubic Bezier), ending at an empty line or the end of the
  // file. An unknown command is IO_exception; nothing read is kept.
  static std::vector<std::shared_ptr<Geometry>> LoadGeometryFromBGLFileDbg(const char* path,
                                                                           bool polygons);
};

// The accessors of the operator interface classes: C::local() and
// C::from_engine(factory) return the registered instance of C's type. Any
// factory may answer, so what it hands back is checked before it is used as
// a C: an operator of another type or class is refused as unsupported
// ("Unsupported operator."), a null answer stays null.
template <class C>
std::shared_ptr<C> operator_from_factory(Operator_factory& factory, Operator::Operator_type type)
{
  std::shared_ptr<Operator> op = factory.get_operator(type);
  if (!op)
    return nullptr;
  std::shared_ptr<C> typed =
      op->get_operator_type() == type ? std::dynamic_pointer_cast<C>(op) : nullptr;
  if (!typed)
    throw_invalid_argument_exception("Unsupported operator.");
  return typed;
}

} // namespace Geometry
} // namespace Wexo_ostrel
