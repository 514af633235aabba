// The drawing forms of the core symbols: the layered symbols built from
// their settings (the drawn one and the one hit tests use), and the list
// the canvas drawing and hit tests take them in. Each also tells how far it
// reaches beyond its geometry.
#include "map_renderer/symbol.h"

#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/item_queues.h"

#include "cim_rasterizer/property.h"
#include "geometry/polygon.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace cim = Cim_rasterizer;

void Symbol_2D::push_symbols(Cim_list& out, float angle, Internal_symbol_use_case use) const
{
  // The copy builds its own layered symbol: this one may be shared with
  // its owner's thread and with other drawing threads.
  const std::shared_ptr<Symbol> copy = clone();
  std::shared_ptr<cim::Symbol> symbol = copy->get_internal_symbol(use);
  if (symbol->get_layer_count() == 0)
    return;
  out.emplace_back(std::move(symbol), angle == 0 ? nullptr : turned_overrides(nullptr, angle));
}

std::shared_ptr<cim::Overrides> Symbol_2D::turned_overrides(const cim::Overrides* overrides,
                                                            double angle)
{
  std::shared_ptr<cim::Overrides> turned = overrides
                                               ? std::shared_ptr<cim::Overrides>(overrides->clone())
                                               : std::make_shared<cim::Overrides>();
  // The empty name addresses the whole symbol.
  turned->add("", 2, std::make_unique<cim::Property_val<double>>(normalize_angle(angle)));
  return turned;
}

namespace {

cim::Color_RGBA opaque(cim::Color_RGBA color)
{
  color.a = 255;
  return color;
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
    if (cached_internal_symbol(Internal_symbol_use_case(use)) &&
        (!held || held != outline_built_from_[use].lock())) {
      set_dirty();
      return;
    }
  }
}

Geometry::Envelope_2D Simple_fill_symbol::get_inflate_envelope() const
{
  // A null outline is not drawn and reaches nowhere.
  return half_width(outline() && !is_null_line(outline().get()) ? outline()->width_points() : 0.0);
}

void Simple_marker_symbol::build_internal_symbol(Internal_symbol_use_case)
{
  const bool lined = bool(outline_);
  auto symbol = create_symbol_sms(
      style_, width(), color(), lined ? outline_->style() : Simple_line_symbol::Style::null,
      lined ? outline_->width_points() : 0.0,
      lined ? outline_->color() : cim::Color_RGBA{0, 0, 0, 0}, angle(), offset_x(), offset_y());
  // One symbol is drawn and hit-tested alike.
  set_internal_symbol_(display, symbol);
  set_internal_symbol_(pick, symbol);
}

Geometry::Envelope_2D Simple_marker_symbol::get_inflate_envelope() const
{
  const double grow = outline_ ? std::max(0.0, double(outline_->width_points())) * 0.5 : 0.0;
  const double w = width() * 0.5 + grow, h = height() * 0.5 + grow;
  return {offset_x() - w, offset_y() - h, offset_x() + w, offset_y() + h};
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
