// The symbol handles' sharing (copy on write over a use-count block), the
// base, marker, line and fill operations, the kind table and the wrapping
// of core symbols. Getters never detach; setters detach first, so a copy
// never sees another's change.
#include "qt_api/internal/symbol_impl.h"

#include "qt_api/json_conversion.h"

#include "qt_api/symbols/multi_layer_symbol.h"
#include "qt_api/symbols/picture_marker_symbol.h"
#include "qt_api/symbols/simple_symbols.h"
#include "qt_api/symbols/text_symbol.h"

#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

#include <utility>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cr = Wexo_ostrel::Cim_rasterizer;

namespace {

// Public value, the core code a new symbol of it is made with, and whether
// a core symbol of that code reports the value.
struct Kind_row {
  SymbolType type;
  int core;
  bool reported;
};

constexpr Kind_row kind_rows[] = {
    {SymbolType::MarkerSymbol, 256, true},
    {SymbolType::LineSymbol, 512, true},
    {SymbolType::FillSymbol, 1024, true},
    {SymbolType::SceneSymbol, 2048, true},
    {SymbolType::MultiLayerSymbol, 8448, true},
    {SymbolType::CompositeSymbol, 4096, true},
    {SymbolType::SimpleMarkerSymbol, 258, true},
    {SymbolType::PictureMarkerSymbol, 259, true},
    {SymbolType::TextureFontMarkerSymbol, 261, false},
    {SymbolType::TextSymbol, 260, true},
    {SymbolType::SimpleLineSymbol, 513, true},
    {SymbolType::SimpleFillSymbol, 1025, true},
    {SymbolType::PictureFillSymbol, 1026, true},
};

} // namespace

SymbolType symbol_type_from_core_type(int core_type)
{
  // The texture font kind draws text; it is reported as a text symbol.
  if (core_type == 261)
    return SymbolType::TextSymbol;
  for (const auto& row : kind_rows)
    if (row.reported && row.core == core_type)
      return row.type;
  return SymbolType::Symbol;
}

int core_type_from_symbol_type(SymbolType type)
{
  for (const auto& row : kind_rows)
    if (row.type == type)
      return row.core;
  return 0;
}

cr::Color_RGBA color_to_core(const QColor& color)
{
  int r = 0, g = 0, b = 0, a = 0;
  color.getRgb(&r, &g, &b, &a);
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
          static_cast<std::uint8_t>(a)};
}

QColor color_from_core(const cr::Color_RGBA& color)
{
  QColor out;
  out.setRgb(color.r, color.g, color.b, color.a);
  return out;
}

// ---- implementations

Symbol_impl::Symbol_impl(SymbolType type)
    : core_(mr::Symbol_2D::create(static_cast<mr::Symbol_type>(core_type_from_symbol_type(type))))
{
}

SymbolType Symbol_impl::symbolType() const
{
  return isNull() ? SymbolType::Symbol : symbol_type_from_core_type(core_->kind());
}

QString Symbol_impl::toJson() const { return isNull() ? QString() : QString::fromStdString(core_->to_JSON()); }

void Symbol_impl::fromJson(const QString& json)
{
  if (core_)
    core_->from_JSON(json.toStdString());
}

Core_symbol Symbol_impl::cloned_core_() const { return core_ ? core_->clone() : nullptr; }

Symbol_impl* Symbol_impl::clone() const
{
  auto* copy = new Symbol_impl(*this);
  copy->set_core(cloned_core_());
  return copy;
}

namespace {

// A copy of the implementation's class over a clone of its core symbol.
template <typename Impl>
Symbol_impl* clone_impl(const Impl& impl, Impl* copy)
{
  copy->set_core(impl.core() ? impl.core()->clone() : nullptr);
  return copy;
}

template <typename Core>
std::shared_ptr<Core> core_as(const Core_symbol& core)
{
  return std::dynamic_pointer_cast<Core>(core);
}

} // namespace

SymbolType Marker_symbol_impl::symbolType() const
{
  return isNull() ? SymbolType::MarkerSymbol : Symbol_impl::symbolType();
}

Symbol_impl* Marker_symbol_impl::clone() const { return clone_impl(*this, new Marker_symbol_impl(*this)); }

std::shared_ptr<mr::Marker_symbol> Marker_symbol_impl::core_marker_symbol() const
{
  return core_as<mr::Marker_symbol>(core());
}

float Marker_symbol_impl::angle() const
{
  const auto m = core_marker_symbol();
  return m ? static_cast<float>(m->angle()) : 0.0f;
}

void Marker_symbol_impl::setAngle(const float& degrees)
{
  if (const auto m = core_marker_symbol())
    m->set_angle(static_cast<double>(degrees));
}

void Marker_symbol_impl::setOffset(const float& x, const float& y)
{
  if (const auto m = core_marker_symbol())
    m->set_offset(x, y);
}

float Marker_symbol_impl::xOffset() const
{
  const auto m = core_marker_symbol();
  return m ? m->offset_x() : 0.0f;
}

void Marker_symbol_impl::setXOffset(const float& x)
{
  if (const auto m = core_marker_symbol())
    m->set_xoffset(x);
}

float Marker_symbol_impl::yOffset() const
{
  const auto m = core_marker_symbol();
  return m ? m->offset_y() : 0.0f;
}

void Marker_symbol_impl::setYOffset(const float& y)
{
  if (const auto m = core_marker_symbol())
    m->set_yoffset(y);
}

float Marker_symbol_impl::xAnchor() const
{
  const auto m = core_marker_symbol();
  return m ? m->xanchor() : 0.0f;
}

void Marker_symbol_impl::setXAnchor(const float& x)
{
  if (const auto m = core_marker_symbol())
    m->set_xanchor(x);
}

float Marker_symbol_impl::yAnchor() const
{
  const auto m = core_marker_symbol();
  return m ? m->yanchor() : 0.0f;
}

void Marker_symbol_impl::setYAnchor(const float& y)
{
  if (const auto m = core_marker_symbol())
    m->set_yanchor(y);
}

MarkerAngleAlignment Marker_symbol_impl::alignment() const
{
  const auto m = core_marker_symbol();
  return m ? static_cast<MarkerAngleAlignment>(static_cast<int>(m->alignment())) : MarkerAngleAlignment::Screen;
}

void Marker_symbol_impl::setAlignment(const MarkerAngleAlignment& alignment)
{
  if (const auto m = core_marker_symbol())
    m->set_alignment(static_cast<mr::Marker_symbol::Marker_angle_alignment>(static_cast<int>(alignment)));
}

Symbol_impl* Line_symbol_impl::clone() const { return clone_impl(*this, new Line_symbol_impl(*this)); }

std::shared_ptr<mr::Line_symbol> Line_symbol_impl::core_line_symbol() const { return core_as<mr::Line_symbol>(core()); }

Symbol_impl* Fill_symbol_impl::clone() const { return clone_impl(*this, new Fill_symbol_impl(*this)); }

std::shared_ptr<mr::Fill_symbol> Fill_symbol_impl::core_fill_symbol() const { return core_as<mr::Fill_symbol>(core()); }

SymbolType Simple_marker_symbol_impl::symbolType() const
{
  return isNull() ? SymbolType::SimpleMarkerSymbol : Symbol_impl::symbolType();
}

Symbol_impl* Simple_marker_symbol_impl::clone() const
{
  return clone_impl(*this, new Simple_marker_symbol_impl(*this));
}

std::shared_ptr<mr::Simple_marker_symbol> Simple_marker_symbol_impl::core_simple_marker() const
{
  return core_as<mr::Simple_marker_symbol>(core());
}

SymbolType Simple_line_symbol_impl::symbolType() const
{
  return isNull() ? SymbolType::SimpleLineSymbol : Symbol_impl::symbolType();
}

Symbol_impl* Simple_line_symbol_impl::clone() const { return clone_impl(*this, new Simple_line_symbol_impl(*this)); }

std::shared_ptr<mr::Simple_line_symbol> Simple_line_symbol_impl::core_simple_line() const
{
  return core_as<mr::Simple_line_symbol>(core());
}

SymbolType Simple_fill_symbol_impl::symbolType() const
{
  return isNull() ? SymbolType::SimpleFillSymbol : Symbol_impl::symbolType();
}

Symbol_impl* Simple_fill_symbol_impl::clone() const { return clone_impl(*this, new Simple_fill_symbol_impl(*this)); }

std::shared_ptr<mr::Simple_fill_symbol> Simple_fill_symbol_impl::core_simple_fill() const
{
  return core_as<mr::Simple_fill_symbol>(core());
}

QString Picture_marker_symbol_impl::toJson() const
{
  try {
    return Symbol_impl::toJson();
  } catch (const std::exception&) {
    // A picture that cannot be encoded has no JSON form.
    return QString();
  }
}

Symbol_impl* Picture_marker_symbol_impl::clone() const
{
  // The copy constructor takes the URL with the rest.
  return clone_impl(*this, new Picture_marker_symbol_impl(*this));
}

std::shared_ptr<mr::Picture_marker_symbol> Picture_marker_symbol_impl::core_picture_marker() const
{
  return core_as<mr::Picture_marker_symbol>(core());
}

SymbolType Text_symbol_impl::symbolType() const
{
  return isNull() ? SymbolType::TextSymbol : Symbol_impl::symbolType();
}

Symbol_impl* Text_symbol_impl::clone() const { return clone_impl(*this, new Text_symbol_impl(*this)); }

std::shared_ptr<mr::Text_symbol> Text_symbol_impl::core_text() const { return core_as<mr::Text_symbol>(core()); }

Symbol_impl* Multi_layer_symbol_impl::clone() const { return clone_impl(*this, new Multi_layer_symbol_impl(*this)); }

std::shared_ptr<mr::CIM_symbol> Multi_layer_symbol_impl::core_cim() const { return core_as<mr::CIM_symbol>(core()); }

// ---- the handle

Symbol::Symbol() : Symbol(new Symbol_impl()) {}

Symbol::Symbol(Symbol_impl* impl) : block_(impl ? new Geometry_use_count() : nullptr), impl_(impl) {}

Symbol::Symbol(const Symbol& other) : block_(other.block_), impl_(other.impl_)
{
  if (block_)
    block_->count.fetch_add(1, std::memory_order_relaxed);
}

Symbol::Symbol(Symbol&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), impl_(std::exchange(other.impl_, nullptr))
{
}

Symbol& Symbol::operator=(const Symbol& other)
{
  if (&other == this || other.block_ == block_)
    return *this;
  release_();
  block_ = other.block_;
  impl_ = other.impl_;
  if (block_)
    block_->count.fetch_add(1, std::memory_order_relaxed);
  return *this;
}

Symbol& Symbol::operator=(Symbol&& other) noexcept
{
  if (&other == this || other.block_ == block_)
    return *this;
  release_();
  block_ = std::exchange(other.block_, nullptr);
  impl_ = std::exchange(other.impl_, nullptr);
  return *this;
}

Symbol::~Symbol() { release_(); }

void Symbol::release_() noexcept
{
  if (!block_)
    return;
  if (block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete impl_;
    delete block_;
  }
  block_ = nullptr;
  impl_ = nullptr;
}

Symbol_impl* Symbol::detach_()
{
  // A count of 1 cannot grow behind this handle's back: only a holder of
  // this handle could copy it, and that is the caller.
  if (!block_ || block_->count.load(std::memory_order_acquire) == 1)
    return impl_;
  // A clone that throws leaves this handle on the shared implementation.
  Symbol_impl* clone = impl_->clone();
  auto* block = new Geometry_use_count();
  release_();
  block_ = block;
  impl_ = clone;
  return impl_;
}

bool Symbol::isNull() const { return !impl_ || impl_->isNull(); }

SymbolType Symbol::symbolType() const { return impl_ ? impl_->symbolType() : SymbolType::Symbol; }

SymbolType Symbol::type() const { return symbolType(); }

QString Symbol::toJson() const { return impl_ ? impl_->toJson() : QString(); }

void Symbol::fromJson(const QString& json)
{
  if (Symbol_impl* impl = detach_())
    impl->fromJson(json);
}

bool Symbol::operator==(const Symbol& other)
{
  const QString mine = impl_ ? impl_->toJson() : QString();
  return mine == other.toJson();
}

Symbol Symbol::symbolFromJson(const QString& json)
{
  Symbol result;
  QVariantMap map;
  // A malformed text keeps what was read before the error.
  json_to_variant_map(map, json);
  const QVariant type_value = map.value(QStringLiteral("type"));
  const QString type = type_value.canConvert<QString>() ? type_value.toString() : QString();
  const auto is = [&](const char* name) { return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  try {
    if (is("wexoPMS"))
      result = PictureMarkerSymbol();
    else if (is("wexoSLS"))
      result = SimpleLineSymbol();
    else if (is("wexoSFS"))
      result = SimpleFillSymbol();
    else if (is("wexoSMS"))
      result = SimpleMarkerSymbol();
    else if (is("CIM"))
      result = MultiLayerSymbol();
    else if (is("wexoTS"))
      result = TextSymbol();
    else
      return result;
    result.fromJson(json);
  } catch (const std::exception&) {
    // The symbol keeps what the core reader took before it failed.
  }
  return result;
}

QList<QImage> Symbol::createSymbolImages(const QList<Symbol>& symbols, const QList<Geometry>& geometries, int width,
                                         int height, QColor background)
{
  QList<QImage> images;
  if (symbols.size() != geometries.size())
    return images;
  for (int i = 0; i < symbols.size(); ++i)
    images.append(symbols.at(i).createSymbolImage(geometries.at(i), width, height, background));
  return images;
}

// ---- markers

MarkerSymbol::MarkerSymbol() : Symbol(new Marker_symbol_impl()) {}
MarkerSymbol::MarkerSymbol(const Symbol& other) : Symbol(other) {}
MarkerSymbol::MarkerSymbol(Symbol_impl* impl) : Symbol(impl) {}

Marker_symbol_impl* MarkerSymbol::getInnerr() const { return dynamic_cast<Marker_symbol_impl*>(getImpl()); }
Marker_symbol_impl* MarkerSymbol::getInnerw() { return dynamic_cast<Marker_symbol_impl*>(detach_()); }

bool MarkerSymbol::isNull() const { return Symbol::isNull(); }
SymbolType MarkerSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType MarkerSymbol::type() const { return symbolType(); }

namespace {

// A marker getter's fallback when the handle has no marker implementation.
template <typename T, typename Get>
T marker_get(const Marker_symbol_impl* impl, T fallback, Get get)
{
  return impl && !impl->isNull() ? get(*impl) : fallback;
}

template <typename Set>
void marker_set(Marker_symbol_impl* impl, Set set)
{
  if (impl && !impl->isNull())
    set(*impl);
}

} // namespace

float MarkerSymbol::angle() const
{
  return marker_get(getInnerr(), 0.0f, [](const Marker_symbol_impl& m) { return m.angle(); });
}
void MarkerSymbol::setAngle(const float& degrees)
{
  marker_set(getInnerw(), [&](Marker_symbol_impl& m) { m.setAngle(degrees); });
}
float MarkerSymbol::xOffset() const
{
  return marker_get(getInnerr(), 0.0f, [](const Marker_symbol_impl& m) { return m.xOffset(); });
}
void MarkerSymbol::setXOffset(const float& x)
{
  marker_set(getInnerw(), [&](Marker_symbol_impl& m) { m.setXOffset(x); });
}
float MarkerSymbol::yOffset() const
{
  return marker_get(getInnerr(), 0.0f, [](const Marker_symbol_impl& m) { return m.yOffset(); });
}
void MarkerSymbol::setYOffset(const float& y)
{
  marker_set(getInnerw(), [&](Marker_symbol_impl& m) { m.setYOffset(y); });
}
void MarkerSymbol::setOffset(const float& x, const float& y)
{
  marker_set(getInnerw(), [&](Marker_symbol_impl& m) { m.setOffset(x, y); });
}
float MarkerSymbol::xAnchor() const
{
  return marker_get(getInnerr(), 0.0f, [](const Marker_symbol_impl& m) { return m.xAnchor(); });
}
void MarkerSymbol::setXAnchor(const float& x)
{
  marker_set(getInnerw(), [&](Marker_symbol_impl& m) { m.setXAnchor(x); });
}
float MarkerSymbol::yAnchor() const
{
  return marker_get(getInnerr(), 0.0f, [](const Marker_symbol_impl& m) { return m.yAnchor(); });
}
void MarkerSymbol::setYAnchor(const float& y)
{
  marker_set(getInnerw(), [&](Marker_symbol_impl& m) { m.setYAnchor(y); });
}
MarkerAngleAlignment MarkerSymbol::alignment() const
{
  return marker_get(getInnerr(), MarkerAngleAlignment::Screen,
                    [](const Marker_symbol_impl& m) { return m.alignment(); });
}
void MarkerSymbol::setAlignment(const MarkerAngleAlignment& alignment)
{
  marker_set(getInnerw(), [&](Marker_symbol_impl& m) { m.setAlignment(alignment); });
}

float MarkerSymbol::width() const
{
  const Marker_symbol_impl* impl = getInnerr();
  const auto m = impl ? impl->core_marker_symbol() : nullptr;
  return m ? m->width() : 0.0f;
}

void MarkerSymbol::setWidth(const float& width)
{
  Marker_symbol_impl* impl = getInnerw();
  if (const auto m = impl ? impl->core_marker_symbol() : nullptr)
    m->set_width(width);
}

float MarkerSymbol::height() const
{
  const Marker_symbol_impl* impl = getInnerr();
  const auto m = impl ? impl->core_marker_symbol() : nullptr;
  return m ? m->height() : 0.0f;
}

void MarkerSymbol::setHeight(const float& height)
{
  Marker_symbol_impl* impl = getInnerw();
  if (const auto m = impl ? impl->core_marker_symbol() : nullptr)
    m->set_height(height);
}

// ---- lines

LineSymbol::LineSymbol() : Symbol(new Line_symbol_impl()) {}

LineSymbol::LineSymbol(const QColor& color, const float& width)
    : Symbol(new Line_symbol_impl(Core_symbol(mr::Simple_line_symbol::create())))
{
  setColor(color);
  setWidth(width);
}

LineSymbol::LineSymbol(const Symbol& other) : Symbol(other) {}
LineSymbol::LineSymbol(Line_symbol_impl* impl) : Symbol(impl) {}

Line_symbol_impl* LineSymbol::getInnerr() const { return dynamic_cast<Line_symbol_impl*>(getImpl()); }
Line_symbol_impl* LineSymbol::getInnerw() { return dynamic_cast<Line_symbol_impl*>(detach_()); }

SymbolType LineSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType LineSymbol::type() const { return symbolType(); }

float LineSymbol::width() const
{
  const Line_symbol_impl* impl = getInnerr();
  const auto l = impl ? impl->core_line_symbol() : nullptr;
  return l ? l->width_points() : 0.0f;
}

void LineSymbol::setWidth(const float& width)
{
  Line_symbol_impl* impl = getInnerw();
  if (const auto l = impl ? impl->core_line_symbol() : nullptr)
    l->set_width_points(width);
}

QColor LineSymbol::color() const
{
  const Line_symbol_impl* impl = getInnerr();
  return impl && impl->core() ? color_from_core(impl->core()->color()) : QColor();
}

void LineSymbol::setColor(const QColor& color)
{
  Line_symbol_impl* impl = getInnerw();
  if (impl && impl->core())
    impl->core()->set_color(color_to_core(color));
}

// ---- fills

FillSymbol::FillSymbol() : Symbol(new Fill_symbol_impl()) {}
FillSymbol::FillSymbol(const Symbol& other) : Symbol(other) {}
FillSymbol::FillSymbol(Symbol_impl* impl) : Symbol(impl) {}

Fill_symbol_impl* FillSymbol::getInnerr() const { return dynamic_cast<Fill_symbol_impl*>(getImpl()); }
Fill_symbol_impl* FillSymbol::getInnerw() { return dynamic_cast<Fill_symbol_impl*>(detach_()); }

SymbolType FillSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType FillSymbol::type() const { return symbolType(); }

QColor FillSymbol::color() const
{
  const Fill_symbol_impl* impl = getInnerr();
  return impl && impl->core() ? color_from_core(impl->core()->color()) : QColor(0, 0, 0, 255);
}

void FillSymbol::setColor(const QColor& color)
{
  Fill_symbol_impl* impl = getInnerw();
  if (impl && impl->core())
    impl->core()->set_color(color_to_core(color));
}

LineSymbol FillSymbol::outline() const
{
  const Fill_symbol_impl* impl = getInnerr();
  const auto f = impl ? impl->core_fill_symbol() : nullptr;
  if (!f)
    return LineSymbol();
  return LineSymbol(create_symbol_from_core(f->outline()));
}

void FillSymbol::setOutline(const LineSymbol& outline)
{
  Fill_symbol_impl* impl = getInnerw();
  if (const auto f = impl ? impl->core_fill_symbol() : nullptr)
    f->set_outline(std::dynamic_pointer_cast<mr::Line_symbol>(core_symbol_of(outline)));
}

// ---- wrapping core symbols

Symbol create_symbol_from_core(const Core_symbol& core)
{
  if (!core)
    return Symbol();
  switch (core->kind()) {
  case 258:
    return SimpleMarkerSymbol(new Simple_marker_symbol_impl(core_as<mr::Simple_marker_symbol>(core)));
  case 259:
    return PictureMarkerSymbol(new Picture_marker_symbol_impl(core_as<mr::Picture_marker_symbol>(core)));
  case 260:
  case 261:
    return TextSymbol(new Text_symbol_impl(core_as<mr::Text_symbol>(core)));
  case 513:
    return SimpleLineSymbol(new Simple_line_symbol_impl(core_as<mr::Simple_line_symbol>(core)));
  case 1025:
    return SimpleFillSymbol(new Simple_fill_symbol_impl(core_as<mr::Simple_fill_symbol>(core)));
  case 8448:
    return MultiLayerSymbol(new Multi_layer_symbol_impl(core_as<mr::CIM_symbol>(core)));
  default:
    return Symbol();
  }
}

} // namespace Gavlin

namespace Gavlin {

std::shared_ptr<Wexo_ostrel::Map_renderer::Marker_symbol> core_marker_of(const Symbol& symbol)
{
  return std::dynamic_pointer_cast<Wexo_ostrel::Map_renderer::Marker_symbol>(core_symbol_of(symbol));
}

std::shared_ptr<Wexo_ostrel::Map_renderer::Fill_symbol> core_fill_of(const Symbol& symbol)
{
  return std::dynamic_pointer_cast<Wexo_ostrel::Map_renderer::Fill_symbol>(core_symbol_of(symbol));
}

} // namespace Gavlin
