// The geometry-to-device transformation of the symbol drawing back ends and
// the bounded caches of rasterised markers and point symbols. The walk
// itself lives in layered_symbol_draw.cpp and symbol_layer_drawing.cpp.
#include "cim_rasterizer/symbol_draw_helper.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Transformation_2D;

Image_cache::Image_cache(std::size_t capacity) : capacity_(capacity)
{
  // Few distinct markers per view: start small (on the first insert, so
  // that the many short-lived helpers that never cache allocate nothing)
  // and keep chains short.
  index_.max_load_factor(1.0f);
}

std::shared_ptr<Flat::Image> Image_cache::find(const void* key)
{
  auto it = index_.find(key);
  if (it == index_.end())
    return {};
  order_.splice(order_.begin(), order_, it->second);
  return it->second->image;
}

void Image_cache::insert(std::shared_ptr<const void> key, std::shared_ptr<Flat::Image> image)
{
  if (!key || !image || capacity_ == 0 || index_.count(key.get()))
    return;
  if (index_.empty())
    index_.rehash(initial_buckets_);
  const void* address = key.get();
  order_.push_front(Entry{std::move(key), std::move(image)});
  index_.emplace(address, order_.begin());
  if (order_.size() > capacity_) {
    index_.erase(order_.back().key.get());
    order_.pop_back();
  }
}

void Image_cache::erase(const void* key)
{
  auto it = index_.find(key);
  if (it == index_.end())
    return;
  order_.erase(it->second);
  index_.erase(it);
}

Symbol_draw_helper::~Symbol_draw_helper() = default;

void Symbol_draw_helper::set_device_scale(double sx, double sy)
{
  device_scale_x_ = sx;
  device_scale_y_ = sy;
  device_dirty_ = true;
}

void Symbol_draw_helper::set_device_rotation(double radians)
{
  device_rotation_ = radians;
  device_dirty_ = true;
}

void Symbol_draw_helper::set_device_anchor(double x, double y)
{
  device_anchor_x_ = x;
  device_anchor_y_ = y;
  device_dirty_ = true;
}

const Transformation_2D& Symbol_draw_helper::get_dev_transfo_() const
{
  if (device_dirty_) {
    device_.set_scale(device_scale_x_, device_scale_y_);
    if (device_rotation_ != 0)
      device_.rotate(device_rotation_);
    device_.shift(device_anchor_x_, device_anchor_y_);
    device_dirty_ = false;
  }
  return device_;
}

Transformation_2D Symbol_draw_helper::to_dev_transfo() const
{
  Transformation_2D t = to_world_transfo();
  t.shift(-world_anchor_.x, -world_anchor_.y);
  const double k = 1.0 / geom_units_per_point_;
  t.xx *= k;
  t.xy *= k;
  t.xd *= k;
  t.yx *= k;
  t.yy *= k;
  t.yd *= k;
  t.multiply(get_dev_transfo_());
  return t;
}

Transformation_2D Symbol_draw_helper::to_world_transfo() const
{
  Transformation_2D t = transforms_.empty() ? Transformation_2D() : transforms_.back();
  t.multiply(world_transfo_);
  return t;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
