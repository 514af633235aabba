// Most paths a map projects from longitude and latitude lie well inside
// both systems' valid areas and need no datum step. For those, the input
// side's snap to the pannable edge, the datum step and the output side's
// cut at the horizon all leave every vertex where it is, and only the
// projection engine has work to do. A transformation works out once the
// box in which that holds, so the projection road can tell such a path (or
// an array of points) by its vertices and go straight to the engine.
#pragma once

#include "geometry/envelope_2d.h"
#include "spatial_reference/projection_utils.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Projection_transformation;

class Projection_plain_road {
public:
  // The box of a geographic-to-projected transformation without datum
  // steps; none for any other transformation.
  explicit Projection_plain_road(const Projection_transformation& transformation);

  // True when every vertex of the path is finite and inside the box and its
  // segments are all straight, so that its envelope is its vertices' box.
  bool covers(const Multi_path& path) const;
  // The same for points: every one finite and inside the box.
  bool covers(const Point_2D* points, unsigned count) const;
  // The output system's projection of a geographic path, as
  // Projection_utils::PE_geog_to_proj gives it; only where covers was true.
  void project(Multi_path& path) const;
  void project(Point_2D* points, unsigned count) const;

private:
  bool inside_(const Point_2D* points, unsigned count) const;

  bool usable_ = false;
  Envelope_2D box_;
  std::unique_ptr<const Projection_utils::Geog_to_proj_once> engine_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
