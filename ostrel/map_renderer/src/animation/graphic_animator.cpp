// Graphic animation requests turned into animations, and the animated values
// turned into the transform the layer applies. Values that are not numbers
// (a curve outside the table, a graphic without geometry to start from) are
// kept out of the transform rather than handed to the layer.
#include "map_renderer/graphic_animator.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Mode = Animation::Add_mode;

constexpr float default_duration = 0.25f;
constexpr float move_duration = 0.5f;
constexpr Animation::Curve default_curve = Animation::Curve::ease_out_quad;
constexpr Animation::Curve move_curve = Animation::Curve::ease_out_sine;

Animation::Animation_properties props(float duration, Animation::Curve curve, Mode mode)
{
  Animation::Animation_properties p;
  p.delay = 0.0f;
  p.duration = duration;
  p.curve = curve;
  p.add_mode = mode;
  return p;
}

} // namespace

std::shared_ptr<Graphic_animator>
Graphic_animator::create(const std::shared_ptr<Graphic>& graphic,
                         const std::shared_ptr<Graphics_layer>& layer)
{
  return std::make_shared<Graphic_animator>(Private_key{}, graphic, layer);
}

Graphic_animator::Graphic_animator(Private_key, std::shared_ptr<Graphic> graphic,
                                   std::shared_ptr<Graphics_layer> layer)
    : manager_(std::make_shared<Animation_manager>()), graphic_(std::move(graphic)),
      layer_(std::move(layer))
{
}

void Graphic_animator::queue_(const std::shared_ptr<Animation>& a, int type, const Properties& p)
{
  // shared_from_this first: an animator not held by a shared pointer throws
  // before anything is queued.
  a->set_callback(shared_from_this());
  a->set_type(type);
  a->apply(p);
  manager_->add_animation(a);
}

void Graphic_animator::basic_(int type, double end, double delta, const Properties& p)
{
  auto a = Basic_animation::create();
  a->to = end;
  a->parameter = delta;
  queue_(a, type, p);
}

void Graphic_animator::point_(int type, const Geometry::Point_2D* start,
                              const Geometry::Point_2D& end, const Properties& p)
{
  auto a = std::make_shared<Point_animation>();
  if (start)
    a->from = *start;
  a->to = end;
  queue_(a, type, p);
}

void Graphic_animator::scale(float factor)
{
  scale(factor, default_duration, default_curve);
}
void Graphic_animator::scale(float factor, float duration, Curve curve)
{
  scale(factor, props(duration, curve, Mode::replace_all));
}
void Graphic_animator::scale(float factor, const Properties& p)
{
  basic_(scale_type, std::nan(""), factor, p);
}

void Graphic_animator::scale_to(float s)
{
  scale_to(s, default_duration, default_curve);
}
void Graphic_animator::scale_to(float s, float duration, Curve curve)
{
  scale_to(s, props(duration, curve, Mode::append));
}
void Graphic_animator::scale_to(float s, const Properties& p)
{
  basic_(scale_to_type, s, std::nan(""), p);
}

void Graphic_animator::rotate(float degrees)
{
  rotate(degrees, default_duration, default_curve);
}
void Graphic_animator::rotate(float degrees, float duration, Curve curve)
{
  rotate(degrees, props(duration, curve, Mode::replace_all));
}
void Graphic_animator::rotate(float degrees, const Properties& p)
{
  basic_(rotate_type, std::nan(""), degrees, p);
}

void Graphic_animator::rotate_to(float degrees)
{
  rotate_to(degrees, default_duration, default_curve);
}
void Graphic_animator::rotate_to(float degrees, float duration, Curve curve)
{
  rotate_to(degrees, props(duration, curve, Mode::replace_all));
}
void Graphic_animator::rotate_to(float degrees, const Properties& p)
{
  basic_(rotate_to_type, degrees, std::nan(""), p);
}

void Graphic_animator::alpha_to(std::uint8_t alpha)
{
  alpha_to(alpha, default_duration, default_curve);
}
void Graphic_animator::alpha_to(std::uint8_t alpha, float duration, Curve curve)
{
  alpha_to(alpha, props(duration, curve, Mode::append));
}
void Graphic_animator::alpha_to(std::uint8_t alpha, const Properties& p)
{
  basic_(alpha_to_type, alpha, std::nan(""), p);
}

void Graphic_animator::move(const Geometry::Point_2D& point)
{
  move(point, move_duration, move_curve);
}
void Graphic_animator::move(const Geometry::Point_2D& point, float duration, Curve curve)
{
  move(point, props(duration, curve, Mode::replace_all));
}
void Graphic_animator::move(const Geometry::Point_2D& point, const Properties& p)
{
  const Geometry::Point_2D origin(0.0, 0.0);
  point_(move_type, &origin, point, p);
}

void Graphic_animator::move_to(const Geometry::Point_2D& point)
{
  move_to(point, move_duration, move_curve);
}
void Graphic_animator::move_to(const Geometry::Point_2D& point, float duration, Curve curve)
{
  move_to(point, props(duration, curve, Mode::replace_all));
}
void Graphic_animator::move_to(const Geometry::Point_2D& point, const Properties& p)
{
  point_(move_to_type, nullptr, point, p);
}

void Graphic_animator::stop_move_animations()
{
  manager_->stop_animations_of_type(move_type);
  manager_->stop_animations_of_type(move_to_type);
}
void Graphic_animator::stop_rotation_animations()
{
  manager_->stop_animations_of_type(rotate_type);
  manager_->stop_animations_of_type(rotate_to_type);
}
void Graphic_animator::stop_scale_animations()
{
  manager_->stop_animations_of_type(scale_type);
  manager_->stop_animations_of_type(scale_to_type);
}
void Graphic_animator::stop_alpha_animations()
{
  manager_->stop_animations_of_type(alpha_to_type);
}

bool Graphic_animator::is_moving() const
{
  return manager_->has_animations_of_type(move_type) ||
         manager_->has_animations_of_type(move_to_type);
}
bool Graphic_animator::is_rotating() const
{
  return manager_->has_animations_of_type(rotate_type) ||
         manager_->has_animations_of_type(rotate_to_type);
}
bool Graphic_animator::is_scaling() const
{
  return manager_->has_animations_of_type(scale_type) ||
         manager_->has_animations_of_type(scale_to_type);
}
bool Graphic_animator::is_changing_alpha() const
{
  return manager_->has_animations_of_type(alpha_to_type);
}

void Graphic_animator::pulse()
{
  transform_ = Transform_info();
  manager_->pulse();
  // A graphic taken out of its layer is left alone: the layer refuses ids
  // it does not hold.
  if (transform_.flags != 0 && graphic_ && layer_ && layer_->has_graphic(graphic_->id()))
    layer_->transform_graphic(graphic_->id(), transform_);
}

double Graphic_animator::rotate_to_end(double start, double a)
{
  if (a > 180.0)
    a -= std::floor((a + 180.0) / 360.0) * 360.0;
  else if (a <= -180.0)
    a += std::floor((a - 180.0) / -360.0) * 360.0;
  if (a < 0.0)
    a += 360.0;
  if (a - start > 180.0)
    a -= 360.0;
  else if (a - start < -180.0)
    a += 360.0;
  return a;
}

void Graphic_animator::animation_will_start(Animation* animation)
{
  if (!animation || !graphic_)
    return;
  if (auto* b = dynamic_cast<Basic_animation*>(animation)) {
    switch (animation->type()) {
    case scale_type:
      b->from = graphic_->scale_factor();
      b->to = b->from * b->parameter;
      break;
    case scale_to_type:
      b->from = graphic_->scale_factor();
      break;
    case rotate_type:
      b->from = graphic_->orientation_angle();
      b->to = b->from + b->parameter;
      break;
    case rotate_to_type:
      b->from = graphic_->orientation_angle();
      b->to = rotate_to_end(b->from, b->to);
      break;
    case alpha_to_type:
      b->from = graphic_->alpha();
      break;
    default:
      break;
    }
  } else if (auto* pa = dynamic_cast<Point_animation*>(animation)) {
    if (animation->type() == move_to_type) {
      if (const auto geometry = graphic_->geometry()) {
        Geometry::Envelope_2D e;
        geometry->query_loose_envelope(e);
        if (!e.is_empty())
          pa->from = Geometry::Point_2D((e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2);
      }
    }
  }
}

void Graphic_animator::animation_step(Animation* animation)
{
  if (!animation)
    return;
  if (auto* b = dynamic_cast<Basic_animation*>(animation)) {
    switch (animation->type()) {
    case scale_type:
    case scale_to_type:
      transform_.scale_factor = static_cast<float>(b->current);
      transform_.flags |= Transform_info::scale_flag;
      break;
    case rotate_type:
    case rotate_to_type:
      transform_.rotation_angle = static_cast<float>(b->current);
      transform_.flags |= Transform_info::angle_flag;
      break;
    case alpha_to_type:
      // A NaN value (a curve outside the table) is no alpha; anything else
      // is held to the byte's range before the conversion.
      if (!std::isnan(b->current)) {
        transform_.alpha = static_cast<std::uint8_t>(std::clamp(b->current, 0.0, 255.0));
        transform_.flags |= Transform_info::alpha_flag;
      }
      break;
    default:
      break;
    }
  } else if (auto* pa = dynamic_cast<Point_animation*>(animation)) {
    // Until the last step a graphic with nothing to start from has no place.
    if (std::isfinite(pa->current.x) && std::isfinite(pa->current.y)) {
      transform_.location = pa->current;
      transform_.point = pa->current;
      transform_.flags |= Transform_info::location_flag;
    }
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
