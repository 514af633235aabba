// The drawing form of the core symbols: each becomes a symbol of layers
// (a vector marker, a stroke, a fill with its outline) that the drawing
// helpers walk, and each tells how far it reaches beyond its geometry.
#include "map_renderer/symbol.h"

#include "geometry/polygon.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace cim = Cim_rasterizer;

// Turns symbols into drawable layers and reports their reach. push_symbols asks the concrete
// symbol for its layers through build_cim_, adds nothing if it gets null, and otherwise appends
// them with the caller's angle and the symbol's own added up. Overrides exist only for a non-zero
// sum, so 30 and -30 give a null pointer. get_inflate_envelope works from the same widths, sizes
// and offsets as build_cim_, so a change to one must be matched in the other.
void Symbol_2D::push_symbols(Cim_list& out, float angle, Internal_symbol_use_case) const
{
  auto symbol = build_cim_();
  if (!symbol)
    return;
  const double total = double(angle) + own_angle_();
  std::shared_ptr<cim::Flat::Overrides> overrides;
  if (total != 0) {
    overrides = std::make_shared<cim::Flat::Overrides>();
    overrides->angle = total;
  }
  out.emplace_back(std::move(symbol), std::move(overrides));
}

namespace {

cim::Flat::Symbol_layer stroke_layer(const Line_symbol& line)
{
  cim::Flat::Symbol_layer layer;
  layer.kind = cim::Flat::Symbol_layer::Kind::stroke;
  layer.width = line.width_points();
  layer.color = line.color();
  return layer;
}

Geometry::Envelope_2D half_width(double width)
{
  // A negative width counts as zero, which keeps the box from turning inside out; a width of 4
  // gives -2 to 2 on both axes.
  const double h = std::max(width, 0.0) * 0.5;
  return {-h, -h, h, h};
}

} // namespace

std::shared_ptr<cim::Flat::Symbol> Simple_line_symbol::build_cim_() const
{
  auto s = std::make_shared<cim::Flat::Symbol>();
  s->layers.push_back(stroke_layer(*this));
  return s;
}

Geometry::Envelope_2D Simple_line_symbol::get_inflate_envelope() const
{
  return half_width(width_points());
}

std::shared_ptr<cim::Flat::Symbol> Simple_fill_symbol::build_cim_() const
{
  auto s = std::make_shared<cim::Flat::Symbol>();
  cim::Flat::Symbol_layer fill;
  fill.kind = cim::Flat::Symbol_layer::Kind::solid_fill;
  fill.color = color();
  s->layers.push_back(fill);
  if (outline())
    s->layers.push_back(stroke_layer(*outline()));
  return s;
}

Geometry::Envelope_2D Simple_fill_symbol::get_inflate_envelope() const
{
  return half_width(outline() ? outline()->width_points() : 0.0);
}

std::shared_ptr<cim::Flat::Symbol> Simple_marker_symbol::build_cim_() const
{
  // Half sizes, because the shape is centred on the origin.
  const double w = width() * 0.5, h = height() * 0.5;
  Geometry::Polygon shape;
  if (style_ == Style::circle) {
    // 32 vertices, 11.25 degrees apart: with width and height 10, i = 0 lies at (5, 0) and i = 8
    // at about (0, 5). Unequal sizes give an ellipse. The first vertex is not repeated at the end,
    // as a polygon's ring closes itself.
    for (int i = 0; i < 32; ++i) {
      const double a = i * M_PI / 16;
      if (i == 0)
        shape.start_path(w * std::cos(a), h * std::sin(a));
      else
        shape.line_to(w * std::cos(a), h * std::sin(a));
    }
  } else {
    // Squares stand in for the other shapes of the marker.
    shape.start_path(-w, -h);
    shape.line_to(-w, h);
    shape.line_to(w, h);
    shape.line_to(w, -h);
  }
  const double outline_width = outline_ ? outline_->width_points() : 0.0;
  const Cim_rasterizer::Color_RGBA outline_color =
      outline_ ? outline_->color() : Cim_rasterizer::Color_RGBA{};
  auto s = std::make_shared<cim::Flat::Symbol>();
  cim::Flat::Symbol_layer layer;
  layer.kind = cim::Flat::Symbol_layer::Kind::marker;
  layer.marker = std::make_shared<cim::Flat::Vector_marker>(std::move(shape), color(), outline_width,
                                                      outline_color);
  // The offset goes on the layer and not into the vertices, so get_inflate_envelope has to add it
  // itself.
  layer.offset_x = offset_x();
  layer.offset_y = offset_y();
  s->layers.push_back(layer);
  return s;
}

Geometry::Envelope_2D Simple_marker_symbol::get_inflate_envelope() const
{
  // The stroke is centred on the edge, so half of it lies outside. A marker 10 wide with an
  // outline of 2 reaches 5 + 1 = 6 from its centre; with offset_x 3 the box runs from -3 to 9.
  const double grow = outline_ ? std::max(0.0, double(outline_->width_points())) * 0.5 : 0.0;
  const double w = width() * 0.5 + grow, h = height() * 0.5 + grow;
  return {offset_x() - w, offset_y() - h, offset_x() + w, offset_y() + h};
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
