// A timed change of one value the map shows: duration, delay, easing curve,
// how it meets animations of its kind already queued, and the owner told
// when it starts, steps and ends. An Animation_manager pulses it; the
// subclasses compute their value with tweened_value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Animation {
public:
  enum class Curve : int {
    linear = 0,
    ease_in_quad = 1,
    ease_out_quad = 2,
    ease_in_out_quad = 3,
    ease_in_cubic = 4,
    ease_out_cubic = 5,
    ease_in_out_cubic = 6,
    ease_in_quart = 7,
    ease_out_quart = 8,
    ease_in_out_quart = 9,
    ease_in_quint = 10,
    ease_out_quint = 11,
    ease_in_out_quint = 12,
    ease_in_sine = 13,
    ease_out_sine = 14,
    ease_in_out_sine = 15,
    ease_in_expo = 16,
    ease_out_expo = 17,
    ease_in_out_expo = 18,
    ease_in_circ = 19,
    ease_out_circ = 20,
    ease_in_out_circ = 21
  };

  enum class Add_mode : int {
    append = 0,
    replace_all = 1,
    supersede = 2,
    replace_waiting = 3,
    morph = 4
  };

  struct Animation_properties {
    float delay = 0.0f;
    float duration = 0.25f;
    Curve curve = Curve::ease_out_quad;
    Add_mode add_mode = Add_mode::append;
  };

  // The owner of animations. Animations hold it weakly: the owner holds
  // their manager, and a strong link back would keep both alive forever.
  class Animation_callback : public std::enable_shared_from_this<Animation_callback> {
  public:
    virtual void animation_step(Animation* animation) = 0;
    virtual void animation_will_start(Animation* animation) = 0;
    virtual void animation_did_end(Animation* animation) = 0;

  protected:
    ~Animation_callback() = default;
  };

  virtual ~Animation() = default;
  virtual void set_duration(float seconds) { duration_ = seconds; }
  virtual void set_delay(float seconds) { delay_ = seconds; }
  virtual void set_curve(Curve curve) { curve_ = curve; }
  virtual void set_add_mode(Add_mode mode) { add_mode_ = mode; }
  // Continue from the current value towards next's end value (next is of
  // the same subclass).
  virtual void morph_values_to_next_animation_(const std::shared_ptr<Animation>& next) = 0;
  virtual void process_step_(double elapsed_seconds) = 0;

  // One step by the manager (its lock held): waits out the delay, starts,
  // steps, and ends once the elapsed time passes the duration.
  void pulse_();
  // Starts now unless started; the owner hears of it before the flag is set.
  void set_started_();
  // Ended by a stop or a takeover: the owner hears of the end if it started.
  void cancel_();
  // Restarts the clock of a running animation (a morph).
  void restart_timer_();

  float duration() const { return duration_; }
  float delay() const { return delay_; }
  Curve curve() const { return curve_; }
  Add_mode add_mode() const { return add_mode_; }
  std::int32_t type() const { return type_; }
  void set_type(std::int32_t type) { type_ = type; }
  bool started() const { return started_; }
  bool ended() const { return ended_; }
  bool canceled() const { return canceled_; }
  std::shared_ptr<Animation_callback> callback() const { return callback_.lock(); }
  void set_callback(const std::shared_ptr<Animation_callback>& cb) { callback_ = cb; }
  const std::shared_ptr<Animation>& superseded() const { return superseded_; }
  void set_superseded(std::shared_ptr<Animation> a) { superseded_ = std::move(a); }
  // Extra numbers for the owner; the map animator keeps a screen point here.
  std::vector<double>& parameters() { return parameters_; }
  const std::vector<double>& parameters() const { return parameters_; }
  void apply(const Animation_properties& p);

protected:
  Animation() = default;

private:
  bool timer_started_ = false;
  double start_time_ = 0.0;
  bool delay_timer_started_ = false;
  double delay_start_time_ = 0.0;
  Add_mode add_mode_ = Add_mode::append;
  float duration_ = 0.25f;
  float delay_ = 0.0f;
  Curve curve_ = Curve::ease_out_quad;
  std::int32_t type_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool canceled_ = false;
  std::weak_ptr<Animation_callback> callback_;
  std::shared_ptr<Animation> superseded_;
  std::vector<double> parameters_;
};

// One tweened number; parameter is the amount a relative request asked for.
class Basic_animation : public Animation {
public:
  static std::shared_ptr<Basic_animation> create()
  {
    return std::shared_ptr<Basic_animation>(new Basic_animation);
  }
  void morph_values_to_next_animation_(const std::shared_ptr<Animation>& next) override;
  void process_step_(double t) override;

  double from = std::numeric_limits<double>::quiet_NaN();
  double to = std::numeric_limits<double>::quiet_NaN();
  double current = std::numeric_limits<double>::quiet_NaN();
  double previous = std::numeric_limits<double>::quiet_NaN();
  double parameter = std::numeric_limits<double>::quiet_NaN();

private:
  Basic_animation() = default;
};

// A point tweened in x and y with the same curve.
class Point_animation : public Animation {
public:
  Point_animation();
  void morph_values_to_next_animation_(const std::shared_ptr<Animation>& next) override;
  void process_step_(double t) override;

  Geometry::Point_2D from, to, current, previous;
};

// The easing equations: t elapsed, b start, c change, d duration.
double linear_tween(double t, double b, double c, double d);
double ease_in_quad(double t, double b, double c, double d);
double ease_out_quad(double t, double b, double c, double d);
double ease_in_out_quad(double t, double b, double c, double d);
double ease_in_cubic(double t, double b, double c, double d);
double ease_out_cubic(double t, double b, double c, double d);
double ease_in_out_cubic(double t, double b, double c, double d);
double ease_in_quart(double t, double b, double c, double d);
double ease_out_quart(double t, double b, double c, double d);
double ease_in_out_quart(double t, double b, double c, double d);
double ease_in_quint(double t, double b, double c, double d);
double ease_out_quint(double t, double b, double c, double d);
double ease_in_out_quint(double t, double b, double c, double d);
double ease_in_sine(double t, double b, double c, double d);
double ease_out_sine(double t, double b, double c, double d);
double ease_in_out_sine(double t, double b, double c, double d);
double ease_in_expo(double t, double b, double c, double d);
double ease_out_expo(double t, double b, double c, double d);
double ease_in_out_expo(double t, double b, double c, double d);
double ease_in_circ(double t, double b, double c, double d);
double ease_out_circ(double t, double b, double c, double d);
double ease_in_out_circ(double t, double b, double c, double d);

// The curve's equation; NaN for a value outside the 22 curves.
double tweened_value(Animation::Curve curve, double t, double b, double c, double d);

} // namespace Map_renderer
} // namespace Wexo_ostrel
