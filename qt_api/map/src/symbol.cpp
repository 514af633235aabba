// Public symbols over the core symbols: constructors set the core fields,
// getters read them back, and wrapping a core symbol picks the class by
// the core symbol's dynamic type.
#include "qt_api/symbol.h"

#include "picture_marker_core.h"

#include "map_renderer/symbol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// QColor reports each component as an int from 0 to 255, so the narrowing casts lose nothing.
// Another to_core below maps marker styles; the argument type picks between the two.
Wexo_ostrel::Cim_rasterizer::Color_RGBA to_core(const QColor& c)
{
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue()), static_cast<std::uint8_t>(c.alpha())};
}

// Filters by dynamic type but hands back the same pointer, still typed as the base. A null core or
// one of another kind gives null, so MarkerSymbol wrapped round a line core ends up empty instead
// of holding a core its methods can't use.
template <typename Core>
std::shared_ptr<mr::Symbol> if_kind(const std::shared_ptr<mr::Symbol>& core)
{
  return std::dynamic_pointer_cast<Core>(core) ? core : nullptr;
}

}  // namespace

Picture_marker_core::Picture_marker_core(const QImage& image) : Marker_symbol(picture_marker_kind), image_(image)
{
  // Size is in device-independent units: an image 64 pixels wide with a ratio of 2 gives a width
  // of 32. The fallback to 1.0 keeps the divisions below from dividing by zero. A null image has
  // no pixels and gives 0 by 0.
  const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
  set_width(static_cast<float>(image.width() / ratio));
  set_height(static_cast<float>(image.height() / ratio));
}

std::shared_ptr<mr::Symbol> Picture_marker_core::clone() const
{
  // Copies the whole object instead of rebuilding it from the image, because the constructor would
  // reset a width and height changed since, as the JSON reader does.
  return std::make_shared<Picture_marker_core>(*this);
}

Symbol::Symbol(std::shared_ptr<mr::Symbol> core) : core_(std::move(core)) {}

// Asks the core, not the public class, so the answer survives when a derived symbol is held as a
// plain Symbol. An empty symbol fails each cast and reads as Unknown, as does a core of a kind not
// tested here.
SymbolType Symbol::type() const
{
  if (std::dynamic_pointer_cast<Picture_marker_core>(core_))
    return SymbolType::PictureMarker;
  if (std::dynamic_pointer_cast<mr::Simple_marker_symbol>(core_))
    return SymbolType::SimpleMarker;
  if (std::dynamic_pointer_cast<mr::Simple_line_symbol>(core_))
    return SymbolType::SimpleLine;
  if (std::dynamic_pointer_cast<mr::Simple_fill_symbol>(core_))
    return SymbolType::SimpleFill;
  return SymbolType::Unknown;
}

QColor Symbol::color() const
{
  // An empty symbol answers with an invalid QColor, which a caller can tell from black through
  // isValid().
  if (!core_)
    return QColor();
  const auto& c = core_->color();
  return QColor(c.r, c.g, c.b, c.a);
}

void Symbol::setColor(const QColor& color)
{
  // Changes the core object in place, so other holders of the same core see the new colour. On an
  // empty symbol this does nothing.
  if (core_)
    core_->set_color(to_core(color));
}

MarkerSymbol::MarkerSymbol(const std::shared_ptr<mr::Symbol>& core) : Symbol(if_kind<mr::Marker_symbol>(core)) {}

std::shared_ptr<mr::Marker_symbol> MarkerSymbol::coreMarker() const
{
  // core_ is held as the base type, so the marker interface is recovered by a cast on each call.
  // Null means an empty symbol, and callers must test for it.
  return std::dynamic_pointer_cast<mr::Marker_symbol>(core_);
}

double MarkerSymbol::angle() const
{
  const auto m = coreMarker();
  return m ? m->angle() : 0.0;
}

void MarkerSymbol::setAngle(double degrees)
{
  if (const auto m = coreMarker())
    m->set_angle(degrees);
}

MarkerAngleAlignment MarkerSymbol::alignment() const
{
  const auto m = coreMarker();
  // Screen is also the answer for an empty symbol.
  return m && m->alignment() == mr::Marker_symbol::Marker_angle_alignment::north ? MarkerAngleAlignment::North
                                                                                  : MarkerAngleAlignment::Screen;
}

void MarkerSymbol::setAlignment(MarkerAngleAlignment alignment)
{
  if (const auto m = coreMarker())
    m->set_alignment(alignment == MarkerAngleAlignment::North ? mr::Marker_symbol::Marker_angle_alignment::north
                                                              : mr::Marker_symbol::Marker_angle_alignment::screen);
}

float MarkerSymbol::size() const
{
  const auto m = coreMarker();
  // The longer side stands for the size: a picture marker 20 wide and 10 high reports 20.
  return m ? std::max(m->width(), m->height()) : 0.0f;
}

LineSymbol::LineSymbol(const std::shared_ptr<mr::Symbol>& core) : Symbol(if_kind<mr::Line_symbol>(core)) {}

std::shared_ptr<mr::Line_symbol> LineSymbol::coreLine() const
{
  return std::dynamic_pointer_cast<mr::Line_symbol>(core_);
}

float LineSymbol::width() const
{
  const auto l = coreLine();
  return l ? l->width_points() : 0.0f;
}

FillSymbol::FillSymbol(const std::shared_ptr<mr::Symbol>& core) : Symbol(if_kind<mr::Fill_symbol>(core)) {}

std::shared_ptr<mr::Fill_symbol> FillSymbol::coreFill() const
{
  return std::dynamic_pointer_cast<mr::Fill_symbol>(core_);
}

LineSymbol FillSymbol::outline() const
{
  const auto f = coreFill();
  // A fill without an outline passes null on, and the LineSymbol constructor turns that into an
  // empty symbol.
  return f ? LineSymbol(f->outline()) : LineSymbol();
}

SimpleLineSymbol::SimpleLineSymbol(const QColor& color, float width, SimpleLineSymbolStyle)
{
  auto core = std::make_shared<mr::Simple_line_symbol>();
  core->set_color(to_core(color));
  core->set_width_points(width);
  core_ = core;
}

namespace {

// The public styles and the core's are listed in different orders.
constexpr std::array<std::pair<SimpleMarkerSymbolStyle, mr::Simple_marker_symbol::Style>, 6> marker_styles{{
    {SimpleMarkerSymbolStyle::Circle, mr::Simple_marker_symbol::Style::circle},
    {SimpleMarkerSymbolStyle::Square, mr::Simple_marker_symbol::Style::square},
    {SimpleMarkerSymbolStyle::Cross, mr::Simple_marker_symbol::Style::cross},
    {SimpleMarkerSymbolStyle::X, mr::Simple_marker_symbol::Style::x},
    {SimpleMarkerSymbolStyle::Diamond, mr::Simple_marker_symbol::Style::diamond},
    {SimpleMarkerSymbolStyle::Triangle, mr::Simple_marker_symbol::Style::triangle},
}};

// Searches by value because casting between the enums would pair the wrong styles. A style without
// a row in the table becomes a circle.
mr::Simple_marker_symbol::Style to_core(SimpleMarkerSymbolStyle style)
{
  for (const auto& entry : marker_styles)
    if (entry.first == style)
      return entry.second;
  return mr::Simple_marker_symbol::Style::circle;
}

// Reads the same table backwards, so a listed style set through the constructor comes back
// unchanged. A core style without a row reads as Circle.
SimpleMarkerSymbolStyle from_core(mr::Simple_marker_symbol::Style style)
{
  for (const auto& entry : marker_styles)
    if (entry.second == style)
      return entry.first;
  return SimpleMarkerSymbolStyle::Circle;
}

} // namespace

SimpleMarkerSymbol::SimpleMarkerSymbol(const QColor& color, float size, SimpleMarkerSymbolStyle style)
{
  auto core = std::make_shared<mr::Simple_marker_symbol>();
  core->set_color(to_core(color));
  // Both sides get the same value, so size() returns what was passed in: 12 is stored as 12 by 12
  // and read back as 12.
  core->set_width(size);
  core->set_height(size);
  core->set_style(to_core(style));
  core_ = core;
}

SimpleMarkerSymbolStyle SimpleMarkerSymbol::style() const
{
  const auto m = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(core_);
  // Circle is also returned for an empty symbol, so it does not prove that there is a core.
  return m ? from_core(m->style()) : SimpleMarkerSymbolStyle::Circle;
}

void SimpleMarkerSymbol::setOutline(const SimpleLineSymbol& outline)
{
  // The core marker takes a simple line, hence the second cast. An empty outline arrives there as
  // null.
  if (const auto m = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(core_))
    m->set_outline(std::dynamic_pointer_cast<mr::Simple_line_symbol>(outline.core()));
}

LineSymbol SimpleMarkerSymbol::outline() const
{
  const auto m = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(core_);
  return m ? LineSymbol(m->outline()) : LineSymbol();
}

SimpleFillSymbol::SimpleFillSymbol(const QColor& color, SimpleFillSymbolStyle, const SimpleLineSymbol& outline)
{
  auto core = std::make_shared<mr::Simple_fill_symbol>();
  core->set_color(to_core(color));
  core->set_outline(outline.coreLine());
  core_ = core;
}

PictureMarkerSymbol::PictureMarkerSymbol(const QImage& image)
{
  core_ = std::make_shared<Picture_marker_core>(image);
}

QImage PictureMarkerSymbol::image() const
{
  const auto p = std::dynamic_pointer_cast<Picture_marker_core>(core_);
  return p ? p->image() : QImage();
}

// The result is a plain Symbol, so the derived object built here is reduced to its base and the
// core pointer carries the kind onward. The casts thus act as a filter: a null core, or one that
// is no marker, fill or line, gives an empty symbol. The JSON path relies on this when parsing
// yields nothing.
Symbol create_symbol_from_core(const std::shared_ptr<mr::Symbol>& core)
{
  if (std::dynamic_pointer_cast<mr::Marker_symbol>(core))
    return MarkerSymbol(core);
  if (std::dynamic_pointer_cast<mr::Fill_symbol>(core))
    return FillSymbol(core);
  if (std::dynamic_pointer_cast<mr::Line_symbol>(core))
    return LineSymbol(core);
  return Symbol();
}

}  // namespace Gavlin
