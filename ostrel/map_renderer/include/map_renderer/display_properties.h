// The complete view state of one map: window, anchors, scale, rotation, zoom
// limits, wrap-around world width and the local origin GPU vertex data is
// expressed against. The map changes its own instance under its lock and
// hands copies to drawing and hit testing; every shader matrix for map
// content comes from here.
//
// Screen points given as two floats are pixels with the origin at the top
// left; display points have the origin at the bottom left, y up.
#pragma once

#include <cstdint>
#include <memory>

#include "common/runtime_environment.h"
#include "map_renderer/angle_deg.h"
#include "map_renderer/support.h"
#include "map_renderer/time_extent.h"
#include "map_renderer/world_transform.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Display_properties : public World_transform {
public:
  Display_properties(double pixels_per_inch, double inches_per_map_unit);

  static std::shared_ptr<Display_properties> create(double inches_per_map_unit,
                                                    const Geometry::Point_2D& center, double scale,
                                                    double rotation_deg, int width, int height,
                                                    int pixels_per_inch);
  std::shared_ptr<Display_properties> copy() const;

  // Navigation.
  void update_window_size(int x, int y, int width, int height);
  void center_at(const Geometry::Point_2D& p);
  void set_scale(double scale);
  void set_scale(double scale, float screen_x, float screen_y);
  void set_units_per_pixel(double units_per_pixel);
  void set_units_per_pixel(double units_per_pixel, float screen_x, float screen_y);
  void set_orientation(const Angle_deg& angle, float screen_x, float screen_y);

  // Moves the world origin to the anchor once the anchor is more than
  // 16384 pixels away from it; true when it moved.
  bool compute_world_origin();

  void query_north_aligned_visible_bounds(Geometry::Point_2D& min, Geometry::Point_2D& max) const;
  // The north-aligned visible bounds as one envelope; with wrap-around cut
  // into the central world, as one or two parts.
  Geometry::Envelope_2D north_aligned_visible_envelope() const;
  Normalized_extent_2D normalized_view_extent() const;
  // Anchor and world offset for drawing count (1 to 3) copies of wrapped
  // content; the margin (pixels) widens the view for symbols at the edges.
  void normalized_anchor_and_offset(float margin, Geometry::Point_2D& anchor, double& offset,
                                    int& count) const;
  // The same for picking: no margin, and never the left-hand extra copy.
  void normalized_anchor_and_offset(Geometry::Point_2D& anchor, double& offset) const;

  // Column layouts follow the process's graphics API; the overloads taking
  // one are for back ends that choose per call.
  void query_model_view_proj_mat(float out[16]) const;
  void query_model_view_proj_mat(float out[16], Common::Graphics_API api) const;
  void query_anti_scale_rotate_mat(float out[16], float angle_deg, bool rotate_with_map,
                                   float factor) const;
  void query_anti_scale_rotate_mat(float out[16], float angle_deg, bool rotate_with_map,
                                   float factor, Common::Graphics_API api) const;
  void query_anti_scale_rotate_tex_mat_2d(float out[16], float angle_deg, bool rotate_with_map,
                                          float factor) const;
  void query_anti_scale_rotate_tex_mat_2d(float out[16], float angle_deg, bool rotate_with_map,
                                          float factor, Common::Graphics_API api) const;
  void query_anti_scale_rotate_tex_mat_1d(float out[16]) const;

  double scale_from_units_per_pixel(double units_per_pixel) const;
  double units_per_pixel_from_scale(double scale) const;

  // Recomputes the zoom-out limit from the setting, the maximum extent and
  // the world width.
  void update_maximum_units_per_pixel_();

  // Fields the map core reads and writes directly.
  const Geometry::Point_2D& world_origin() const { return world_origin_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int window_x() const { return window_x_; }
  int window_y() const { return window_y_; }
  bool is_initialized() const { return initialized_; }
  double maximum_units_per_pixel_setting() const { return maximum_units_per_pixel_setting_; }
  void set_maximum_units_per_pixel_setting(double u) { maximum_units_per_pixel_setting_ = u; }
  bool content_changed() const { return content_changed_; }
  void set_content_changed(bool v) { content_changed_ = v; }
  bool view_changed() const { return view_changed_; }
  void set_view_changed(bool v) { view_changed_ = v; }
  int animating() const { return m_animating; }
  // Adds +1 or -1 running view animations; never below 0.
  void change_animating(int delta)
  {
    m_animating = m_animating + delta < 0 ? 0 : m_animating + delta;
  }
  double wrap_around_boundary() const { return m_wrap_around_boundary; }
  void set_wrap_around_boundary(double w) { m_wrap_around_boundary = w; }
  int world_number() const { return world_number_; }
  void set_world_number(int n) { world_number_ = n; }
  const Time_extent& time_extent() const { return time_extent_; }
  void set_time_extent(const Time_extent& t) { time_extent_ = t; }
  bool time_extent_changed() const { return time_extent_changed_; }
  void set_time_extent_changed(bool v) { time_extent_changed_ = v; }
  bool interacting() const { return interacting_; }
  void set_interacting(bool v) { interacting_ = v; }

protected:
  // A world width of 0 or less makes wrap-around meaningless: treated as off.
  bool wraps_around_() const override { return wrap_around_ && m_wrap_around_boundary > 0.0; }

private:
  Geometry::Point_2D screen_to_display_(float x, float y) const;
  // Zoom or rotate about a display point, then restore the display anchor.
  void update_about_(const Geometry::Point_2D& d, double scale, double rotation_deg,
                     bool clamp_first);
  double matrix_angle_(float angle_deg, bool rotate_with_map) const;

  Geometry::Point_2D world_origin_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t window_x_ = 0;
  std::int32_t window_y_ = 0;
  bool initialized_ = false;
  double maximum_units_per_pixel_setting_ = -1.0;
  bool content_changed_ = false;
  bool view_changed_ = false;
  std::int32_t m_animating = 0;
  double m_wrap_around_boundary = -1.0;
  std::int32_t world_number_ = 0;
  Time_extent time_extent_;
  bool time_extent_changed_ = false;
  bool interacting_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
