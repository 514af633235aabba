// Legend swatches: a symbol drawn into a small bitmap over a sample
// geometry that keeps the symbol inside. The y axis of the bitmap points
// down, so the device scale flips it.
#include "map_renderer/symbol.h"

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/renderer_settings.h"

#include "common/exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

double points_to_pixels_at(float dpi)
{
  return double(dpi > 0 ? dpi : pixels_per_inch()) / points_conversion_factor();
}

} // namespace

std::shared_ptr<SkBitmap> Symbol_2D::get_legend_swatch(Geometry::Geometry::Geometry_type type, int width, int height,
                                                       const Cim_rasterizer::Color_RGBA& background, float dpi) const
{
  const double k = points_to_pixels_at(dpi);
  auto e = get_inflate_envelope();
  e = Geometry::Envelope_2D(e.xmin * k, e.ymin * k, e.xmax * k, e.ymax * k);
  const double hw = width * 0.5 - 1, hh = height * 0.5 - 1;
  std::shared_ptr<Geometry::Geometry> sample;
  switch (type) {
  case Geometry::Geometry::enum_point:
  case Geometry::Geometry::enum_multi_point:
    sample = std::make_shared<Geometry::Point>(0.0, 0.0);
    break;
  case Geometry::Geometry::enum_envelope:
  case Geometry::Geometry::enum_polygon: {
    auto ring = std::make_shared<Geometry::Polygon>();
    ring->start_path(-e.xmin - hw, -e.ymin - hh);
    ring->line_to(-e.xmin - hw, hh - e.ymax);
    ring->line_to(hw - e.xmax, hh - e.ymax);
    ring->line_to(hw - e.xmax, -e.ymin - hh);
    sample = ring;
    break;
  }
  case Geometry::Geometry::enum_line:
  case Geometry::Geometry::enum_bezier:
  case Geometry::Geometry::enum_elliptic_arc:
  case Geometry::Geometry::enum_polyline: {
    auto diagonal = std::make_shared<Geometry::Polyline>();
    diagonal->start_path(-e.xmin - hw, -e.ymin - hh);
    diagonal->line_to(hw - e.xmax, hh - e.ymax);
    sample = diagonal;
    break;
  }
  default:
    throw Common::Invalid_argument_exception("Invalid geometry type.", Common::component_map_renderer);
  }
  return get_legend_swatch(sample, width, height, background, dpi);
}

std::shared_ptr<SkBitmap> Symbol_2D::get_legend_swatch(const std::shared_ptr<Geometry::Geometry>& geometry, int width,
                                                       int height, const Cim_rasterizer::Color_RGBA& background,
                                                       float dpi) const
{
  // A bound on the pixels a caller can make us allocate.
  if (width < 1 || height < 1 || width > max_swatch_side || height > max_swatch_side)
    throw Common::Invalid_argument_exception("Invalid swatch size.", Common::component_map_renderer);
  const double k = points_to_pixels_at(dpi);
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  if (!bitmap->allocPixels())
    throw Common::Internal_error_exception("Unable to allocate bitmap pixels.", Common::component_map_renderer);
  bitmap->eraseARGB(background.a, background.r, background.g, background.b);

  Cim_list list;
  push_symbols(list, 0, display);
  Canvas_draw_helper helper(true);
  helper.set_canvas(std::make_shared<SkCanvas>(*bitmap));
  helper.set_device_scale(k, -k);
  helper.set_geom_units_per_point(k);
  helper.set_world_anchor({0, 0});
  double ax = width * 0.5, ay = height * 0.5;
  if (geometry && Geometry::Geometry::is_point_like(geometry->get_geometry_type())) {
    // Centred on where the symbol reaches round the point.
    const auto e = get_inflate_envelope();
    if (!e.is_empty()) {
      ax = std::floor((width - k * (e.xmin + e.xmax)) * 0.5);
      ay = std::floor((height + k * (e.ymin + e.ymax)) * 0.5);
    }
  }
  helper.set_device_anchor(ax, ay);
  for (const auto& entry : list)
    helper.draw(entry.first, geometry, entry.second);
  // Symbols given as layered parts draw those.
  if (const auto* layered = dynamic_cast<const CIM_symbol*>(this)) {
    CIM_symbol::Part_list parts;
    layered->push_parts(parts, 0, display);
    for (const auto& part : parts)
      helper.draw(part.first, geometry, part.second);
  }
  helper.set_canvas(nullptr);
  if (export_image_color_byte_order() == Image_color_byte_order::bgra)
    HAL::Image_ARGB_32::convert_to_BGRA(bitmap);
  return bitmap;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
