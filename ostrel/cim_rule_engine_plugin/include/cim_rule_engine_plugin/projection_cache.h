// Control points of tactical graphics move between the spatial reference
// they are given in and one reference spatial reference (the map's) many
// times, a few points at a time. The cache keeps every transformation it
// makes, one per distinct input spatial reference, so each is made once.
//
// Threading: no lock. The list of transformations is read and appended
// without synchronisation; the owning rule engine uses its cache (and the
// geometry converter that projects through it) under the dictionary's
// lock, one thread at a time.
#pragma once

#include "geometry/geometry.h"
#include "geometry/operators/operator_project.h"
#include "geometry/point_2d.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <functional>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

class Projection_cache {
  struct Private_key {};

public:
  // Empty for an empty reference.
  static std::shared_ptr<Projection_cache>
  create(const std::shared_ptr<Geometry::Spatial_reference>& reference);

  Projection_cache(Private_key, std::shared_ptr<Geometry::Spatial_reference> reference);
  virtual ~Projection_cache() = default;
  Projection_cache(const Projection_cache&) = delete;
  Projection_cache& operator=(const Projection_cache&) = delete;

  const std::shared_ptr<Geometry::Spatial_reference>& reference() const { return reference_; }

  // The geometry in the reference spatial reference: the very object given
  // when it is in the reference object itself, or when no transformation
  // can be made (nothing is cached then, so the next call tries again); an
  // empty result for an empty geometry. Failures of the projection
  // propagate.
  std::shared_ptr<Geometry::Geometry>
  project_to(const std::shared_ptr<Geometry::Spatial_reference>& input,
             const std::shared_ptr<Geometry::Geometry>& geometry);
  // By well-known id: only a transformation made before is used; the
  // geometry passes through otherwise.
  std::shared_ptr<Geometry::Geometry>
  project_to(int wkid, const std::shared_ptr<Geometry::Geometry>& geometry);
  // The point forms: false, out unchanged, when the projection fails.
  bool project_to(const std::shared_ptr<Geometry::Spatial_reference>& input,
                  const Geometry::Point_2D& in, Geometry::Point_2D& out);
  bool project_to(int wkid, const Geometry::Point_2D& in, Geometry::Point_2D& out);
  // A geometry of the reference spatial reference in the output one,
  // through the inverse of the cached transformation.
  std::shared_ptr<Geometry::Geometry>
  project_from(const std::shared_ptr<Geometry::Spatial_reference>& output,
               const std::shared_ptr<Geometry::Geometry>& geometry);

  // The transformations made so far, in the order they were made.
  std::size_t transformation_count() const { return transformations_.size(); }

private:
  std::shared_ptr<Geometry::Projection_transformation>
  get_or_create_transformation_(const std::shared_ptr<Geometry::Spatial_reference>& input);
  std::shared_ptr<Geometry::Projection_transformation> get_transformation_(int wkid) const;
  // The projected geometry, or the geometry itself without a transformation.
  std::shared_ptr<Geometry::Geometry>
  project_(const std::shared_ptr<Geometry::Geometry>& geometry,
           const std::shared_ptr<Geometry::Projection_transformation>& transformation);
  bool project_point_(bool same_reference, const Geometry::Point_2D& in, Geometry::Point_2D& out,
                      const std::function<std::shared_ptr<Geometry::Geometry>(
                          const std::shared_ptr<Geometry::Geometry>&)>& project);

  std::shared_ptr<Geometry::Spatial_reference> reference_;
  std::shared_ptr<Geometry::Operator_project> project_op_;
  std::vector<std::shared_ptr<Geometry::Projection_transformation>> transformations_;
};

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
