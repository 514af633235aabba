// Animated navigation: each pan, zoom or rotate request becomes one timed
// animation queued by type in the animator's manager, which the map pulses.
// The animator is the animations' owner: at the start it reads the start
// values from the map, at each step it applies the eased value, at the end
// it lowers the map's animation count. Requests come from the host; starts,
// steps and ends run on the thread that pulses the map.
#pragma once

#include <memory>

#include "geometry/point_2d.h"
#include "map_renderer/animation.h"
#include "map_renderer/animation_manager.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Map;

class Map_animator : public Animation::Animation_callback {
  struct Private_key {};

public:
  using Properties = Animation::Animation_properties;

  enum Type : int {
    zoom_by_factor = 1000,
    zoom_to_resolution_type = 1010,
    zoom_to_scale_type = 1020,
    zoom_to_resolution_long = 1030,
    pan_by_offset = 1040,
    pan_to_point = 1050,
    pan_continuous = 1060,
    rotate_by = 1070,
    rotate_to_angle = 1080
  };

  static std::shared_ptr<Map_animator> create(const std::shared_ptr<Map>& map);
  Map_animator(Private_key, const std::shared_ptr<Map>& map);
  virtual ~Map_animator() = default;

  // Requests. Factors, resolutions and scales that are 0, negative or not
  // finite, and offsets or angles that are not finite, queue nothing and
  // give false. std::bad_weak_ptr when the animator is not shared.
  bool zoom(float factor);
  bool zoom(float factor, const Properties& p);
  bool zoom(float factor, float x, float y);
  bool zoom(float factor, float x, float y, const Properties& p);
  bool zoom_to(double resolution);
  bool zoom_to(double resolution, const Properties& p);
  bool zoom_to(double resolution, const Geometry::Point_2D& center);
  bool zoom_to(double resolution, const Geometry::Point_2D& center, const Properties& p);
  bool zoom_to_scale(double scale, const Geometry::Point_2D& center);
  bool zoom_to_scale(double scale, const Geometry::Point_2D& center, const Properties& p);
  bool zoom_to_scale(double scale, const Properties& p);
  bool zoom_to_resolution(double resolution);
  bool zoom_to_resolution(double resolution, float x, float y);
  bool zoom_to_resolution(double resolution, float x, float y, float duration);
  bool zoom_to_resolution(double resolution, const Properties& p);
  bool pan(float dx, float dy);
  bool pan(float dx, float dy, const Properties& p);
  bool pan_to(const Geometry::Point_2D& p);
  // Delay 0; a new pan takes over from a running one at the next pulse.
  bool pan_to(const Geometry::Point_2D& p, float duration, Animation::Curve curve);
  bool pan_to(const Geometry::Point_2D& p, const Properties& props);
  bool pan_continuous_to(const Geometry::Point_2D& p);
  bool pan_continuous_to(const Geometry::Point_2D& p, const Properties& props);
  bool rotate(float degrees);
  bool rotate(float degrees, const Properties& p);
  bool rotate(float degrees, float x, float y);
  bool rotate(float degrees, float x, float y, const Properties& p);
  // Turns the short way, by at most 180 degrees. False when the map is gone.
  bool rotate_to(float degrees);
  // Delay 0; replaces any rotation under way.
  bool rotate_to(float degrees, float duration, Animation::Curve curve);
  bool rotate_to(float degrees, const Properties& p);
  bool rotate_to(float degrees, float x, float y);
  bool rotate_to(float degrees, float x, float y, const Properties& p);

  void pulse() { manager_->pulse(); }
  void stop_pan_animations();
  void stop_zoom_animations();
  void stop_rotation_animations();
  void stop_all_animations() { manager_->stop_all_animations(); }
  bool is_panning() const;
  bool is_zooming() const;
  bool is_rotating() const;
  bool has_pending_animations() const { return manager_->animating(); }

  void animation_step(Animation* animation) override;
  void animation_will_start(Animation* animation) override;
  void animation_did_end(Animation* animation) override;

  // The properties of the forms without them.
  static Properties properties(float duration, Animation::Curve curve, Animation::Add_mode mode);

private:
  bool queue_(const std::shared_ptr<Animation>& a, int type, const Properties& p);
  bool basic_(int type, double to, double parameter, const double* point, const Properties& p);
  bool rotate_to_(float degrees, const double* point, const Properties& p);
  void clamp_resolution_(Map& map, double& to) const;

  std::weak_ptr<Map> map_;
  std::shared_ptr<Animation_manager> manager_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
