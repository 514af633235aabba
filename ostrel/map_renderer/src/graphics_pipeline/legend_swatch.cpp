// Legend swatches: a symbol drawn into a small bitmap over a sample
// geometry that keeps the symbol inside. The y axis of the bitmap points
// down, so the device scale flips it. What is drawn is the layered form
// the symbol draws with (dash templates, hatch tiles, pictures sized in
// points), never a simplified stand-in.
#include "map_renderer/symbol.h"

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/item_queues.h"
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

// The layered symbols the symbol is drawn with, in drawing order: the
// members' of a composite, the parts of a layered-part symbol, or the
// symbol's own drawn form. That form is built on a copy: a swatch is asked
// for through a const symbol (the public handles share one between their
// copies), so this symbol's cache is neither read nor filled here.
void collect_drawn_forms(const Symbol_2D& symbol, CIM_symbol::Part_list& out)
{
  if (const auto* composite = dynamic_cast<const Composite_symbol*>(&symbol)) {
    for (const auto& member : composite->get_symbols())
      if (const auto* drawn = dynamic_cast<const Symbol_2D*>(member.get()))
        collect_drawn_forms(*drawn, out);
    return;
  }
  if (const auto* layered = dynamic_cast<const CIM_symbol*>(&symbol)) {
    layered->push_parts(out, 0, Symbol::display);
    return;
  }
  const auto copy = symbol.clone();
  out.emplace_back(copy->get_internal_symbol(Symbol::display), nullptr);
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

  CIM_symbol::Part_list forms;
  collect_drawn_forms(*this, forms);
  Canvas_draw_helper helper(true);
  helper.set_direct_layers(true);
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
  for (const auto& [form, overrides] : forms) {
    // A null line is not drawn unless selected, as on the map's canvas.
    helper.m_null_symbol = form && form->m_name == Item_draw_queue::null_symbol_name;
    helper.draw(form, geometry, overrides);
  }
  helper.set_canvas(nullptr);
  if (export_image_color_byte_order() == Image_color_byte_order::bgra)
    HAL::Image_ARGB_32::convert_to_BGRA(bitmap);
  return bitmap;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
