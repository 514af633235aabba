// Navigation requests turned into animations, and the animations applied
// to the map. Zoom by factor and pan apply the ratio or difference of
// consecutive values, so they combine with view changes made meanwhile;
// the others set absolute values.
#include "map_renderer/map_animator.h"

#include <cmath>
#include <mutex>

#include "map_renderer/angle_deg.h"
#include "map_renderer/map.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Curve = Animation::Curve;
using Mode = Animation::Add_mode;

// Each public request is checked for finite, in-range input and then becomes one or two
// animations, which queue_ tags with a type, binds to this object as callback and hands to the
// manager. The type decides everything later: animation_will_start fills in the starting value
// from the map as it is at that moment, and animation_step turns each new value into a map call.
// The animator holds the map weakly, so each callback locks it first and does nothing once it is
// gone. A true result means the request was queued, not that the map has moved.
bool positive_finite(double v)
{
  return std::isfinite(v) && v > 0.0;
}

// The point travels in the animation's parameter list, so exactly two entries mean that one was
// given; basic_ leaves the list alone when there is none.
bool has_point(const Animation& a)
{
  return a.parameters().size() == 2;
}

} // namespace

Map_animator::Properties Map_animator::properties(float duration, Curve curve, Mode mode)
{
  Properties p;
  p.delay = 0.0f;
  p.duration = duration;
  p.curve = curve;
  p.add_mode = mode;
  return p;
}

// queue_ calls shared_from_this, which works only on an object already owned by a shared_ptr, so
// instances are made here. The key argument lets make_shared reach a constructor that other code
// is not meant to call.
std::shared_ptr<Map_animator> Map_animator::create(const std::shared_ptr<Map>& map)
{
  return std::make_shared<Map_animator>(Private_key{}, map);
}

Map_animator::Map_animator(Private_key, const std::shared_ptr<Map>& map)
    : map_(map), manager_(std::make_shared<Animation_manager>())
{
}

// Type, callback and timing are all set before the manager receives the animation, so it never
// holds one that lacks them. There is no failing path: callers must have rejected bad input
// already.
bool Map_animator::queue_(const std::shared_ptr<Animation>& a, int type, const Properties& p)
{
  a->set_type(type);
  a->set_callback(shared_from_this());
  a->apply(p);
  manager_->add_animation(a);
  return true;
}

// Callers give either a target or a parameter and pass NaN for the other. A relative request
// (factor or angle) has no target yet; animation_will_start computes it. The two point values are
// copied into the animation, so a caller's local array is enough.
bool Map_animator::basic_(int type, double to, double parameter, const double* point,
                          const Properties& p)
{
  auto a = Basic_animation::create();
  a->to = to;
  a->parameter = parameter;
  if (point)
    a->parameters() = {point[0], point[1]};
  return queue_(a, type, p);
}

// Zoom by factor.
bool Map_animator::zoom(float factor)
{
  return zoom(factor, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::zoom(float factor, const Properties& p)
{
  // The factor later divides the resolution, so zero, negative, infinite and NaN factors are
  // refused before anything is queued.
  if (!positive_finite(factor))
    return false;
  return basic_(zoom_by_factor, std::nan(""), factor, nullptr, p);
}
bool Map_animator::zoom(float factor, float x, float y)
{
  return zoom(factor, x, y, properties(0.25f, Curve::ease_out_quad, Mode::supersede));
}
bool Map_animator::zoom(float factor, float x, float y, const Properties& p)
{
  if (!positive_finite(factor) || !std::isfinite(x) || !std::isfinite(y))
    return false;
  const double pt[2] = {x, y};
  return basic_(zoom_by_factor, std::nan(""), factor, pt, p);
}

// Zoom to a resolution.
bool Map_animator::zoom_to(double resolution)
{
  return zoom_to(resolution, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::zoom_to(double resolution, const Properties& p)
{
  if (!positive_finite(resolution))
    return false;
  return basic_(zoom_to_resolution_type, resolution, std::nan(""), nullptr, p);
}
bool Map_animator::zoom_to(double resolution, const Geometry::Point_2D& c)
{
  return zoom_to(resolution, c, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::zoom_to(double resolution, const Geometry::Point_2D& c, const Properties& p)
{
  // The resolution is tested before pan_to, so that a bad one does not leave a lone pan queued.
  if (!positive_finite(resolution) || c.is_NAN())
    return false;
  // An infinite coordinate passes the NaN test above but is refused by pan_to, and the && then
  // keeps the zoom from being queued as well.
  return pan_to(c, p) && zoom_to(resolution, p);
}

// Zoom to a scale, about a map point.
bool Map_animator::zoom_to_scale(double scale, const Geometry::Point_2D& c)
{
  return zoom_to_scale(scale, c, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::zoom_to_scale(double scale, const Geometry::Point_2D& c, const Properties& p)
{
  if (!positive_finite(scale) || c.is_NAN())
    return false;
  // Both animations share the same properties, so the pan and the zoom get equal duration and
  // curve.
  return pan_to(c, p) && zoom_to_scale(scale, p);
}
bool Map_animator::zoom_to_scale(double scale, const Properties& p)
{
  if (!positive_finite(scale))
    return false;
  return basic_(zoom_to_scale_type, scale, std::nan(""), nullptr, p);
}

// Zoom to a resolution with the longer default.
bool Map_animator::zoom_to_resolution(double resolution)
{
  return zoom_to_resolution(resolution, properties(0.75f, Curve::ease_out_quart, Mode::morph));
}
bool Map_animator::zoom_to_resolution(double resolution, const Properties& p)
{
  if (!positive_finite(resolution))
    return false;
  return basic_(zoom_to_resolution_long, resolution, std::nan(""), nullptr, p);
}
bool Map_animator::zoom_to_resolution(double resolution, float x, float y)
{
  return zoom_to_resolution(resolution, x, y, 0.75f);
}
bool Map_animator::zoom_to_resolution(double resolution, float x, float y, float duration)
{
  if (!positive_finite(resolution) || !std::isfinite(x) || !std::isfinite(y))
    return false;
  const double pt[2] = {x, y};
  // The target is known now, but the limits are applied only in animation_will_start, against
  // those the map has at that time.
  return basic_(zoom_to_resolution_long, resolution, std::nan(""), pt,
                properties(duration, Curve::ease_out_quart, Mode::morph));
}

// Pans.
bool Map_animator::pan(float dx, float dy)
{
  return pan(dx, dy, properties(0.5f, Curve::ease_out_sine, Mode::replace_all));
}
bool Map_animator::pan(float dx, float dy, const Properties& p)
{
  if (!std::isfinite(dx) || !std::isfinite(dy))
    return false;
  auto a = std::make_shared<Point_animation>();
  // Only differences between steps are used for this type, so the start is the origin rather than
  // a map position. With dx = 100 and values 0, 30, 100 the map is panned by 30 and then by 70.
  a->from = Geometry::Point_2D(0, 0);
  a->to = Geometry::Point_2D(dx, dy);
  return queue_(a, pan_by_offset, p);
}
bool Map_animator::pan_to(const Geometry::Point_2D& pt)
{
  return pan_to(pt, properties(0.5f, Curve::ease_out_sine, Mode::replace_all));
}
bool Map_animator::pan_to(const Geometry::Point_2D& pt, float duration, Curve curve)
{
  return pan_to(pt, properties(duration, curve, Mode::supersede));
}
bool Map_animator::pan_to(const Geometry::Point_2D& pt, const Properties& p)
{
  if (!std::isfinite(pt.x) || !std::isfinite(pt.y))
    return false;
  // The start is left open here: animation_will_start reads the map's anchor into it, so the pan
  // begins where the map is then, not where it was at the request.
  auto a = std::make_shared<Point_animation>();
  a->to = pt;
  return queue_(a, pan_to_point, p);
}
bool Map_animator::pan_continuous_to(const Geometry::Point_2D& pt)
{
  return pan_continuous_to(pt, properties(0.75f, Curve::ease_out_quart, Mode::morph));
}
bool Map_animator::pan_continuous_to(const Geometry::Point_2D& pt, const Properties& p)
{
  if (!std::isfinite(pt.x) || !std::isfinite(pt.y))
    return false;
  auto a = std::make_shared<Point_animation>();
  a->to = pt;
  return queue_(a, pan_continuous, p);
}

// Rotations.
bool Map_animator::rotate(float degrees)
{
  return rotate(degrees, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::rotate(float degrees, const Properties& p)
{
  if (!std::isfinite(degrees))
    return false;
  return basic_(rotate_by, std::nan(""), degrees, nullptr, p);
}
bool Map_animator::rotate(float degrees, float x, float y)
{
  return rotate(degrees, x, y, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::rotate(float degrees, float x, float y, const Properties& p)
{
  if (!std::isfinite(degrees) || !std::isfinite(x) || !std::isfinite(y))
    return false;
  const double pt[2] = {x, y};
  return basic_(rotate_by, std::nan(""), degrees, pt, p);
}
bool Map_animator::rotate_to(float degrees)
{
  return rotate_to_(degrees, nullptr, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::rotate_to(float degrees, float duration, Curve curve)
{
  return rotate_to_(degrees, nullptr, properties(duration, curve, Mode::replace_all));
}
bool Map_animator::rotate_to(float degrees, const Properties& p)
{
  return rotate_to_(degrees, nullptr, p);
}
bool Map_animator::rotate_to(float degrees, float x, float y)
{
  return rotate_to(degrees, x, y, properties(0.25f, Curve::ease_out_quad, Mode::replace_all));
}
bool Map_animator::rotate_to(float degrees, float x, float y, const Properties& p)
{
  // Only the point is tested here; rotate_to_ tests the angle for every rotate_to overload.
  if (!std::isfinite(x) || !std::isfinite(y))
    return false;
  const double pt[2] = {x, y};
  return rotate_to_(degrees, pt, p);
}

// Picks the equivalent of the target angle that lies within half a turn of the map's present
// rotation, so the animation takes the short way round. The resulting target may therefore be
// below 0 or above 360.
bool Map_animator::rotate_to_(float degrees, const double* point, const Properties& p)
{
  if (!std::isfinite(degrees))
    return false;
  // With the map gone there is no rotation to turn from: nothing to do.
  const auto map = map_.lock();
  if (!map)
    return false;
  double t = Angle_deg(degrees).value();
  double c;
  {
    // The lock covers just the read and is released before the animation is queued.
    std::lock_guard<Common::Mutex> lock(map->state_mutex());
    c = map->orientation_();
  }
  // Both angles are brought up from negative values first, so that one correction by 360 below is
  // enough: -10 becomes 350.
  if (c < 0)
    c += 360.0;
  if (t < 0)
    t += 360.0;
  // From 10 to 350 the difference is 340, so the target becomes -10 and the map turns 20 degrees
  // back. From 350 to 10 it is -340, so the target becomes 370 and the map turns 20 degrees on. A
  // difference of exactly 180 is left as it is.
  if (t - c > 180.0)
    t -= 360.0;
  else if (t - c < -180.0)
    t += 360.0;
  return basic_(rotate_to_angle, t, std::nan(""), point, p);
}

namespace {

// These three lists define what counts as a pan, a zoom or a rotation for the stop and query
// methods. A new animation type must be added to its list, or those methods will pass over it.
constexpr int pan_types[] = {Map_animator::pan_by_offset, Map_animator::pan_to_point,
                             Map_animator::pan_continuous};
constexpr int zoom_types[] = {Map_animator::zoom_by_factor, Map_animator::zoom_to_resolution_type,
                              Map_animator::zoom_to_scale_type,
                              Map_animator::zoom_to_resolution_long};
constexpr int rotation_types[] = {Map_animator::rotate_by, Map_animator::rotate_to_angle};

// The array is taken by reference so that its length is deduced, and the loop follows the list
// when it grows.
template <std::size_t N>
void stop_types(Animation_manager& m, const int (&types)[N])
{
  for (int t : types)
    m.stop_animations_of_type(t);
}

template <std::size_t N>
bool any_of_types(const Animation_manager& m, const int (&types)[N])
{
  for (int t : types)
    if (m.has_animations_of_type(t))
      return true;
  return false;
}

} // namespace

void Map_animator::stop_pan_animations()
{
  stop_types(*manager_, pan_types);
}
void Map_animator::stop_zoom_animations()
{
  stop_types(*manager_, zoom_types);
}
void Map_animator::stop_rotation_animations()
{
  stop_types(*manager_, rotation_types);
}
bool Map_animator::is_panning() const
{
  return any_of_types(*manager_, pan_types);
}
bool Map_animator::is_zooming() const
{
  return any_of_types(*manager_, zoom_types);
}
bool Map_animator::is_rotating() const
{
  return any_of_types(*manager_, rotation_types);
}

// A limit of zero or less counts as no limit. With limits 1 and 1000, a target of 2000 becomes
// 1000 and one of 0.5 becomes 1.
void Map_animator::clamp_resolution_(Map& map, double& to) const
{
  const double max_upp = map.maximum_units_per_pixel();
  const double min_upp = map.minimum_units_per_pixel();
  if (max_upp > 0.0 && to > max_upp)
    to = max_upp;
  else if (min_upp > 0.0 && to < min_upp)
    to = min_upp;
}

// Fixes the starting value, and for relative requests the target too, at the moment the animation
// begins, so changes made to the map since the request are taken into account.
void Map_animator::animation_will_start(Animation* animation)
{
  const auto map = map_.lock();
  if (!map || !animation)
    return;
  const int type = animation->type();
  if (auto* b = dynamic_cast<Basic_animation*>(animation)) {
    switch (type) {
    case zoom_by_factor: {
      b->from = map->units_per_pixel();
      double base = b->from;
      // A zoom that took the place of another builds on the target of that one, not on the
      // resolution reached so far, so quick repeated zooms add up. If the map is at 80 on its way
      // from 100 to 50, a further factor of 2 aims at 25, not 40. Without an earlier animation, or
      // with one whose target is still NaN, the present resolution is the base.
      if (auto* before = dynamic_cast<Basic_animation*>(b->superseded().get()))
        if (!std::isnan(before->to))
          base = before->to;
      // Resolution is in units per pixel, so zooming in by a factor divides it.
      b->to = base / b->parameter;
      clamp_resolution_(*map, b->to);
      break;
    }
    case zoom_to_resolution_type:
    case zoom_to_resolution_long:
      b->from = map->units_per_pixel();
      clamp_resolution_(*map, b->to);
      break;
    case zoom_to_scale_type:
      b->from = map->get_scale();
      break;
    // The target is not wrapped: 350 plus 30 gives 380, so the values run on through 360 instead
    // of turning back to 20.
    case rotate_by: {
      std::lock_guard<Common::Mutex> lock(map->state_mutex());
      double r = map->orientation_();
      if (r < 0)
        r += 360.0;
      b->from = r;
      b->to = r + b->parameter;
      break;
    }
    case rotate_to_angle: {
      // The start is put in the same non-negative form that rotate_to_ used when it chose the
      // target; a raw -10 against a target of 370 would add a full turn.
      std::lock_guard<Common::Mutex> lock(map->state_mutex());
      double r = map->orientation_();
      b->from = r < 0 ? r + 360.0 : r;
      break;
    }
    default:
      break;
    }
  } else if (auto* pa = dynamic_cast<Point_animation*>(animation)) {
    // pan_by_offset is left out because its start must stay at the origin. The anchor is read
    // straight into the start point under the state lock.
    if (type == pan_to_point || type == pan_continuous) {
      std::lock_guard<Common::Mutex> lock(map->state_mutex());
      map->query_map_anchor_(pa->from.x, pa->from.y);
    }
  }
  // Reached after the locks taken in the branches above have been released.
  map->set_animating(true);
}

void Map_animator::animation_step(Animation* animation)
{
  const auto map = map_.lock();
  if (!map || !animation)
    return;
  const bool point = has_point(*animation);
  const float x = point ? static_cast<float>(animation->parameters()[0]) : 0.0f;
  const float y = point ? static_cast<float>(animation->parameters()[1]) : 0.0f;
  if (auto* b = dynamic_cast<Basic_animation*>(animation)) {
    switch (animation->type()) {
    case zoom_by_factor: {
      // Previous over current, because a smaller resolution means zoomed in. Steps 100, 80, 50
      // give factors 1.25 and 1.6, whose product is the whole factor of 2.
      const float f = static_cast<float>(b->previous / b->current);
      if (point)
        map->zoom(f, x, y);
      else
        map->zoom(f);
      break;
    }
    // No point is looked at here, since zoom_to never attaches one; a zoom about a point comes in
    // under the long type below.
    case zoom_to_resolution_type:
      map->set_units_per_pixel(b->current);
      break;
    case zoom_to_scale_type:
      map->set_scale(b->current);
      break;
    case zoom_to_resolution_long:
      if (point)
        map->set_units_per_pixel(b->current, x, y);
      else
        map->set_units_per_pixel(b->current);
      break;
    // Both types can share this code because rotate_by got an absolute target when it started.
    case rotate_by:
    case rotate_to_angle:
      if (point)
        map->set_orientation(b->current, x, y);
      else
        map->set_orientation(b->current);
      break;
    default:
      break;
    }
  } else if (auto* pa = dynamic_cast<Point_animation*>(animation)) {
    switch (animation->type()) {
    case pan_by_offset:
      map->pan(static_cast<float>(pa->current.x - pa->previous.x),
               static_cast<float>(pa->current.y - pa->previous.y));
      break;
    case pan_to_point:
    case pan_continuous: {
      // The anchor is written under the state lock, as it is read in animation_will_start.
      std::lock_guard<Common::Mutex> lock(map->state_mutex());
      map->set_map_anchor_(pa->current.x, pa->current.y);
      break;
    }
    default:
      break;
    }
  }
}

// The map is locked anew because it may have gone away while the animation ran; then there is no
// flag left to clear.
void Map_animator::animation_did_end(Animation*)
{
  if (const auto map = map_.lock())
    map->set_animating(false);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
