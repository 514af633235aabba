// The walk of a symbol's layers, the geometry-to-device transformation and
// the caches of rasterised markers and point symbols. Sizes in points turn
// into device pixels by the device scale; markers and pictures are placed at
// points, at each vertex of multipoints, and fills take polygons only.
#include "cim_rasterizer/symbol_draw_helper.h"

#include "cim_rasterizer/alignment.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Point_2D;
using Geometry::Transformation_2D;

using Geometry::Envelope_2D;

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

void Symbol_draw_helper::set_device_rotation(double degrees)
{
  device_rotation_ = degrees;
  device_dirty_ = true;
}

void Symbol_draw_helper::set_device_anchor(double x, double y)
{
  device_anchor_x_ = x;
  device_anchor_y_ = y;
  device_dirty_ = true;
}

Transformation_2D Symbol_draw_helper::to_dev_transfo() const
{
  if (device_dirty_) {
    device_.set_scale(device_scale_x_, device_scale_y_);
    if (device_rotation_ != 0)
      device_.rotate(device_rotation_ * M_PI / 180.0);
    device_.shift(device_anchor_x_, device_anchor_y_);
    device_dirty_ = false;
  }
  Transformation_2D t = to_world_transfo();
  t.shift(-world_anchor_.x, -world_anchor_.y);
  const double k = 1.0 / geom_units_per_point_;
  t.xx *= k;
  t.xy *= k;
  t.xd *= k;
  t.yx *= k;
  t.yy *= k;
  t.yd *= k;
  t.multiply(device_);
  return t;
}

Transformation_2D Symbol_draw_helper::to_world_transfo() const
{
  Transformation_2D t = transforms_.empty() ? Transformation_2D() : transforms_.back();
  t.multiply(world_transfo_);
  return t;
}

void Symbol_draw_helper::draw_marker(const std::shared_ptr<Flat::Marker>& marker, Point_2D at,
                                     Transformation_2D transform)
{
  if (!marker)
    return;
  Transformation_2D shift;
  shift.set_shift(at.x, at.y);
  transform.multiply(shift);
  push_transformation(transform);
  try {
    marker->draw(*this);
  } catch (...) {
    pop_transformation();
    throw;
  }
  pop_transformation();
}

void Symbol_draw_helper::draw_marker(const std::shared_ptr<Flat::Marker>& marker)
{
  if (marker)
    marker->draw(*this);
}

std::shared_ptr<Flat::Image> Symbol_draw_helper::get_marker_image(const std::shared_ptr<Flat::Marker>& marker)
{
  if (!marker)
    return {};
  if (std::shared_ptr<Flat::Image> image = marker_images_.find(marker.get()))
    return image;
  std::shared_ptr<Flat::Image> image = rasterize_marker(marker);
  marker_images_.insert(marker, image);
  return image;
}

void Symbol_draw_helper::draw(const std::shared_ptr<Flat::Symbol>& symbol,
                              const std::shared_ptr<Geometry::Geometry>& g)
{
  draw(symbol, g, nullptr);
}

void Symbol_draw_helper::draw(const std::shared_ptr<Flat::Symbol>& symbol,
                              const std::shared_ptr<Geometry::Geometry>& g,
                              const std::shared_ptr<Flat::Overrides>& overrides)
{
  if (!symbol || !g || g->is_empty())
    return;
  const double angle = overrides ? overrides->angle : 0.0;
  if (g->get_geometry_type() == Geometry::Geometry::enum_point && ref_scale_ratio_ == 1 &&
      !m_rasterizing && angle == 0 && symbol->can_rasterize()) {
    // Repeated point symbols cost one image draw each.
    std::shared_ptr<Flat::Image> image = symbol_images_.find(symbol.get());
    if (!image) {
      image = rasterize_symbol(symbol);
      symbol_images_.insert(symbol, image);
    }
    if (image) {
      const Point_2D p = static_cast<const Geometry::Point&>(*g).get_xy();
      Placement placement;
      placement.x = p.x;
      placement.y = p.y;
      const int saved = m_drawing_level;
      m_drawing_level = symbol->layers.empty() ? -1 : symbol->layers.front().drawing_level;
      draw_image(image, placement);
      m_drawing_level = saved;
      return;
    }
  }
  for (const Flat::Symbol_layer& layer : symbol->layers) {
    m_drawing_level = layer.drawing_level;
    draw_layer_(layer, *g, angle);
  }
}

void Symbol_draw_helper::draw_layer_(const Flat::Symbol_layer& layer, const Geometry::Geometry& g,
                                     double angle)
{
  const int type = g.get_geometry_type();
  switch (layer.kind) {
  case Flat::Symbol_layer::Kind::solid_fill:
    if (type == Geometry::Geometry::enum_polygon)
      draw_solid_fill(static_cast<const Geometry::Multi_path&>(g), layer.color);
    return;
  case Flat::Symbol_layer::Kind::pattern_fill:
    if (type == Geometry::Geometry::enum_polygon && supports_fill_textures())
      draw_textured_fill(static_cast<const Geometry::Multi_path&>(g), layer.marker,
                         layer.angle + angle);
    return;
  case Flat::Symbol_layer::Kind::stroke:
    if (type == Geometry::Geometry::enum_polygon || type == Geometry::Geometry::enum_polyline)
      draw_stroke(static_cast<const Geometry::Multi_path&>(g),
                  layer.width * std::abs(device_scale_x_), layer.cap, layer.join, layer.color);
    return;
  default:
    break;
  }
  if (type == Geometry::Geometry::enum_point) {
    draw_point_layer_(layer, static_cast<const Geometry::Point&>(g).get_xy(), angle);
  } else if (type == Geometry::Geometry::enum_multi_point) {
    const auto& mp = static_cast<const Geometry::Multi_point&>(g);
    for (int i = 0; i < mp.get_point_count(); ++i)
      draw_point_layer_(layer, mp.get_xy(i), angle);
  }
}

void Symbol_draw_helper::draw_point_layer_(const Flat::Symbol_layer& layer, Point_2D p, double angle)
{
  const double radians = angle * M_PI / 180.0;
  switch (layer.kind) {
  case Flat::Symbol_layer::Kind::marker: {
    // The marker turns about its own origin; the offset is not turned.
    Transformation_2D t;
    if (radians != 0)
      t.rotate(radians);
    t.shift(layer.offset_x, layer.offset_y);
    Transformation_2D scale;
    scale.set_scale(geom_units_per_point_, geom_units_per_point_);
    t.multiply(scale);
    draw_marker(layer.marker, p, t);
    return;
  }
  case Flat::Symbol_layer::Kind::picture:
  case Flat::Symbol_layer::Kind::text: {
    Placement placement;
    placement.x = p.x;
    placement.y = p.y;
    placement.angle = radians;
    placement.offset_x = layer.offset_x;
    placement.offset_y = layer.offset_y;
    if (layer.kind == Flat::Symbol_layer::Kind::picture)
      draw_image(layer.picture, placement);
    else
      draw_text(layer.text, layer.font, layer.text_info, placement);
    return;
  }
  default:
    return;
  }
}

Flat::Vector_marker::Vector_marker(Geometry::Polygon shape, Color_RGBA fill, double outline_width,
                             Color_RGBA outline)
    : shape_(std::move(shape)), fill_(fill), outline_width_(outline_width), outline_(outline)
{
}

Geometry::Envelope_2D Flat::Vector_marker::get_envelope() const
{
  Geometry::Envelope_2D e;
  shape_.query_envelope(e);
  if (!e.is_empty() && outline_width_ > 0)
    e.inflate(outline_width_ * 0.5, outline_width_ * 0.5);
  return e;
}

void Flat::Vector_marker::draw(Symbol_draw_helper& helper) const
{
  if (fill_.a != 0)
    helper.draw_solid_fill(shape_, fill_);
  if (outline_width_ > 0 && outline_.a != 0)
    helper.draw_stroke(shape_, outline_width_ * std::abs(helper.device_scale_x()), Cap_type::Round,
                       Join_type::Round, outline_);
}

Geometry::Envelope_2D
Flat::Symbol::get_graphic_envelope(const std::shared_ptr<Geometry::Geometry>&) const
{
  Geometry::Envelope_2D e;
  for (const Flat::Symbol_layer& layer : layers) {
    Geometry::Envelope_2D part;
    switch (layer.kind) {
    case Flat::Symbol_layer::Kind::marker:
      if (layer.marker)
        part = layer.marker->get_envelope();
      break;
    case Flat::Symbol_layer::Kind::picture:
      if (layer.picture)
        part = Geometry::Envelope_2D(-layer.picture->width * 0.5, -layer.picture->height * 0.5,
                                     layer.picture->width * 0.5, layer.picture->height * 0.5);
      break;
    case Flat::Symbol_layer::Kind::stroke:
      part = Geometry::Envelope_2D(-layer.width * 0.5, -layer.width * 0.5, layer.width * 0.5,
                                   layer.width * 0.5);
      break;
    default:
      break;
    }
    if (part.is_empty())
      continue;
    part.move(layer.offset_x, layer.offset_y);
    e.merge(part);
  }
  return e;
}

bool Flat::Symbol::can_rasterize() const
{
  if (layers.empty())
    return false;
  for (const Flat::Symbol_layer& layer : layers)
    if (layer.kind != Flat::Symbol_layer::Kind::marker && layer.kind != Flat::Symbol_layer::Kind::picture)
      return false;
  return true;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
