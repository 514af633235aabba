// Moves, turns, scales and fades one graphic of a graphics layer over time.
// Each request becomes one animation in the animator's own manager; the
// animator is their owner: at the start it reads the graphic's present
// state as the start value, at each step it writes the eased value into the
// pulse's transform, and once per pulse it hands what changed to the layer.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/point_2d.h"
#include "map_renderer/animation.h"
#include "map_renderer/animation_manager.h"
#include "map_renderer/graphics_layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphic_animator : public Animation::Animation_callback {
  struct Private_key {};

public:
  using Properties = Animation::Animation_properties;
  using Curve = Animation::Curve;

  // The animation types, which key the manager's queues.
  enum Type : int {
    scale_type = 1120,
    scale_to_type = 1130,
    move_type = 1140,
    move_to_type = 1150,
    rotate_type = 1160,
    rotate_to_type = 1170,
    alpha_to_type = 1180
  };

  static std::shared_ptr<Graphic_animator> create(const std::shared_ptr<Graphic>& graphic,
                                                  const std::shared_ptr<Graphics_layer>& layer);
  Graphic_animator(Private_key, std::shared_ptr<Graphic> graphic,
                   std::shared_ptr<Graphics_layer> layer);
  virtual ~Graphic_animator() = default;

  // Requests; std::bad_weak_ptr when the animator is not held by a shared
  // pointer. The forms without properties take delay 0 and the add mode of
  // the operation; those without duration its default duration and curve.
  void scale(float factor);
  void scale(float factor, float duration, Curve curve);
  void scale(float factor, const Properties& p);
  void scale_to(float scale);
  void scale_to(float scale, float duration, Curve curve);
  void scale_to(float scale, const Properties& p);
  void rotate(float degrees);
  void rotate(float degrees, float duration, Curve curve);
  void rotate(float degrees, const Properties& p);
  // Turns the short way, by at most 180 degrees.
  void rotate_to(float degrees);
  void rotate_to(float degrees, float duration, Curve curve);
  void rotate_to(float degrees, const Properties& p);
  void alpha_to(std::uint8_t alpha);
  void alpha_to(std::uint8_t alpha, float duration, Curve curve);
  void alpha_to(std::uint8_t alpha, const Properties& p);
  // From (0, 0) to the point, taken as a map position.
  void move(const Geometry::Point_2D& point);
  void move(const Geometry::Point_2D& point, float duration, Curve curve);
  void move(const Geometry::Point_2D& point, const Properties& p);
  // From the centre of the graphic's geometry to the point.
  void move_to(const Geometry::Point_2D& point);
  void move_to(const Geometry::Point_2D& point, float duration, Curve curve);
  void move_to(const Geometry::Point_2D& point, const Properties& p);

  void stop_move_animations();
  void stop_rotation_animations();
  void stop_scale_animations();
  void stop_alpha_animations();
  void stop_all_animations() { manager_->stop_all_animations(); }
  // Queued animations count, also those still waiting.
  bool is_moving() const;
  bool is_rotating() const;
  bool is_scaling() const;
  bool is_changing_alpha() const;

  // Once per map pulse, from one thread at a time.
  void pulse();

  void animation_step(Animation* animation) override;
  void animation_will_start(Animation* animation) override;
  void animation_did_end(Animation*) override {}

  // The end angle of rotate_to: the requested angle in [0, 360), then moved
  // by a turn when that is the shorter way from the start angle.
  static double rotate_to_end(double start, double requested);

  const std::shared_ptr<Graphic>& graphic() const { return graphic_; }

private:
  void basic_(int type, double end, double delta, const Properties& p);
  void point_(int type, const Geometry::Point_2D* start, const Geometry::Point_2D& end,
              const Properties& p);
  void queue_(const std::shared_ptr<Animation>& a, int type, const Properties& p);

  std::shared_ptr<Animation_manager> manager_;
  std::shared_ptr<Graphic> graphic_;
  std::shared_ptr<Graphics_layer> layer_;
  // Filled by the steps of one pulse, under the manager's lock, and sent
  // after it on the same thread.
  Transform_info transform_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
