// The densify operators and sub-curve: densify (type 10202) adds vertices so
// that no piece is longer than a length, and curves become chords within a
// deviation and an angle; densify by length (10201) is densify with the
// length only; sub-curve (10600) cuts the stretch between two distances
// along a polyline or a polygon's boundary.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Progress_tracker;

class Operator_densify : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_densify; }
  static std::shared_ptr<Operator_densify> local();
  static std::shared_ptr<Operator_densify> from_engine(Operator_factory& factory);

  // Limits of 0 or less are off; a max length of 0 or less raises
  // Invalid_argument_exception (empty message). Angles above pi/2 act as
  // pi/2. A result of more than 2^31 - 1 vertices is refused with
  // Invalid_argument_exception naming the limits, before any is made.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries, double max_length,
          double max_deviation, double max_angle, Progress_tracker* progress) const = 0;
  // The same on one geometry, without the length check, so that a caller
  // can flatten curves by deviation alone. A geometry that needs nothing is
  // returned itself; an envelope always comes back as a polygon.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            double max_length, double max_deviation,
                                            double max_angle, Progress_tracker* progress) const;

protected:
  using Operator::Operator;
};

class Operator_densify_by_length : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_densify_by_length; }
  static std::shared_ptr<Operator_densify_by_length> local();
  static std::shared_ptr<Operator_densify_by_length> from_engine(Operator_factory& factory);

  // Both forms raise Invalid_argument_exception (empty message) for a max
  // length of 0 or less.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries, double max_length,
          Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            double max_length, Progress_tracker* progress) const;

protected:
  using Operator::Operator;
};

class Operator_sub_curve : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_sub_curve; }
  static std::shared_ptr<Operator_sub_curve> local();
  static std::shared_ptr<Operator_sub_curve> from_engine(Operator_factory& factory);

  // The part between the two distances along the paths, as a polyline (the
  // input itself when the range covers a whole polyline). Relative
  // distances are fractions of the total length. from > to raises
  // "fromDistance is greater than toDistance", a NaN distance
  // Invalid_argument_exception with an empty message.
  virtual std::shared_ptr<Multi_path> get_sub_curve(std::shared_ptr<Multi_path> multi_path,
                                                    double from_distance, double to_distance,
                                                    bool relative) const = 0;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
