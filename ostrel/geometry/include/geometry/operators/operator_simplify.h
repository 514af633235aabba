// The simplify operators: simplify (type 10103) under the feature rules and
// simplify_OGC (type 10104), each with its simplicity tests.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;
struct Non_simple_result;

class Operator_simplify : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_simplify; }
  static std::shared_ptr<Operator_simplify> local();
  static std::shared_ptr<Operator_simplify> from_engine(Operator_factory& factory);

  // True for weakly and strongly simple geometries; result, when given,
  // receives the reason and the vertices of the first fault.
  virtual bool is_simple_as_feature(const Geometry& geometry,
                                    const std::shared_ptr<Spatial_reference>& sr, bool force,
                                    Non_simple_result* result, Progress_tracker* tracker) const = 0;
  bool is_simple_as_feature(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                            Progress_tracker* tracker) const
  {
    return is_simple_as_feature(geometry, sr, false, nullptr, tracker);
  }
  virtual bool is_simple_planar_DO_NOT_USE(const Geometry& geometry,
                                           const std::shared_ptr<Spatial_reference>& sr, bool force,
                                           Non_simple_result* result,
                                           Progress_tracker* tracker) const = 0;
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries,
          const std::shared_ptr<Spatial_reference>& sr, bool force,
          Progress_tracker* tracker) const = 0;
  // The input itself when nothing needs to change.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            bool force, Progress_tracker* tracker) const;

protected:
  using Operator::Operator;
};

class Operator_simplify_OGC : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_simplify_OGC; }
  static std::shared_ptr<Operator_simplify_OGC> local();
  static std::shared_ptr<Operator_simplify_OGC> from_engine(Operator_factory& factory);

  virtual bool is_simple(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                         bool force, Non_simple_result* result,
                         Progress_tracker* tracker) const = 0;
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries,
          const std::shared_ptr<Spatial_reference>& sr, bool force,
          Progress_tracker* tracker) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            bool force, Progress_tracker* tracker) const;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
