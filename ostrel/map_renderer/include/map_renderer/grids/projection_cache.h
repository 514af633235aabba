// The map's spatial reference with the transformations grid code projects
// through, each built once: grids project many short lines and single
// points on every pulse, and a layer's levels share one cache. Projection
// failures never throw out of the point forms: they give NaN or false.
//
// Threads: no lock; one layer's renderers use it from the pulse thread.
#pragma once

#include <memory>
#include <vector>

#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Operator_project;
class Projection_transformation;
class Spatial_reference;
} // namespace Geometry
namespace Map_renderer {

class Projection_cache {
  struct Private_key {};

public:
  using Sr_ptr = std::shared_ptr<Geometry::Spatial_reference>;
  using Geometry_ptr = std::shared_ptr<Geometry::Geometry>;
  using Transformation_ptr = std::shared_ptr<Geometry::Projection_transformation>;

  // Null for a null reference.
  static std::shared_ptr<Projection_cache> create(const Sr_ptr& reference);
  Projection_cache(Private_key, Sr_ptr reference);
  virtual ~Projection_cache() = default;

  const Sr_ptr& spatial_reference() const { return reference_; }
  // Whether the reference wraps around, asked once.
  bool is_pannable();
  // Whether points from the system with this ID reach the wrap-around
  // reference without a datum step: there a point's x follows from its
  // longitude alone and its y from its latitude alone. Uses only
  // transformations made before, as the wkid point forms do.
  bool is_cylindrical_from(int wkid);

  // The cached transformation from `sr` into the reference, made on first
  // use; null when none can be made.
  Transformation_ptr get_or_create_transformation_(const Sr_ptr& sr);
  // A cached transformation from the reference with this ID; never makes one.
  Transformation_ptr get_transformation_(int wkid) const;

  // Into the reference. Null for a null geometry; the geometry itself when
  // `sr` is the reference or when no transformation is known.
  Geometry_ptr project_to(const Sr_ptr& sr, const Geometry_ptr& geometry);
  Geometry_ptr project_to(int wkid, const Geometry_ptr& geometry) const;
  // Out of the reference into `sr`.
  Geometry_ptr project_from(const Sr_ptr& sr, const Geometry_ptr& geometry);
  // The same for a geometry whose envelope the reference's valid area holds
  // clear of its edges (`valid_area_holds_clear`): clipping to that area
  // would keep it whole, so it is not clipped, which costs far more than
  // projecting a small outline.
  Geometry_ptr project_from_inside(const Sr_ptr& sr, const Geometry_ptr& geometry);

  // Points: out is NaN where the point cannot be projected; false only when
  // projecting failed altogether. The wkid forms use only transformations
  // made before (a renderer's init makes the one from 4326).
  bool project_to(const Sr_ptr& sr, const Geometry::Point_2D& in, Geometry::Point_2D& out);
  bool project_to(int wkid, const Geometry::Point_2D& in, Geometry::Point_2D& out) const;
  bool project_from(const Sr_ptr& sr, const Geometry::Point_2D& in, Geometry::Point_2D& out);
  // Many points in one call of the project operator (each alone when some
  // cannot be projected, so that each gets its own NaN): a call costs far
  // more than a point, and a grid projects a few dozen points per pulse.
  bool project_to(int wkid, const Geometry::Point_2D* in, int count, Geometry::Point_2D* out) const;
  bool project_from(const Sr_ptr& sr, const Geometry::Point_2D* in, int count,
                    Geometry::Point_2D* out);

private:
  Transformation_ptr inverse_of_(const Sr_ptr& sr, bool clip_to_valid_area = true);
  Geometry_ptr project_geometry_from_(const Sr_ptr& sr, const Geometry_ptr& geometry,
                                      bool clip_to_valid_area);
  bool project_points_(const Sr_ptr& sr, bool inverse, const Geometry::Point_2D* in, int count,
                       Geometry::Point_2D* out);
  bool transform_point_(const Transformation_ptr& transformation, const Geometry::Point_2D& in,
                        Geometry::Point_2D& out) const;
  bool transform_points_(const Transformation_ptr& transformation, const Geometry::Point_2D* in,
                         int count, Geometry::Point_2D* out) const;

  Sr_ptr reference_;
  // Looked up once: every point form goes through it.
  std::shared_ptr<Geometry::Operator_project> project_op_;
  std::vector<Transformation_ptr> transformations_;
  // The inverse of each transformation above, and that inverse without the
  // clip to the reference's valid area, each made on first use.
  std::vector<Transformation_ptr> inverses_;
  std::vector<Transformation_ptr> unclipped_inverses_;
  bool pannable_known_ = false;
  bool pannable_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
