// The drawing forms of the core symbols: the layered symbols built from
// their settings (the drawn one and the one hit tests use), and the flat
// form the canvas drawing walks. Each also tells how far it reaches beyond
// its geometry.
#include "map_renderer/symbol.h"

#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/item_queues.h"

#include "geometry/polygon.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace cim = Cim_rasterizer;

void Symbol_2D::push_symbols(Cim_list& out, float angle, Internal_symbol_use_case) const
{
  auto symbol = build_cim_();
  if (!symbol)
    return;
  const double total = double(angle) + own_angle_();
  std::shared_ptr<cim::Flat::Overrides> overrides;
  if (total != 0) {
    overrides = std::make_shared<cim::Flat::Overrides>();
    overrides->angle = normalize_angle(total);
  }
  out.emplace_back(std::move(symbol), std::move(overrides));
}

namespace {

cim::Color_RGBA opaque(cim::Color_RGBA color)
{
  color.a = 255;
  return color;
}

// The flat stroke of a line; none for a width that draws nothing (the
// canvas refuses such strokes).
void append_stroke_layer(cim::Flat::Symbol& symbol, const Line_symbol& line)
{
  if (!(line.width_points() > 0))
    return;
  cim::Flat::Symbol_layer layer;
  layer.kind = cim::Flat::Symbol_layer::Kind::stroke;
  layer.width = line.width_points();
  layer.color = line.color();
  symbol.layers.push_back(layer);
}

bool is_null_line(const Line_symbol* line)
{
  const auto* simple = dynamic_cast<const Simple_line_symbol*>(line);
  return simple && simple->style() == Simple_line_symbol::Style::null;
}

Geometry::Envelope_2D half_width(double width)
{
  const double h = std::max(width, 0.0) * 0.5;
  return {-h, -h, h, h};
}

} // namespace

void Simple_line_symbol::build_internal_symbol(Internal_symbol_use_case use)
{
  auto symbol = std::make_shared<cim::Symbol>();
  symbol->m_symbol_type = cim::Symbol::symbol_line;
  if (use == pick) {
    // Hit tests find every line along its whole length, dashed,
    // transparent and invisible ones too.
    add_stroke_layer(symbol, opaque(color()), width_points(), Style::solid, cim::Cap_type::Butt);
  } else if (style_ == Style::null) {
    // Not drawn, but still highlighted: the canvas knows the name.
    add_stroke_layer(symbol, color(), width_points(), Style::solid, cim::Cap_type::Round);
    symbol->m_name = Item_draw_queue::null_symbol_name;
  } else {
    add_stroke_layer(symbol, color(), width_points(), style_, cim::Cap_type::Round);
  }
  set_internal_symbol_(use, std::move(symbol));
}

std::shared_ptr<cim::Flat::Symbol> Simple_line_symbol::build_cim_() const
{
  auto s = std::make_shared<cim::Flat::Symbol>();
  append_stroke_layer(*s, *this);
  // Drawn only as a selection, like the layered form.
  if (style_ == Style::null)
    s->name = Item_draw_queue::null_symbol_name;
  return s;
}

Geometry::Envelope_2D Simple_line_symbol::get_inflate_envelope() const
{
  return half_width(width_points());
}

void Simple_fill_symbol::build_internal_symbol(Internal_symbol_use_case use)
{
  auto symbol = std::make_shared<cim::Symbol>();
  symbol->m_symbol_type = cim::Symbol::symbol_polygon;
  if (use == pick)
    add_fill_layer(symbol, opaque(color()), Style::solid);
  else
    add_fill_layer(symbol, color(), style_);
  append_outline_layers_(*symbol, use);
  set_internal_symbol_(use, std::move(symbol));
}

void Fill_symbol::append_outline_layers_(cim::Symbol& symbol, Internal_symbol_use_case use)
{
  std::shared_ptr<cim::Symbol> from_outline;
  if (outline_) {
    // The outline's layers are shared, not copied. A null outline is not
    // drawn: its drawn form is a visible stroke known only by its symbol's
    // name, which the fill's own symbol does not carry.
    from_outline = outline_->get_internal_symbol(use);
    const bool hidden = use == display && is_null_line(outline_.get());
    for (unsigned i = 0; !hidden && i < from_outline->get_layer_count(); ++i)
      symbol.add_layer(from_outline->get_layer(i));
  }
  outline_built_from_[use == pick ? 1 : 0] = from_outline;
}

void Fill_symbol::check_cache_()
{
  if (!outline_)
    return;
  for (int use = 0; use < 2; ++use) {
    const auto held = outline_->cached_internal_symbol(Internal_symbol_use_case(use));
    if (cached_internal_symbol(Internal_symbol_use_case(use)) && (!held || held != outline_built_from_[use].lock())) {
      set_dirty();
      return;
    }
  }
}

std::shared_ptr<cim::Flat::Symbol> Simple_fill_symbol::build_cim_() const
{
  auto s = std::make_shared<cim::Flat::Symbol>();
  if (style_ != Style::null) {
    cim::Flat::Symbol_layer fill;
    fill.kind = cim::Flat::Symbol_layer::Kind::solid_fill;
    fill.color = color();
    s->layers.push_back(fill);
  }
  if (outline() && !is_null_line(outline().get()))
    append_stroke_layer(*s, *outline());
  return s;
}

Geometry::Envelope_2D Simple_fill_symbol::get_inflate_envelope() const
{
  // A null outline is not drawn and reaches nowhere.
  return half_width(outline() && !is_null_line(outline().get()) ? outline()->width_points() : 0.0);
}

void Simple_marker_symbol::build_internal_symbol(Internal_symbol_use_case)
{
  const bool lined = bool(outline_);
  auto symbol = create_symbol_sms(style_, width(), color(), lined ? outline_->style() : Simple_line_symbol::Style::null,
                                  lined ? outline_->width_points() : 0.0,
                                  lined ? outline_->color() : cim::Color_RGBA{0, 0, 0, 0}, angle(), offset_x(),
                                  offset_y());
  // One symbol is drawn and hit-tested alike.
  set_internal_symbol_(display, symbol);
  set_internal_symbol_(pick, symbol);
}

std::shared_ptr<cim::Flat::Symbol> Simple_marker_symbol::build_cim_() const
{
  // The shape is drawn at the width; the height does not stretch it.
  auto shape = simple_marker_shape(style_, width());
  const double outline_width = outline_ && outline_->style() != Simple_line_symbol::Style::null
                                   ? std::min(double(outline_->width_points()), double(width()) / 3)
                                   : 0.0;
  const cim::Color_RGBA outline_color = outline_ ? outline_->color() : cim::Color_RGBA{};
  auto s = std::make_shared<cim::Flat::Symbol>();
  cim::Flat::Symbol_layer layer;
  layer.kind = cim::Flat::Symbol_layer::Kind::marker;
  layer.marker = std::make_shared<cim::Flat::Vector_marker>(shape ? std::move(*shape) : Geometry::Polygon(), color(),
                                                            outline_width, outline_color);
  layer.offset_x = offset_x();
  layer.offset_y = offset_y();
  s->layers.push_back(layer);
  return s;
}

Geometry::Envelope_2D Simple_marker_symbol::get_inflate_envelope() const
{
  const double grow = outline_ ? std::max(0.0, double(outline_->width_points())) * 0.5 : 0.0;
  const double w = width() * 0.5 + grow, h = height() * 0.5 + grow;
  return {offset_x() - w, offset_y() - h, offset_x() + w, offset_y() + h};
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
