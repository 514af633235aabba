// Legend swatches: a symbol drawn into a small bitmap over a sample
// geometry that keeps the symbol inside. The y axis of the bitmap points
// down, so the device scale flips it. What is drawn is the layered form
// the symbol draws with (dash templates, hatch tiles, pictures sized in
// points), never a simplified stand-in.
#include "map_renderer/graphics_pipeline/legend_swatch.h"

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/item_queues.h"
#include "map_renderer/renderer_settings.h"

#include "common/exception.h"
#include "geometry/point.h"
#include "geometry/point_2d.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"

#include <cmath>
#include <cstring>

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

// The sample shapes last made on this thread, by corners: a legend asks for
// swatch after swatch of one size, and a fresh polygon's streams cost about
// a tenth of drawing a small swatch. Drawing never changes the geometry it
// is given (the map draws its features' own geometries over and over), and
// nothing here is seen by another thread.
struct Sample_shapes {
  Geometry::Point_2D rectangle[4];
  std::shared_ptr<Geometry::Geometry> polygon;
  Geometry::Point_2D diagonal[2];
  std::shared_ptr<Geometry::Geometry> polyline;
  std::shared_ptr<Geometry::Geometry> point;
};

// The path of the points as a shape of its kind, made anew unless the kept
// one has the same points, bit for bit (so -0 and 0 differ).
template <class Shape, std::size_t n>
std::shared_ptr<Geometry::Geometry> kept_path(const Geometry::Point_2D (&points)[n],
                                              Geometry::Point_2D (&kept)[n],
                                              std::shared_ptr<Geometry::Geometry>& shape)
{
  static_assert(sizeof(Geometry::Point_2D) == 2 * sizeof(double), "points are two doubles");
  if (!shape || std::memcmp(points, kept, sizeof points) != 0) {
    auto made = std::make_shared<Shape>();
    made->add_path(points, int(n), true);
    std::memcpy(kept, points, sizeof points);
    shape = std::move(made);
  }
  return shape;
}

// The sample shape of the geometry type for a swatch of that size: a point
// in the middle, a diagonal, or a rectangle, each kept inside by the
// symbol's reach. The paths are added whole: vertex by vertex the geometry
// would rework its streams at every point.
std::shared_ptr<Geometry::Geometry> sample_geometry(const Symbol_2D& symbol,
                                                    Geometry::Geometry::Geometry_type type,
                                                    int width, int height, float dpi)
{
  thread_local Sample_shapes last;
  const double k = points_to_pixels_at(dpi);
  auto e = symbol.get_inflate_envelope();
  e = Geometry::Envelope_2D(e.xmin * k, e.ymin * k, e.xmax * k, e.ymax * k);
  const double hw = width * 0.5 - 1, hh = height * 0.5 - 1;
  switch (type) {
  case Geometry::Geometry::enum_point:
  case Geometry::Geometry::enum_multi_point:
    if (!last.point)
      last.point = std::make_shared<Geometry::Point>(0.0, 0.0);
    return last.point;
  case Geometry::Geometry::enum_envelope:
  case Geometry::Geometry::enum_polygon: {
    const Geometry::Point_2D corners[] = {{-e.xmin - hw, -e.ymin - hh},
                                          {-e.xmin - hw, hh - e.ymax},
                                          {hw - e.xmax, hh - e.ymax},
                                          {hw - e.xmax, -e.ymin - hh}};
    return kept_path<Geometry::Polygon>(corners, last.rectangle, last.polygon);
  }
  case Geometry::Geometry::enum_line:
  case Geometry::Geometry::enum_bezier:
  case Geometry::Geometry::enum_elliptic_arc:
  case Geometry::Geometry::enum_polyline: {
    const Geometry::Point_2D ends[] = {{-e.xmin - hw, -e.ymin - hh}, {hw - e.xmax, hh - e.ymax}};
    return kept_path<Geometry::Polyline>(ends, last.diagonal, last.polyline);
  }
  default:
    throw Common::Invalid_argument_exception("Invalid geometry type.",
                                             Common::component_map_renderer);
  }
}

// A bound on the pixels a caller can make us allocate or draw.
void check_swatch_size(int width, int height)
{
  if (width < 1 || height < 1 || width > Symbol_2D::max_swatch_side ||
      height > Symbol_2D::max_swatch_side)
    throw Common::Invalid_argument_exception("Invalid swatch size.",
                                             Common::component_map_renderer);
}

// The symbol over the geometry, drawn into the bitmap after erasing it to
// the background.
void draw_swatch(const Symbol_2D& symbol, const SkBitmap& bitmap,
                 const std::shared_ptr<Geometry::Geometry>& geometry,
                 const Cim_rasterizer::Color_RGBA& background, float dpi)
{
  const int width = bitmap.width(), height = bitmap.height();
  const double k = points_to_pixels_at(dpi);
  bitmap.eraseARGB(background.a, background.r, background.g, background.b);

  CIM_symbol::Part_list forms;
  collect_drawn_forms(symbol, forms);
  Canvas_draw_helper helper(true);
  helper.set_direct_layers(true);
  helper.set_canvas(std::make_shared<SkCanvas>(bitmap));
  helper.set_device_scale(k, -k);
  helper.set_geom_units_per_point(k);
  helper.set_world_anchor({0, 0});
  double ax = width * 0.5, ay = height * 0.5;
  if (geometry && Geometry::Geometry::is_point_like(geometry->get_geometry_type())) {
    // Centred on where the symbol reaches round the point.
    const auto e = symbol.get_inflate_envelope();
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
}

} // namespace

std::shared_ptr<SkBitmap> Symbol_2D::get_legend_swatch(Geometry::Geometry::Geometry_type type,
                                                       int width, int height,
                                                       const Cim_rasterizer::Color_RGBA& background,
                                                       float dpi) const
{
  return get_legend_swatch(sample_geometry(*this, type, width, height, dpi), width, height,
                           background, dpi);
}

std::shared_ptr<SkBitmap>
Symbol_2D::get_legend_swatch(const std::shared_ptr<Geometry::Geometry>& geometry, int width,
                             int height, const Cim_rasterizer::Color_RGBA& background,
                             float dpi) const
{
  check_swatch_size(width, height);
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  if (!bitmap->allocPixels())
    throw Common::Internal_error_exception("Unable to allocate bitmap pixels.",
                                           Common::component_map_renderer);
  draw_swatch(*this, *bitmap, geometry, background, dpi);
  if (export_image_color_byte_order() == Image_color_byte_order::bgra)
    HAL::Image_ARGB_32::convert_to_BGRA(bitmap);
  return bitmap;
}

void draw_legend_swatch(const Symbol_2D& symbol, const SkBitmap& target,
                        Geometry::Geometry::Geometry_type type,
                        const Cim_rasterizer::Color_RGBA& background, float dpi)
{
  check_swatch_size(target.width(), target.height());
  if (target.config() != SkBitmap::kARGB_8888_Config || !target.getPixels())
    throw Common::Invalid_argument_exception("Invalid swatch bitmap.",
                                             Common::component_map_renderer);
  draw_swatch(symbol, target, sample_geometry(symbol, type, target.width(), target.height(), dpi),
              background, dpi);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
