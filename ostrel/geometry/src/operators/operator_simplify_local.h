// The local simplify operators and their cursors, which simplify one input
// geometry per next.
#pragma once

#include "geometry/operators/operator_simplify.h"
#include "geometry/progress_tracker.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares the feature and OGC simplify operators and the lazy cursor they both return. Each
// operator overrides the cursor form of execute and inherits the single-geometry form, which calls
// back into that override. The cursor keeps the input, the spatial reference and the flags between
// calls, so one set of options applies to the whole sequence.
class Operator_simplify_local final : public Operator_simplify {
public:
  explicit Operator_simplify_local(Operator_factory* factory) : Operator_simplify(factory) {}

  using Operator_simplify::execute;
  using Operator_simplify::is_simple_as_feature;
  // Declaring this override would hide the base overloads of the same name; the using declarations
  // above keep them callable on this class.
  bool is_simple_as_feature(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                            bool force, Non_simple_result* result,
                            Progress_tracker* tracker) const override;
  bool is_simple_planar_DO_NOT_USE(const Geometry& geometry,
                                   const std::shared_ptr<Spatial_reference>& sr, bool force,
                                   Non_simple_result* result,
                                   Progress_tracker* tracker) const override;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           const std::shared_ptr<Spatial_reference>& sr, bool force,
                                           Progress_tracker* tracker) const override;
};

class Operator_simplify_OGC_local final : public Operator_simplify_OGC {
public:
  explicit Operator_simplify_OGC_local(Operator_factory* factory) : Operator_simplify_OGC(factory)
  {
  }

  using Operator_simplify_OGC::execute;
  bool is_simple(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr, bool force,
                 Non_simple_result* result, Progress_tracker* tracker) const override;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           const std::shared_ptr<Spatial_reference>& sr, bool force,
                                           Progress_tracker* tracker) const override;
};

// One cursor class for both rule sets; ogc picks the rule set.
class OperatorSimplifyCursor final : public Geometry_cursor {
public:
  // Throws an invalid argument exception when input is null. The cursor shares ownership of input
  // and advances it, so pulling from input elsewhere would make this cursor skip geometries.
  OperatorSimplifyCursor(const std::shared_ptr<Geometry_cursor>& input,
                         const std::shared_ptr<Spatial_reference>& sr, bool force,
                         Progress_tracker* tracker, bool ogc);

  std::shared_ptr<Geometry> next() override;
  // Meaningful only after next has returned a geometry; before the first pull it is -1.
  int get_geometry_ID() override { return m_geometry_id; }

private:
  std::shared_ptr<Geometry> simplify_(const std::shared_ptr<Geometry>& geometry);

  std::shared_ptr<Geometry_cursor> m_input;
  std::shared_ptr<Spatial_reference> m_sr;
  // Held by value and built from the caller's pointer; simplify_ passes the address of this member
  // to the helper.
  Progress_tracker m_tracker;
  int m_geometry_id = -1;
  bool m_force;
  // True selects simplify_OGC, false SimplifyAsFeature.
  bool m_ogc;
};

} // namespace Geometry
} // namespace Wexo_ostrel
