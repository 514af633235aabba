// The precision grid of a spatial reference: false origins and cells per
// unit for xy, z and m, the tolerances by which coordinates count as equal,
// and whether the grid is 32-bit, 53-bit (held in doubles) or absent.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/vertex_description.h"

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference_precision_descriptor {
public:
  enum Precision : int { enum_integer_32 = 0, enum_integer_64 = 1, enum_floating_point = 2 };

  // The default: floating, origins 0, units 1, tolerances 100 epsilon.
  Spatial_reference_precision_descriptor();

  void set_grid_params(double false_x, double false_y, double xy_units);
  void set_z_params(double false_z, double z_units);
  void set_m_params(double false_m, double m_units);
  void set_precision(Precision precision) { precision_ = precision; }
  // Invalid_argument_exception for a semantics other than xy, z, m.
  void set_tolerance(Vertex_description::Semantics semantics, double tolerance);

  // The stored tolerance, or the grid's ten cells when that is coarser.
  double get_tolerance(Vertex_description::Semantics semantics) const;
  bool equals(const Spatial_reference_precision_descriptor& other) const;
  Envelope_2D get_xy_grid_range() const;
  static double get_limit_float();
  // A floating descriptor for data within the envelope.
  void initialize_2D(const Envelope_2D& envelope, double tolerance);
  // Keeps the number of cells across the grid within the storage limit.
  void snap_precision_();

  double get_false_x() const { return false_x_; }
  double get_false_y() const { return false_y_; }
  double get_xy_units() const { return xy_units_; }
  double get_false_z() const { return false_z_; }
  double get_z_units() const { return z_units_; }
  double get_false_m() const { return false_m_; }
  double get_m_units() const { return m_units_; }
  double get_stored_tolerance(Vertex_description::Semantics semantics) const;
  Precision get_precision() const { return precision_; }
  // The grid's cell limit for an integer kind (0 for floating).
  static double grid_limit(Precision precision);

private:
  double false_x_ = 0.0;
  double false_y_ = 0.0;
  double xy_units_ = 1.0;
  double false_z_ = 0.0;
  double z_units_ = 1.0;
  double false_m_ = 0.0;
  double m_units_ = 1.0;
  double xy_tolerance_;
  double z_tolerance_;
  double m_tolerance_;
  Precision precision_ = enum_floating_point;
};

} // namespace Geometry
} // namespace Wexo_ostrel
