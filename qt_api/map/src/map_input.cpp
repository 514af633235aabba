// Mouse, wheel and key input of the public map: every event is first
// offered to the application as a signal with the event not accepted; an
// application that accepts it keeps the map from navigating. Positions are
// the item's logical pixels; the core map gets them times the pixel ratio.
#include "map_impl.h"

#include "qt_api/map_view.h"

#include "hal/magnifier.h"
#include "map_renderer/map.h"
#include "map_renderer/group_layer.h"
#include "map_renderer/map_animator.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>
#include <cstdlib>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// Wheel degrees gathered across every map of the process until a step.
int wheel_accumulator = 0;
// The first Escape press of the process rebuilds a leading group layer.
bool escape_pending = true;

constexpr int press_and_hold_ms = 800;
// Wheel movement gathers until it exceeds this. One usual notch, 120 eighths of a degree, is 15
// and steps at once; a device that sends 40 at a time adds 5 per event and steps on the third.
constexpr int wheel_step_degrees = 14;

} // namespace

// Clears the hold state but does not hide a visible magnifier; hide_magnifier_ does that.
void Map_impl::cancel_press_and_hold_()
{
  magnifier_active_ = false;
  has_pending_hold_point_ = false;
  press_and_hold_timer_.stop();
}

void Map_impl::show_magnifier_(const QPointF& p)
{
  if (!magnifier_ || !magnifier_on_press_and_hold)
    return;
  // The magnifier works in device pixels: at a pixel ratio of 2, (100, 50) becomes (200, 100).
  magnifier_->set_position(static_cast<float>(p.x() * pixel_ratio_), static_cast<float>(p.y() * pixel_ratio_));
  magnifier_->set_visible(true);
}

void Map_impl::hide_magnifier_()
{
  // The option is not consulted here, so a magnifier shown before magnifier_on_press_and_hold was
  // switched off still disappears.
  if (magnifier_)
    magnifier_->set_visible(false);
}

bool Map_impl::end_magnifier_interaction_(QMouseEvent& release)
{
  // Stopped even when no magnifier is active, so that a short press does not turn into a hold
  // after its release.
  press_and_hold_timer_.stop();
  if (!magnifier_active_)
    return false;
  magnifier_active_ = false;
  has_pending_hold_point_ = false;
  // On the mouse path mouse_release_event has already emitted this signal through offer_. It drops
  // mouse events during a touch, so a touch needs the signal from here.
  if (touch_active_)
    emit mouse_release(release);
  if (magnifier_ && magnifier_on_press_and_hold)
    emit mouse_press_release(release);
  hide_magnifier_();
  return true;
}

void Map_impl::mouse_press_event(QMouseEvent& event, bool accepted)
{
  // Mouse events that arrive during a touch, such as those Qt synthesises from it, are dropped so
  // that one gesture does not count twice.
  if (touch_active_)
    return;
  if (offer_(event, accepted, &Map_impl::mouse_press))
    return;
  cancel_press_and_hold_();
  const QPoint p = event.localPos().toPoint();
  if (event.button() == Qt::LeftButton) {
    // A non-null drag point is what lets mouse_move_event pan. The other buttons store (0, 0)
    // instead, which QPoint treats as null.
    last_drag_point_ = p;
    pending_hold_point_ = event.localPos();
    has_pending_hold_point_ = true;
    press_and_hold_timer_.stop();
    press_and_hold_timer_.start(press_and_hold_ms);
  } else {
    last_drag_point_ = QPoint(0, 0);
    panned_ = false;
  }
  press_point_ = p;
}

void Map_impl::mouse_move_event(QMouseEvent& event, bool accepted)
{
  if (touch_active_)
    return;
  if (offer_(event, accepted, &Map_impl::mouse_move) || !core_map_)
    return;
  const QPoint p = event.localPos().toPoint();
  if (p.x() < 0 || p.y() < 0 || p.x() > core_map_->width() || p.y() > core_map_->height())
    return;
  if (!has_pending_hold_point_)
    magnifier_active_ = false;
  // Once a hold is active, moves go to the magnifier and return before any panning.
  if (magnifier_active_) {
    pending_hold_point_ = p;
    show_magnifier_(p);
    return;
  }
  // Distance is measured from the press, so slow drift adds up, and pan_tolerance counts here even
  // when pan_tolerance_enabled is off. At 5, a drift of 5 pixels keeps the hold and 6 ends it. The
  // timer still fires, but finds no pending point.
  if (has_pending_hold_point_ && (std::abs(p.x() - pending_hold_point_.x()) > pan_tolerance ||
                                  std::abs(p.y() - pending_hold_point_.y()) > pan_tolerance))
    has_pending_hold_point_ = false;
  if (last_drag_point_.isNull())
    return;
  const int dx = p.x() - last_drag_point_.x();
  const int dy = p.y() - last_drag_point_.y();
  // Small moves return before last_drag_point_ advances, so they add up: with a tolerance of 5,
  // two moves of 3 pixels pan once by 6.
  if (pan_tolerance_enabled && std::abs(dx) < pan_tolerance && std::abs(dy) < pan_tolerance)
    return;
  last_drag_point_ = p;
  panned_ = true;
  panning = true;
  switch_auto_pan_off_(false);
  core_map_->pan(dx * pixel_ratio_, dy * pixel_ratio_);
  last_extent_ = Envelope();
}

void Map_impl::mouse_release_event(QMouseEvent& event, bool accepted)
{
  if (touch_active_)
    return;
  // The result is kept for later: the click and the panning flag are settled even when the
  // application takes the release.
  const bool taken = offer_(event, accepted, &Map_impl::mouse_release);
  if (!press_point_.isNull()) {
    const QPoint p = event.localPos().toPoint();
    // With a tolerance of 5, a press at (100, 100) released at (104, 97) is a click, but at (105,
    // 100) it is not. Without the tolerance the pixel must be the same.
    const bool click =
        p == press_point_ || (pan_tolerance_enabled && std::abs(p.x() - press_point_.x()) < pan_tolerance &&
                              std::abs(p.y() - press_point_.y()) < pan_tolerance);
    if (click) {
      // Copied because the click is reported only when the double-click timer fires, after this
      // event is gone.
      pending_click_ = QMouseEvent(event.type(), event.localPos(), event.windowPos(), event.screenPos(), event.button(),
                                   event.buttons(), event.modifiers());
      arm_double_click_();
    }
    // A null press point keeps a release without a press from counting as a click.
    press_point_ = QPoint();
    panning = false;
  }
  if (taken)
    return;
  end_magnifier_interaction_(event);
  if (event.button() == Qt::LeftButton) {
    if (panned_) {
      panned_ = false;
      emit extent_changed();
    }
    last_drag_point_ = QPoint();
  }
}

void Map_impl::mouse_double_click_event(QMouseEvent& event, bool accepted)
{
  if (touch_active_)
    return;
  // Set before the application is asked, so that a double click it accepts also suppresses the
  // single click waiting on the timer.
  double_clicked_ = true;
  if (offer_(event, accepted, &Map_impl::mouse_double_click) || magnifier_active_)
    return;
  hide_magnifier_();
  const QPoint p = event.localPos().toPoint();
  if (p.x() <= 0 || p.y() <= 0)
    return;
  if (event.button() == Qt::LeftButton)
    step_zoom(true, p.x(), p.y());
  else if (event.button() == Qt::RightButton)
    step_zoom(false, p.x(), p.y());
}

// Holds a click back for the platform's double-click interval. Further clicks while the timer runs
// do not restart it.
void Map_impl::arm_double_click_()
{
  if (!double_click_armed_)
    return;
  double_click_armed_ = false;
  double_click_timer_.setSingleShot(true);
  double_click_timer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void Map_impl::on_double_click_timer()
{
  if (!double_clicked_) {
    if (touch_click_pending_) {
      QMouseEvent click(QEvent::MouseButtonRelease, pending_touch_click_.pos, pending_touch_click_.scene_pos,
                        pending_touch_click_.screen_pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      click.setAccepted(false);
      emit mouse_press_release(click);
    } else {
      pending_click_.setAccepted(false);
      emit mouse_press_release(pending_click_);
    }
  }
  // Reset on every expiry, whether or not a click was reported, so that the next click can start a
  // new wait.
  double_clicked_ = false;
  double_click_armed_ = true;
  touch_click_pending_ = false;
}

void Map_impl::on_press_and_hold_timer()
{
  if (magnifier_active_ || !has_pending_hold_point_)
    return;
  const QPointF p = pending_hold_point_.toPoint();
  QMouseEvent hold(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  hold.setAccepted(false);
  emit mouse_press_and_hold(hold);
  // An application that accepts the hold replaces the magnifier, and later moves of the same press
  // can still pan.
  if (hold.isAccepted()) {
    cancel_press_and_hold_();
    return;
  }
  show_magnifier_(p);
  magnifier_active_ = true;
  press_and_hold_timer_.stop();
}

void Map_impl::wheel_event(QWheelEvent& event, bool accepted)
{
  if (touch_active_)
    return;
  if (offer_(event, accepted, &Map_impl::mouse_wheel))
    return;
  const int degrees = qRound(event.angleDelta().y() / 8.0);
  // Only the amount is summed; the direction comes from the event that completes the step. The sum
  // is at most 14 between events, so an event without vertical movement cannot trigger a step.
  wheel_accumulator += std::abs(degrees);
  if (wheel_accumulator <= wheel_step_degrees)
    return;
  wheel_accumulator = 0;
  const QPoint p = event.position().toPoint();
  if (p.x() <= 0 || p.y() <= 0)
    return;
  const bool forward_zooms_in = wheel_zoom_direction == MouseWheelZoomDirection::ForwardZoomsIn;
  step_zoom(degrees > 0 ? forward_zooms_in : !forward_zooms_in, p.x(), p.y());
}

void Map_impl::key_press_event(QKeyEvent& event, bool accepted)
{
  if (offer_(event, accepted, &Map_impl::key_press) || !core_map_)
    return;
  // Checked before keyboard_enabled, so switching keyboard navigation off does not hold this back.
  if (event.key() == Qt::Key_Escape && escape_pending) {
    escape_pending = false;
    readd_group_sub_layers_();
  }
  if (!keyboard_enabled)
    return;
  // Navigation takes logical pixels: a core map 1000 device pixels wide at a ratio of 2 gives 500,
  // and an arrow key pans a quarter of that, 125.
  const double w = core_map_->width() / pixel_ratio_;
  const double h = core_map_->height() / pixel_ratio_;
  switch (event.key()) {
  case Qt::Key_Plus:
    step_zoom(true, w / 2, h / 2);
    break;
  case Qt::Key_Minus:
    step_zoom(false, w / 2, h / 2);
    break;
  case Qt::Key_Left:
    key_pan_(static_cast<int>(w / 4), 0);
    break;
  case Qt::Key_Up:
    key_pan_(0, static_cast<int>(h / 4));
    break;
  case Qt::Key_Right:
    key_pan_(-static_cast<int>(w / 4), 0);
    break;
  case Qt::Key_Down:
    key_pan_(0, -static_cast<int>(h / 4));
    break;
  default:
    break;
  }
}

void Map_impl::readd_group_sub_layers_()
{
  // The core map reads its layer list under its state mutex.
  const auto group =
      core_map_->layer_count() > 0 ? std::dynamic_pointer_cast<mr::Group_layer>(core_map_->layer_at(0)) : nullptr;
  if (!group)
    return;
  // A copy, so it stays complete while the group is emptied and gives the old order for adding the
  // layers back.
  const auto sub_layers = group->get_layers();
  // Removal runs from the last index down, so it does not shift the indices still to come.
  for (int i = static_cast<int>(sub_layers.size()) - 1; i >= 0; --i)
    group->remove_layer(i);
  for (const auto& layer : sub_layers)
    group->add_layer(layer);
}

void Map_impl::key_release_event(QKeyEvent& event, bool accepted)
{
  // The map navigates on presses only; a release is only announced.
  offer_(event, accepted, &Map_impl::key_release);
}

} // namespace Gavlin
