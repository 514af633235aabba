// Carries geometries of one request between the locator's own spatial
// reference (the internal one, of its reference data) and the caller's
// (the client one): search extents and reverse locations go in, candidate
// locations come out. Made on the stack per request; with no client
// reference, or one the transformation finds equal, nothing is projected
// and geometries pass through as the very objects given.
#pragma once

#include "geometry/point_2d.h"

#include <functional>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Operator_project;
class Projection_transformation;
class Spatial_reference;
} // namespace Geometry

namespace Geocoding {

class Geometry_reprojector {
public:
  // How the transformation between two references is made; the projection
  // engine's cached choice unless a test gives its own.
  using Transformation_maker = std::function<std::shared_ptr<Geometry::Projection_transformation>(
      const std::shared_ptr<Geometry::Spatial_reference>& input,
      const std::shared_ptr<Geometry::Spatial_reference>& output)>;

  explicit Geometry_reprojector(Transformation_maker make = nullptr);
  ~Geometry_reprojector();
  Geometry_reprojector(const Geometry_reprojector&) = delete;
  Geometry_reprojector& operator=(const Geometry_reprojector&) = delete;

  // Either reference null, or both equal: projection is off.
  // Unsupported_projection_transformation_exception when the transformation
  // between them lacks one of its references.
  void initialize(const std::shared_ptr<Geometry::Spatial_reference>& internal_sr,
                  const std::shared_ptr<Geometry::Spatial_reference>& client_sr);

  // std::invalid_argument "geometry" for a null geometry; the operator's
  // errors pass through.
  std::shared_ptr<Geometry::Geometry> project(const std::shared_ptr<Geometry::Geometry>& geometry,
                                              bool to_internal) const;
  std::shared_ptr<Geometry::Geometry>
  to_internal(const std::shared_ptr<Geometry::Geometry>& geometry) const
  {
    return project(geometry, true);
  }
  std::shared_ptr<Geometry::Geometry>
  to_client(const std::shared_ptr<Geometry::Geometry>& geometry) const
  {
    return project(geometry, false);
  }

  // Projects points of x and y alone to the client reference in one pass,
  // in place. False, with nothing changed, when projection is on and some
  // geometry is no such point or a point would be dropped: those are then
  // projected one by one. scratch holds the coordinates on the way; a
  // caller that keeps it between requests spares a large allocation and
  // its release per request.
  bool points_to_client(std::vector<std::shared_ptr<Geometry::Geometry>>& geometries,
                        std::vector<Geometry::Point_2D>& scratch) const;
  bool points_to_client(std::vector<std::shared_ptr<Geometry::Geometry>>& geometries) const
  {
    std::vector<Geometry::Point_2D> scratch;
    return points_to_client(geometries, scratch);
  }

  bool projects() const { return project_ != nullptr; }

private:
  void clear_();

  Transformation_maker make_;
  std::shared_ptr<Geometry::Projection_transformation> to_internal_;
  std::shared_ptr<Geometry::Projection_transformation> to_client_;
  std::shared_ptr<Geometry::Operator_project> project_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
