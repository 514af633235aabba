// The simple marker, line and fill handles. Constructors build the
// implementation first, then store the new core symbol, then run the
// setters in the order the defaults are given.
#include "qt_api/symbols/simple_symbols.h"

#include "qt_api/internal/symbol_impl.h"

#include "map_renderer/symbol.h"

#include <memory>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// Built once when the library is loaded.
const QColor opaque_black(0, 0, 0, 255);

template <typename Impl, typename Core>
Impl* impl_over(std::shared_ptr<Core> core)
{
  std::unique_ptr<Impl> impl(new Impl());
  impl->set_core(std::move(core));
  return impl.release();
}

} // namespace

// ---- lines

SimpleLineSymbol::SimpleLineSymbol() : LineSymbol(impl_over<Simple_line_symbol_impl>(mr::Simple_line_symbol::create()))
{
  setStyle(SimpleLineSymbolStyle::Solid);
  setColor(opaque_black);
  setWidth(1.0f);
}

SimpleLineSymbol::SimpleLineSymbol(const QColor& color, const float& width, const SimpleLineSymbolStyle& style)
    : LineSymbol(impl_over<Simple_line_symbol_impl>(mr::Simple_line_symbol::create(
          color_to_core(color), width, static_cast<mr::Simple_line_symbol::Style>(static_cast<int>(style)))))
{
}

SimpleLineSymbol::SimpleLineSymbol(Simple_line_symbol_impl* impl) : LineSymbol(impl) {}
SimpleLineSymbol::SimpleLineSymbol(const LineSymbol& other) : LineSymbol(other) {}

Simple_line_symbol_impl* SimpleLineSymbol::getInnerr() const
{
  return dynamic_cast<Simple_line_symbol_impl*>(getImpl());
}
Simple_line_symbol_impl* SimpleLineSymbol::getInnerw() { return dynamic_cast<Simple_line_symbol_impl*>(detach_()); }

SymbolType SimpleLineSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType SimpleLineSymbol::type() const { return symbolType(); }
QString SimpleLineSymbol::toJson() const { return Symbol::toJson(); }
void SimpleLineSymbol::fromJson(const QString& json) { Symbol::fromJson(json); }

SimpleLineSymbolStyle SimpleLineSymbol::style() const
{
  const Simple_line_symbol_impl* impl = getInnerr();
  const auto l = impl ? impl->core_simple_line() : nullptr;
  return l ? static_cast<SimpleLineSymbolStyle>(static_cast<int>(l->style())) : SimpleLineSymbolStyle::Solid;
}

void SimpleLineSymbol::setStyle(const SimpleLineSymbolStyle& style)
{
  Simple_line_symbol_impl* impl = getInnerw();
  if (const auto l = impl ? impl->core_simple_line() : nullptr)
    l->set_style(static_cast<mr::Simple_line_symbol::Style>(static_cast<int>(style)));
}

QColor SimpleLineSymbol::color() const { return LineSymbol::color(); }
void SimpleLineSymbol::setColor(const QColor& color) { LineSymbol::setColor(color); }

// ---- markers

SimpleMarkerSymbol::SimpleMarkerSymbol()
    : MarkerSymbol(impl_over<Simple_marker_symbol_impl>(mr::Simple_marker_symbol::create()))
{
}

SimpleMarkerSymbol::SimpleMarkerSymbol(const QColor& color, const int& size, const SimpleMarkerSymbolStyle& style)
    : MarkerSymbol(impl_over<Simple_marker_symbol_impl>(mr::Simple_marker_symbol::create(
          static_cast<mr::Simple_marker_symbol::Style>(static_cast<int>(style)), size, color_to_core(color))))
{
}

SimpleMarkerSymbol::SimpleMarkerSymbol(const QColor& color, const int& size, const SimpleMarkerSymbolStyle& style,
                                       const SimpleLineSymbol& outline)
    : SimpleMarkerSymbol(color, size, style)
{
  setOutline(outline);
}

SimpleMarkerSymbol::SimpleMarkerSymbol(Marker_symbol_impl* impl) : MarkerSymbol(impl) {}
SimpleMarkerSymbol::SimpleMarkerSymbol(const Symbol& other) : MarkerSymbol(other) {}
SimpleMarkerSymbol::SimpleMarkerSymbol(const MarkerSymbol& other) : MarkerSymbol(other) {}

Simple_marker_symbol_impl* SimpleMarkerSymbol::getInnerr() const
{
  return dynamic_cast<Simple_marker_symbol_impl*>(getImpl());
}
Simple_marker_symbol_impl* SimpleMarkerSymbol::getInnerw()
{
  return dynamic_cast<Simple_marker_symbol_impl*>(detach_());
}

SymbolType SimpleMarkerSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType SimpleMarkerSymbol::type() const { return symbolType(); }
QString SimpleMarkerSymbol::toJson() const { return Symbol::toJson(); }
void SimpleMarkerSymbol::fromJson(const QString& json) { Symbol::fromJson(json); }

SimpleMarkerSymbolStyle SimpleMarkerSymbol::style() const
{
  const Simple_marker_symbol_impl* impl = getInnerr();
  const auto m = impl ? impl->core_simple_marker() : nullptr;
  return m ? static_cast<SimpleMarkerSymbolStyle>(static_cast<int>(m->style())) : SimpleMarkerSymbolStyle::Circle;
}

void SimpleMarkerSymbol::setStyle(const SimpleMarkerSymbolStyle& style)
{
  Simple_marker_symbol_impl* impl = getInnerw();
  if (const auto m = impl ? impl->core_simple_marker() : nullptr)
    m->set_style(static_cast<mr::Simple_marker_symbol::Style>(static_cast<int>(style)));
}

int SimpleMarkerSymbol::size() const { return static_cast<int>(width()); }

void SimpleMarkerSymbol::setSize(const int& size)
{
  setWidth(static_cast<float>(size));
  setHeight(static_cast<float>(size));
}

QColor SimpleMarkerSymbol::color() const
{
  const Simple_marker_symbol_impl* impl = getInnerr();
  const auto m = impl ? impl->core_simple_marker() : nullptr;
  return m ? color_from_core(m->color()) : QColor();
}

void SimpleMarkerSymbol::setColor(const QColor& color)
{
  Simple_marker_symbol_impl* impl = getInnerw();
  if (const auto m = impl ? impl->core_simple_marker() : nullptr)
    m->set_color(color_to_core(color));
}

SimpleLineSymbol SimpleMarkerSymbol::outline() const
{
  const Symbol_impl* impl = getImpl();
  if (!impl || impl->isNull())
    return SimpleLineSymbol();
  const auto m = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(impl->core());
  return SimpleLineSymbol(LineSymbol(create_symbol_from_core(m ? m->outline() : nullptr)));
}

void SimpleMarkerSymbol::setOutline(const SimpleLineSymbol& outline)
{
  Simple_marker_symbol_impl* impl = getInnerw();
  if (const auto m = impl ? impl->core_simple_marker() : nullptr)
    m->set_outline(std::dynamic_pointer_cast<mr::Simple_line_symbol>(core_symbol_of(outline)));
}

// ---- fills

SimpleFillSymbol::SimpleFillSymbol() : FillSymbol(impl_over<Simple_fill_symbol_impl>(mr::Simple_fill_symbol::create()))
{
  setColor(opaque_black);
}

SimpleFillSymbol::SimpleFillSymbol(const QColor& color, const SimpleFillSymbolStyle& style)
    : FillSymbol(impl_over<Simple_fill_symbol_impl>(mr::Simple_fill_symbol::create()))
{
  setColor(color);
  setStyle(style);
}

SimpleFillSymbol::SimpleFillSymbol(const QColor& color, const SimpleFillSymbolStyle& style, const LineSymbol& outline)
    : SimpleFillSymbol(color, style)
{
  setOutline(outline);
}

SimpleFillSymbol::SimpleFillSymbol(Symbol_impl* impl) : FillSymbol(impl) {}
SimpleFillSymbol::SimpleFillSymbol(const Symbol& other) : FillSymbol(other) {}
SimpleFillSymbol::SimpleFillSymbol(const FillSymbol& other) : FillSymbol(other) {}

Simple_fill_symbol_impl* SimpleFillSymbol::getInnerr() const
{
  return dynamic_cast<Simple_fill_symbol_impl*>(getImpl());
}
Simple_fill_symbol_impl* SimpleFillSymbol::getInnerw() { return dynamic_cast<Simple_fill_symbol_impl*>(detach_()); }

SymbolType SimpleFillSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType SimpleFillSymbol::type() const { return symbolType(); }
QString SimpleFillSymbol::toJson() const { return Symbol::toJson(); }
void SimpleFillSymbol::fromJson(const QString& json) { Symbol::fromJson(json); }

SimpleFillSymbolStyle SimpleFillSymbol::style() const
{
  const Simple_fill_symbol_impl* impl = getInnerr();
  const auto f = impl ? impl->core_simple_fill() : nullptr;
  return f ? static_cast<SimpleFillSymbolStyle>(static_cast<int>(f->style())) : SimpleFillSymbolStyle::Solid;
}

void SimpleFillSymbol::setStyle(const SimpleFillSymbolStyle& style)
{
  Simple_fill_symbol_impl* impl = getInnerw();
  if (const auto f = impl ? impl->core_simple_fill() : nullptr)
    f->set_style(static_cast<mr::Simple_fill_symbol::Style>(static_cast<int>(style)));
}

} // namespace Gavlin
