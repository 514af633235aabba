// The implementation of the projection operator and the cursor that
// projects one geometry after another.
#pragma once

#include "geometry/envelope.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_project.h"
#include "geometry/point.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference_impl;

class Operator_project_local final : public Operator_project {
public:
  explicit Operator_project_local(Operator_factory* factory) : Operator_project(factory) {}

  std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geoms,
          const std::shared_ptr<Projection_transformation>& transformation,
          Progress_tracker* progress) const override;
  std::shared_ptr<Geometry>
  execute(const std::shared_ptr<Geometry>& geom,
          const std::shared_ptr<Projection_transformation>& transformation,
          Progress_tracker* progress) const override;
  int transform(const std::shared_ptr<Projection_transformation>& transformation,
                const Point_2D* src, unsigned n, Point_2D* dst) const override;
  int transform(const std::shared_ptr<Projection_transformation>& transformation,
                const Point_3D* src, unsigned n, Point_3D* dst) const override;
  std::shared_ptr<Geometry>
  fold_into_360_range(const std::shared_ptr<Geometry>& geom,
                      const std::shared_ptr<Spatial_reference>& sr) const override;
  std::shared_ptr<Geometry>
  fold_into_360_range_geodetic(const std::shared_ptr<Geometry>& geom,
                               const std::shared_ptr<Spatial_reference>& sr,
                               Geodetic_curve::Type curve_type) const override;
  std::shared_ptr<Geometry> normalize_geometry(const std::shared_ptr<Geometry>& geom,
                                               const std::shared_ptr<Spatial_reference>& sr,
                                               double x) const override;
};

// Projects each geometry of its input cursor with one transformation. The
// per-type roads are public so that the array road can be reached directly.
class OperatorProjectCursor final : public Geometry_cursor {
public:
  OperatorProjectCursor(std::shared_ptr<Geometry_cursor> input,
                        std::shared_ptr<Projection_transformation> transformation,
                        Progress_tracker* progress);
  ~OperatorProjectCursor() override;

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return ID_; }

  std::shared_ptr<Geometry> project(const std::shared_ptr<Geometry>& g);
  std::shared_ptr<Point> ProjectPoint(const Point& p);
  std::shared_ptr<Multi_point> ProjectMultiPoint(const Multi_point& mp);
  std::shared_ptr<Envelope> ProjectEnvelope(const Envelope& e);
  std::shared_ptr<Multi_path> ProjectPolyPath(const Multi_path& mp);
  // src and dst may be the same array; indices (optional, n entries) receive
  // the source positions of the survivors.
  unsigned project_array_2D(const Point_2D* src, unsigned n, Point_2D* dst, unsigned* indices);
  // Whether the array road gives these points what the multipoint road
  // gives them: always from a geographic input; from a projected one when
  // clipping to no horizon or to a rectangle that holds every point clear
  // of its edges, or without clipping when, on a pannable input, every x
  // lies inside the half-open pannable extent: there neither road moves a
  // point (the multipoint road folds by the points' envelope).
  bool array_road_matches_multipoint_road(const Point_2D* src, unsigned n) const;

private:
  // The geographic input side of points: snap (geographic) or clip and
  // unproject (projected). False when nothing survives.
  bool input_side_points_(Geometry& g, bool loose_test);
  // Points of g kept by the input's projected horizon.
  bool clip_points_to_PCS_horizon_(Geometry& g);
  double output_fold_center_() const;
  void refuse_one_sided_local_() const;

  std::shared_ptr<Geometry_cursor> input_;
  std::shared_ptr<Projection_transformation> transformation_;
  int ID_ = -1;
  Progress_tracker* progress_;
  bool clip_to_input_horizon_;
  bool clip_to_output_horizon_;
  std::shared_ptr<Spatial_reference_impl> in_;
  std::shared_ptr<Spatial_reference_impl> out_;
  int tin_ = 0;
  int tout_ = 0;
  double c_ = 0.0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
