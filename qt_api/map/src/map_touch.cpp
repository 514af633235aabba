// Touch gestures of the public map: one finger pans and flings, two fingers
// pinch (zoom) and, when enabled, rotate; a double tap zooms in, a
// two-finger tap zooms out; a rotation left close to north springs back.
// Positions are the item's logical pixels.
#include "map_impl.h"

#include "qt_api/map_view.h"

#include "map_renderer/map.h"
#include "map_renderer/map_animator.h"

#include <QLineF>

#include <cmath>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// The application took the running touch sequence (it accepted its press).
bool touch_taken = false;

// Both pinch limits compare ratios of the current finger distance to the distance at press. With
// fingers pressed 200 pixels apart, the pinch starts once the distance has changed by more than 10
// pixels, and each further zoom needs more than 2.
constexpr double pinch_start = 0.05;
constexpr double pinch_step = 0.01;
constexpr double rotation_start_degrees = 18.5;
constexpr double rotation_step_degrees = 0.2;
constexpr double spring_back_degrees = 12.5;
constexpr double fling_speed = 300.0; // logical pixels per second
constexpr qint64 two_finger_tap_ms = 150;
constexpr qint64 double_tap_ms = 500;
constexpr double tap_distance = 30.0;

using Touch_point = QTouchEvent::TouchPoint;

// Keeps the event's order, so first() is the same finger for as long as that finger stays down and
// the order holds. The list is empty when every finger has lifted, so callers check before they
// index.
QList<Touch_point> active_points(const QTouchEvent& event)
{
  QList<Touch_point> active;
  for (const Touch_point& p : event.touchPoints())
    if (p.state() != Qt::TouchPointReleased)
      active.append(p);
  return active;
}

Map_impl::Touch_spot midpoint(const Touch_point& a, const Touch_point& b)
{
  return {(a.pos() + b.pos()) / 2, (a.scenePos() + b.scenePos()) / 2, (a.screenPos() + b.screenPos()) / 2};
}

Map_impl::Touch_spot spot(const Touch_point& p) { return {p.pos(), p.scenePos(), p.screenPos()}; }

// Qt constructs events as accepted. Clearing the flag here lets the callers read isAccepted()
// after an emit as "a handler took this". A release reports no buttons held, as Qt does for the
// last button up.
QMouseEvent mouse_at(QEvent::Type type, const Map_impl::Touch_spot& s, Qt::MouseButton button)
{
  QMouseEvent e(type, s.pos, s.scene_pos, s.screen_pos, button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  e.setAccepted(false);
  return e;
}

// Tests a square, not a circle, and excludes the limit itself: an offset of (29, 29) is near
// although it is about 41 pixels long, while (30, 0) is not.
bool near(const QPointF& a, const QPointF& b)
{
  return std::fabs(a.x() - b.x()) < tap_distance && std::fabs(a.y() - b.y()) < tap_distance;
}

// Degrees into (-180, 180].
double half_turn(double degrees) { return degrees > 180.0 ? degrees - 360.0 : degrees; }

} // namespace

// An event that offer_ reports as taken never reaches the gesture code below; only the pending
// press-and-hold is dropped. Any type other than begin, update and end, such as a cancel, abandons
// the gesture without a click or a fling.
bool Map_impl::touch_event(QTouchEvent& event, bool accepted)
{
  if (offer_(event, accepted, &Map_impl::touch)) {
    cancel_press_and_hold_();
    return true;
  }
  // A view that handles touch updates decides on acceptance itself; for any other view, or none,
  // the event is accepted here.
  if (!(view_ && view_->handles_touch_updates()))
    event.setAccepted(true);
  switch (event.type()) {
  case QEvent::TouchBegin:
    touch_begin_(event);
    break;
  case QEvent::TouchUpdate:
    touch_update_(event);
    break;
  case QEvent::TouchEnd:
    touch_end_(event);
    break;
  default:
    touch_reset_();
    break;
  }
  return event.isAccepted();
}

// Clears what the previous sequence left before anything is emitted. last_tap_ is deliberately not
// among the cleared state, since a double tap spans two sequences.
void Map_impl::touch_begin_(QTouchEvent& event)
{
  touch_active_ = true;
  // -1 marks that no ratio has been taken yet; real ratios are never negative. The NaN in
  // rotation_reference_ plays the same part for the angle.
  pinch_ratio_ = -1;
  pinching = panning = rotating = false;
  pan_fingers_ = 0;
  velocity_x_ = velocity_y_ = 0;
  velocity_sample_.invalidate();
  pinch_press_.reset();
  // A finger put down stops a fling that is still running.
  if (animator_)
    animator_->stop_pan_animations();
  touch_start_.invalidate();
  rotation_reference_ = std::numeric_limits<double>::quiet_NaN();
  first_tap_candidate_.reset();
  second_tap_candidate_.reset();
  cancel_press_and_hold_();

  const QList<Touch_point> active = active_points(event);
  if (!active.isEmpty()) {
    QMouseEvent press = mouse_at(QEvent::MouseButtonPress, spot(active.first()), Qt::LeftButton);
    emit mouse_press(press);
    // A handler that accepts the press owns the whole sequence: touch_update_ then ignores it and
    // touch_end_ only resets. The timers below stay invalid, so no tap can come of it.
    if (press.isAccepted()) {
      touch_taken = true;
      return;
    }
  }
  velocity_sample_.start();
  touch_start_.start();
  const QList<Touch_point>& points = event.touchPoints();
  // Two fingers landing in one event are a tap candidate at once. Forgetting the last tap keeps a
  // one-finger tap made earlier from pairing with a later one across this touch.
  if (points.size() == 2 && points[0].state() == Qt::TouchPointPressed && points[1].state() == Qt::TouchPointPressed) {
    last_tap_.invalidate();
    first_tap_candidate_ = midpoint(points[0], points[1]);
  } else if (points.size() == 1) {
    pending_hold_point_ = points[0].pos();
    has_pending_hold_point_ = true;
    press_and_hold_timer_.start(800);
  }
}

// The order matters: an active magnifier takes the finger first, then movement may cancel the
// hold, and only then do pinch, rotation and pan run. Pinch comes before pan because a zoom step
// clears the fling velocity that the pan samples.
void Map_impl::touch_update_(QTouchEvent& event)
{
  if (touch_taken)
    return;
  const QList<Touch_point> active = active_points(event);
  if (active.isEmpty()) {
    if (!event.touchPoints().isEmpty()) {
      QMouseEvent release = mouse_at(QEvent::MouseButtonRelease, spot(event.touchPoints().first()), Qt::LeftButton);
      end_magnifier_interaction_(release);
    }
  } else {
    const QPointF p = active.first().pos();
    if (!has_pending_hold_point_)
      magnifier_active_ = false;
    if (magnifier_active_) {
      pending_hold_point_ = p;
      show_magnifier_(p);
      QMouseEvent move = mouse_at(QEvent::MouseMove, spot(active.first()), Qt::LeftButton);
      emit mouse_move(move);
      if (move.isAccepted())
        end_magnifier_interaction_(move);
      return;
    }
    if (has_pending_hold_point_ && (std::fabs(p.x() - pending_hold_point_.x()) > pan_tolerance ||
                                    std::fabs(p.y() - pending_hold_point_.y()) > pan_tolerance))
      has_pending_hold_point_ = false;
    if (active.size() >= 2)
      touch_pinch_and_rotate_(active);
    touch_pan_(event, active);
  }
  // Gets all the points, lifted ones included, because the second tap candidate is recognised by a
  // finger that has just lifted.
  touch_two_finger_candidates_(event.touchPoints());
}

// Follows the first two fingers by their start positions, which stay fixed while a finger is down.
// A third finger is ignored, and once one of the pair lifts, a finger pressed elsewhere does not
// replace it until touch_begin_ clears the pair.
void Map_impl::touch_pinch_and_rotate_(const QList<Touch_point>& active)
{
  if (!core_map_)
    return;
  if (!pinch_press_)
    pinch_press_ = std::make_pair(active[0].startPos(), active[1].startPos());
  QList<Touch_point> counted;
  for (const Touch_point& p : active)
    if (p.startPos() == pinch_press_->first || p.startPos() == pinch_press_->second)
      counted.append(p);
  if (counted.size() < 2)
    return;
  const Touch_point& a = counted[0];
  const Touch_point& b = counted[1];
  const double press_distance = QLineF(a.startPos(), b.startPos()).length();
  // Two fingers reported at one start position would make the ratio below a division by zero.
  if (press_distance <= 0)
    return;
  const double ratio = QLineF(a.pos(), b.pos()).length() / press_distance;
  const QPointF centre = (a.pos() + b.pos()) / 2 * pixel_ratio_;
  if (!pinching) {
    if (pinch_ratio_ < 0) {
      pinch_ratio_ = ratio;
    } else if (zoom_by_pinching && std::fabs(pinch_ratio_ - ratio) > pinch_start) {
      pinching = true;
      pinch_base_ = core_map_->units_per_pixel();
      pinch_ratio_ = ratio;
    }
  } else if (std::fabs(pinch_ratio_ - ratio) > pinch_step) {
    // Computed from the scale saved at pinch start, not from the current one, so steps do not
    // accumulate error. With a base of 4 units per pixel and fingers spread from 100 to 200 pixels
    // apart, the ratio is 2 and the new scale 2.
    core_map_->set_units_per_pixel(pinch_base_ / ratio, static_cast<float>(centre.x()), static_cast<float>(centre.y()));
    pinch_ratio_ = ratio;
    // Zooming must not end in a fling, so the speed gathered so far is dropped.
    velocity_x_ = velocity_y_ = 0;
    velocity_sample_.invalidate();
  }
  if (!rotation_by_pinching)
    return;
  const double angle = half_turn(QLineF(a.pos(), b.pos()).angle());
  const double reference =
      half_turn(std::isnan(rotation_reference_) ? QLineF(a.startPos(), b.startPos()).angle() : rotation_reference_);
  double d = reference - angle;
  if (d >= 360.0)
    d = 0;
  if (!rotating) {
    if (std::fabs(d) <= rotation_start_degrees)
      return;
    // Takes the start threshold off the first turn so that the map does not jump: at d = 20 it
    // turns by 1.5 degrees. Later turns are measured from the angle stored below.
    rotating = true;
    d += d > 0 ? -rotation_start_degrees : rotation_start_degrees;
  } else if (std::fabs(d) <= rotation_step_degrees) {
    return;
  }
  rotation_reference_ = angle;
  core_map_->set_orientation(rotation() - d, static_cast<float>(centre.x()), static_cast<float>(centre.y()));
}

// Two fingers pan by their midpoint, any other number by the first finger. The move is offered as
// a mouse move first, and a handler that accepts it holds the map still for this event.
void Map_impl::touch_pan_(QTouchEvent& event, const QList<Touch_point>& active)
{
  if (!core_map_)
    return;
  const QPointF current = active.size() == 2 ? (active[0].pos() + active[1].pos()) / 2 : active[0].pos();
  QMouseEvent move = mouse_at(QEvent::MouseMove, spot(active.first()), Qt::LeftButton);
  emit mouse_move(move);
  if (move.isAccepted())
    return;
  QPointF& reference = active.size() == 2 ? two_finger_reference_ : one_finger_reference_;
  if (panning) {
    // When a finger joins or lifts, the tracked position switches between finger and midpoint.
    // Re-anchoring makes this step a move of zero instead of a jump. It also happens on the first
    // step of each pan, since pan_fingers_ starts at 0.
    if (active.size() != pan_fingers_ || active.size() != event.touchPoints().size()) {
      reference = current;
      pan_fingers_ = active.size();
    }
    const QPointF d = current - reference;
    reference = current;
    // Touch positions are logical pixels and the core map takes device pixels; the velocity below
    // stays logical, to match fling_speed.
    core_map_->pan(static_cast<float>(d.x() * pixel_ratio_), static_cast<float>(d.y() * pixel_ratio_));
    switch_auto_pan_off_(false);
    sample_velocity_(d.x(), d.y());
    return;
  }
  const int fingers = active.size() >= 2 ? 2 : 1;
  for (int i = 0; i < fingers; ++i) {
    const QPointF now = active[i].pos();
    const QPointF before = active[i].lastPos();
    if (now.isNull() || before.isNull())
      return;
  }
  // Compares with the previous event's position, not the press, so one event must carry a finger
  // pan_tolerance on either axis. That event only sets the reference; the map moves from the next
  // one.
  for (int i = 0; i < fingers; ++i) {
    const QPointF moved = active[i].pos() - active[i].lastPos();
    if (std::fabs(moved.x()) >= pan_tolerance || std::fabs(moved.y()) >= pan_tolerance) {
      panning = true;
      reference = current;
      velocity_sample_.start();
      return;
    }
  }
}

// Keeps only the latest sample, in logical pixels per second: 6 pixels in 16 ms give 375, enough
// for a fling. Intervals of 4 ms or less are skipped, which also rules out dividing by zero.
void Map_impl::sample_velocity_(double dx, double dy)
{
  if (!velocity_sample_.isValid()) {
    velocity_sample_.start();
    return;
  }
  const qint64 elapsed = velocity_sample_.elapsed();
  if (elapsed <= 4)
    return;
  velocity_sample_.restart();
  velocity_x_ = dx / elapsed * 1000.0;
  velocity_y_ = dy / elapsed * 1000.0;
}

// Records the two stages of a two-finger tap within 150 ms of the press: both fingers down, then
// one lifted with the midpoint still near. touch_end_ decides whether they make a tap.
void Map_impl::touch_two_finger_candidates_(const QList<Touch_point>& points)
{
  if (points.size() != 2 || !touch_start_.isValid() || touch_start_.elapsed() >= two_finger_tap_ms)
    return;
  auto both = [&](Qt::TouchPointState s1, Qt::TouchPointState s2) {
    return (points[0].state() == s1 || points[0].state() == s2) && (points[1].state() == s1 || points[1].state() == s2);
  };
  const Touch_spot mid = midpoint(points[0], points[1]);
  if (!first_tap_candidate_) {
    if (both(Qt::TouchPointPressed, Qt::TouchPointStationary))
      first_tap_candidate_ = mid;
  } else if (near(mid.pos, first_tap_candidate_->pos) && both(Qt::TouchPointReleased, Qt::TouchPointStationary)) {
    second_tap_candidate_ = mid;
  }
}

// Tries the outcomes in a fixed order: taken sequence, magnifier, two-finger tap, double tap,
// plain release. Each path ends in touch_reset_, which clears the velocity and gesture flags, so
// they must be read before it.
void Map_impl::touch_end_(QTouchEvent& event)
{
  if (touch_taken) {
    touch_taken = false;
    touch_reset_();
    return;
  }
  const QList<Touch_point>& points = event.touchPoints();
  if (!points.isEmpty()) {
    QMouseEvent release = mouse_at(QEvent::MouseButtonRelease, spot(points.first()), Qt::LeftButton);
    if (end_magnifier_interaction_(release)) {
      touch_reset_();
      return;
    }
  }
  const bool gesture = panning || pinching || rotating;
  const bool quick = touch_start_.isValid() && touch_start_.elapsed() < two_finger_tap_ms;
  std::optional<Touch_spot> tap;
  if (quick && !gesture) {
    // Fingers that lift one after the other leave a single released point here, so the stored
    // second candidate gives the place. Fingers that lift together leave two, checked against the
    // first candidate.
    if (second_tap_candidate_ && points.size() == 1 && points[0].state() == Qt::TouchPointReleased)
      tap = second_tap_candidate_;
    else if (first_tap_candidate_ && points.size() == 2 && points[0].state() == Qt::TouchPointReleased &&
             points[1].state() == Qt::TouchPointReleased &&
             near(midpoint(points[0], points[1]).pos, first_tap_candidate_->pos))
      tap = first_tap_candidate_;
  }
  if (tap) {
    last_tap_.invalidate();
    QMouseEvent click = mouse_at(QEvent::MouseButtonDblClick, *tap, Qt::RightButton);
    emit mouse_release(click);
    double_clicked_ = true;
    // The release handler may have accepted the shared event; clearing the flag leaves the zoom to
    // the double-click handler alone.
    click.setAccepted(false);
    emit mouse_double_click(click);
    if (!click.isAccepted() && animator_)
      animator_->zoom(
          0.5f, static_cast<float>(tap->pos.x() * pixel_ratio_), static_cast<float>(tap->pos.y() * pixel_ratio_),
          mr::Map_animator::properties(0.5f, static_cast<mr::Animation::Curve>(8), mr::Animation::Add_mode::append));
    touch_reset_();
    return;
  }
  if (points.size() == 1 && !gesture) {
    const QPointF at = points[0].pos();
    if (last_tap_.isValid() && last_tap_.elapsed() <= double_tap_ms &&
        std::fabs(at.x() - last_tap_point_.x()) <= tap_distance &&
        std::fabs(at.y() - last_tap_point_.y()) <= tap_distance) {
      // Without this a third quick tap would pair with the second and zoom again.
      last_tap_.invalidate();
      QMouseEvent click = mouse_at(QEvent::MouseButtonDblClick, spot(points[0]), Qt::LeftButton);
      emit mouse_release(click);
      double_clicked_ = true;
      click.setAccepted(false);
      emit mouse_double_click(click);
      if (!click.isAccepted() && animator_)
        animator_->zoom(2.0f, static_cast<float>(at.x() * pixel_ratio_), static_cast<float>(at.y() * pixel_ratio_),
                        mr::Map_animator::properties(static_cast<float>(animation_duration),
                                                     static_cast<mr::Animation::Curve>(8),
                                                     mr::Animation::Add_mode::append));
      touch_reset_();
      return;
    }
    // A tap that completes no pair becomes the first of a possible next one, timed from its lift.
    last_tap_.start();
    last_tap_point_ = at;
  }
  if (!points.isEmpty()) {
    const Touch_point& p = points.first();
    QMouseEvent release = mouse_at(QEvent::MouseButtonRelease, spot(p), Qt::LeftButton);
    emit mouse_release(release);
    if (std::fabs(p.pos().x() - p.startPos().x()) < pan_tolerance &&
        std::fabs(p.pos().y() - p.startPos().y()) < pan_tolerance) {
      // A finger lifted close to its press is a click, stored as pending here rather than emitted.
      pending_touch_click_ = spot(p);
      touch_click_pending_ = true;
      arm_double_click_();
    }
    if (!release.isAccepted() && animator_) {
      rotation_reference_ = std::numeric_limits<double>::quiet_NaN();
      // Folding the angle lets both sides of north spring back: 350 degrees becomes -10, within
      // the 12.5 limit.
      const double r = half_turn(rotation());
      if (std::fabs(r) < spring_back_degrees && r != 0.0)
        animator_->rotate_to(0.0f, mr::Map_animator::properties(static_cast<float>(animation_duration),
                                                                static_cast<mr::Animation::Curve>(2),
                                                                mr::Animation::Add_mode::append));
      if (std::fabs(velocity_x_) > fling_speed || std::fabs(velocity_y_) > fling_speed) {
        animator_->stop_pan_animations();
        // Flings by a quarter of the speed: 800 logical pixels per second at a ratio of 2 pan 400
        // device pixels.
        animator_->pan(
            static_cast<float>(velocity_x_ / 4 * pixel_ratio_), static_cast<float>(velocity_y_ / 4 * pixel_ratio_),
            mr::Map_animator::properties(1.0f, static_cast<mr::Animation::Curve>(11), mr::Animation::Add_mode::append));
      }
    }
  }
  touch_reset_();
}

// Leaves last_tap_ and the pending click alone, as both must outlive the sequence.
void Map_impl::touch_reset_()
{
  velocity_x_ = velocity_y_ = 0;
  velocity_sample_.start();
  touch_active_ = false;
  pinching = panning = rotating = false;
  if (view_)
    view_->release_mouse_grab();
}

} // namespace Gavlin
