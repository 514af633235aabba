// The affine view transform between map units and display pixels (origin at
// the bottom left, y up), with the zoom limits it clamps to. The view state
// of a map builds on it; drawing and hit testing convert through it.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "geometry/transformation_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class World_transform {
public:
  World_transform(double pixels_per_inch, double inches_per_map_unit);
  virtual ~World_transform() = default;

  World_transform(const World_transform&) = default;
  World_transform& operator=(const World_transform&) = default;

  // Places the map anchor at the display anchor with the given scale and
  // rotation (degrees, counter-clockwise). The scale is held within the
  // zoom limits; with clamp set and a proper maximum extent the map anchor is
  // held inside it too (its x only without wrap-around). Always true.
  bool update_transform(const Geometry::Point_2D& map_anchor,
                        const Geometry::Point_2D& display_anchor, double scale, double rotation_deg,
                        bool clamp);

  // False, leaving the output alone, for a null pointer or before the first
  // update_transform. Output may be the input.
  bool display_to_map(const Geometry::Point_2D* in, Geometry::Point_2D* out, int count) const;
  bool map_to_display(const Geometry::Point_2D* in, Geometry::Point_2D* out, int count) const;
  // Single points, for callers that know the transform is valid.
  Geometry::Point_2D display_to_map(const Geometry::Point_2D& p) const
  {
    return display_to_map_.transform(p);
  }
  Geometry::Point_2D map_to_display(const Geometry::Point_2D& p) const
  {
    return map_to_display_.transform(p);
  }

  const Geometry::Transformation_2D& map_to_display_transform() const { return map_to_display_; }
  const Geometry::Transformation_2D& display_to_map_transform() const { return display_to_map_; }

  const Geometry::Envelope_2D& maximum_extent() const { return maximum_extent_; }
  void set_maximum_extent(const Geometry::Envelope_2D& e) { maximum_extent_ = e; }
  const Geometry::Point_2D& map_anchor() const { return map_anchor_; }
  const Geometry::Point_2D& display_anchor() const { return display_anchor_; }
  double pixels_per_inch() const { return pixels_per_inch_; }
  double inches_per_map_unit() const { return inches_per_map_unit_; }
  double rotation() const { return rotation_; }
  double scale() const { return scale_; }
  double maximum_scale() const { return maximum_scale_; }
  void set_maximum_scale(double s) { maximum_scale_ = s; }
  double minimum_scale() const { return minimum_scale_; }
  void set_minimum_scale(double s) { minimum_scale_ = s; }
  double units_per_pixel() const { return units_per_pixel_; }
  double maximum_units_per_pixel() const { return maximum_units_per_pixel_; }
  void set_maximum_units_per_pixel(double u) { maximum_units_per_pixel_ = u; }
  double minimum_units_per_pixel() const { return minimum_units_per_pixel_; }
  void set_minimum_units_per_pixel(double u) { minimum_units_per_pixel_ = u; }
  bool is_wrap_around() const { return wrap_around_; }
  void set_wrap_around(bool on) { wrap_around_ = on; }
  bool is_transform_valid() const { return transform_valid_; }

protected:
  // Whether the anchor's x escapes the maximum-extent clamp; a view state
  // that knows the world width may narrow this.
  virtual bool wraps_around_() const { return wrap_around_; }

  Geometry::Transformation_2D map_to_display_;
  Geometry::Transformation_2D display_to_map_;
  Geometry::Envelope_2D maximum_extent_;
  Geometry::Point_2D map_anchor_;
  Geometry::Point_2D display_anchor_;
  double pixels_per_inch_;
  double inches_per_map_unit_;
  double rotation_ = 0.0;
  double scale_ = 0.0;
  double maximum_scale_ = 0.0;
  double minimum_scale_ = 0.0;
  double units_per_pixel_ = 0.0;
  double maximum_units_per_pixel_ = 0.0;
  double minimum_units_per_pixel_ = 0.0;
  bool wrap_around_ = false;
  bool transform_valid_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
