// The text symbol handle: every property lives in the core text symbol;
// the getters answer the defaults while there is none.
#include "qt_api/symbols/text_symbol.h"

#include "qt_api/internal/symbol_impl.h"
#include "qt_api/internal/utf8_text.h"

#include "map_renderer/graphics_pipeline/text_symbol.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cr = Wexo_ostrel::Cim_rasterizer;

namespace {

// Built once when the library is loaded.
const QColor opaque_black(0, 0, 0, 255);
// Used both as the size a default symbol is built with and as the answer of size() when there is
// no core symbol, so the two agree.
constexpr float default_size = 15.0f;

// Common path of the getters. The fallback is returned when there is no implementation or when it
// holds no core text symbol, and its type fixes the return type, so get must yield something
// convertible to it.
template <typename Get, typename T>
T text_get(const Text_symbol_impl* impl, T fallback, Get get)
{
  const auto t = impl ? impl->core_text() : nullptr;
  return t ? get(*t) : fallback;
}

// Counterpart for the setters: without a core text symbol the call does nothing and reports
// nothing, and the value is lost.
template <typename Set>
void text_set(Text_symbol_impl* impl, Set set)
{
  if (const auto t = impl ? impl->core_text() : nullptr)
    set(*t);
}

// The core alignments 1 to 3 pass unchanged, anything else as 0.
int alignment_value(int value) { return value >= 1 && value <= 3 ? value : 0; }

} // namespace

TextSymbol::TextSymbol() : TextSymbol(QString()) {}

// Starts from an empty core symbol and fills it through the public setters, so the core object
// must already be in place when the body runs.
TextSymbol::TextSymbol(const QString& text) : MarkerSymbol(new Text_symbol_impl(mr::Text_symbol::create()))
{
  setSize(default_size);
  setText(text);
  setTextColor(opaque_black);
  setHorizontalAlignment(HorizontalAlignment::Center);
  setVerticalAlignment(VerticalAlignment::Middle);
}

// The core symbol is complete before the base class receives it: the two lambdas run at once and
// build its font and text descriptions as constructor arguments. The color, size and text
// parameters are captured by reference, which is fine because the lambdas do not outlive the
// expression.
TextSymbol::TextSymbol(const QColor& color, const float& size, const QString& text)
    : MarkerSymbol(new Text_symbol_impl(mr::Text_symbol::create(
          text.toStdString(),
          [&] {
            cr::Font_info font;
            font.family_name = "Arial";
            font.size = size;
            font.style = cr::Font_info::default_style;
            return font;
          }(),
          [&] {
            cr::Text_info info;
            info.horizontal_alignment = cr::Text_info::center;
            info.vertical_alignment = cr::Text_info::middle;
            // An outline color is set along with a width of zero, so a later setTextOutlineWidth
            // alone starts from opaque white.
            info.outline_width = 0.0f;
            info.color = color_to_core(color);
            info.outline_color = {255, 255, 255, 255};
            info.right_to_left = false;
            return info;
          }())))
{
  // The background is not part of the text description above and has to be set on the finished
  // core symbol. All four components are zero, so it is fully transparent.
  if (const auto t = getInnerw() ? getInnerw()->core_text() : nullptr)
    t->set_background_color({0, 0, 0, 0});
  setSize(size);
  setText(text);
  setTextColor(color);
  setHorizontalAlignment(HorizontalAlignment::Center);
  setVerticalAlignment(VerticalAlignment::Middle);
}

TextSymbol::TextSymbol(Text_symbol_impl* impl) : MarkerSymbol(impl) {}
TextSymbol::TextSymbol(const Symbol& other) : MarkerSymbol(other) {}
TextSymbol::TextSymbol(const MarkerSymbol& other) : MarkerSymbol(other) {}

// The cast gives null when the handle holds another kind of symbol, which the copies from Symbol
// and MarkerSymbol below allow for: the getters then answer their defaults and the setters do
// nothing.
Text_symbol_impl* TextSymbol::getInnerr() const { return dynamic_cast<Text_symbol_impl*>(getImpl()); }
// Setters take their pointer from detach_(), getters from getImpl(). A new setter must go through
// this method and not through getInnerr().
Text_symbol_impl* TextSymbol::getInnerw() { return dynamic_cast<Text_symbol_impl*>(detach_()); }

bool TextSymbol::isNull() const { return MarkerSymbol::isNull(); }
SymbolType TextSymbol::symbolType() const { return MarkerSymbol::symbolType(); }
SymbolType TextSymbol::type() const { return symbolType(); }
QString TextSymbol::toJson() const { return Symbol::toJson(); }
void TextSymbol::fromJson(const QString& json) { Symbol::fromJson(json); }

QString TextSymbol::text() const
{
  return text_get(getInnerr(), QString(), [](const mr::Text_symbol& t) { return utf8_text(t.text()); });
}
void TextSymbol::setText(const QString& text)
{
  // toStdString() encodes as UTF-8, matching the utf8_text() that text() uses to read it back.
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_text(text.toStdString()); });
}

QString TextSymbol::fontFamily() const
{
  // The fallback is an empty string and not the "Arial" of the constructor, so an empty family can
  // mean that there is no core symbol.
  return text_get(getInnerr(), QString(),
                  [](const mr::Text_symbol& t) { return utf8_text(t.font_info().family_name); });
}
void TextSymbol::setFontFamily(const QString& family)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_font_name(family.toStdString()); });
}

float TextSymbol::size() const
{
  return text_get(getInnerr(), default_size, [](const mr::Text_symbol& t) { return t.font_info().size; });
}
void TextSymbol::setSize(const float& size)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_text_size(size); });
}

QColor TextSymbol::textColor() const
{
  // Without a core symbol the answer is the same opaque black that the default constructor sets.
  return text_get(getInnerr(), opaque_black, [](const mr::Text_symbol& t) { return color_from_core(t.color()); });
}
void TextSymbol::setTextColor(const QColor& color)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_text_color(color_to_core(color)); });
}

namespace {

// The style is one integer holding several flags, so a flag is tested by masking. With a style of
// 5, bit 4 gives 5 & 4 = 4 and reads true, while bit 2 gives 0 and reads false.
bool style_bit(const Text_symbol_impl* impl, int bit)
{
  return text_get(impl, false, [&](const mr::Text_symbol& t) { return (t.font_info().style & bit) != 0; });
}

} // namespace

bool TextSymbol::bold() const { return style_bit(getInnerr(), cr::Font_info::bold); }
void TextSymbol::setBold(const bool& on)
{
  // The setters change one flag through its own core call, so no style mask is put together here.
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_bold(on); });
}
bool TextSymbol::italic() const { return style_bit(getInnerr(), cr::Font_info::italic); }
void TextSymbol::setItalic(const bool& on)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_italic(on); });
}
bool TextSymbol::underline() const { return style_bit(getInnerr(), cr::Font_info::underline); }
void TextSymbol::setUnderline(const bool& on)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_underline_text(on); });
}
bool TextSymbol::strikeThrough() const { return style_bit(getInnerr(), cr::Font_info::strikethrough); }
void TextSymbol::setStrikeThrough(const bool& on)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_strike_thru_text(on); });
}
bool TextSymbol::antiAliased() const { return style_bit(getInnerr(), cr::Font_info::default_style); }
void TextSymbol::setAntiAliased(const bool& on)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_antialiased(on); });
}

float TextSymbol::textOutlineWidth() const
{
  return text_get(getInnerr(), 0.0f, [](const mr::Text_symbol& t) { return t.text_info().outline_width; });
}
void TextSymbol::setTextOutlineWidth(const float& width)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_text_outline_width(width); });
}

QColor TextSymbol::textOutlineColor() const
{
  // The fallback is a default QColor, which is invalid. isValid() on the result thus tells a
  // missing core symbol from a color that was set; backgroundColor() does the same.
  return text_get(getInnerr(), QColor(),
                  [](const mr::Text_symbol& t) { return color_from_core(t.text_info().outline_color); });
}
void TextSymbol::setTextOutlineColor(const QColor& color)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_text_outline_color(color_to_core(color)); });
}

QColor TextSymbol::backgroundColor() const
{
  return text_get(getInnerr(), QColor(),
                  [](const mr::Text_symbol& t) { return color_from_core(t.background_color()); });
}
void TextSymbol::setBackgroundColor(const QColor& color)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_background_color(color_to_core(color)); });
}

bool TextSymbol::rightToLeft() const
{
  return text_get(getInnerr(), false, [](const mr::Text_symbol& t) { return t.text_info().right_to_left; });
}
void TextSymbol::setRightToLeft(const bool& on)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) { t.set_right_to_left(on); });
}

HorizontalAlignment TextSymbol::horizontalAlignment() const
{
  return text_get(getInnerr(), HorizontalAlignment::Center, [](const mr::Text_symbol& t) {
    // The cast relies on the public and the core enum using the same numbers for 1 to 3. A core
    // value of 2 stays 2, while 7 becomes 0 instead of an enum value outside the known range.
    return static_cast<HorizontalAlignment>(alignment_value(t.text_info().horizontal_alignment));
  });
}
void TextSymbol::setHorizontalAlignment(const HorizontalAlignment& alignment)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) {
    // The same filter applies on the way in, so a number cast to the enum from outside, such as
    // -1, reaches the core as 0.
    t.set_horizontal_alignment(
        static_cast<cr::Text_info::Horizontal_alignment>(alignment_value(static_cast<int>(alignment))));
  });
}

VerticalAlignment TextSymbol::verticalAlignment() const
{
  // Vertical alignment shares alignment_value with the horizontal one, so its enums are bound to
  // the same range of 1 to 3.
  return text_get(getInnerr(), VerticalAlignment::Middle, [](const mr::Text_symbol& t) {
    return static_cast<VerticalAlignment>(alignment_value(t.text_info().vertical_alignment));
  });
}
void TextSymbol::setVerticalAlignment(const VerticalAlignment& alignment)
{
  text_set(getInnerw(), [&](mr::Text_symbol& t) {
    t.set_vertical_alignment(
        static_cast<cr::Text_info::Vertical_alignment>(alignment_value(static_cast<int>(alignment))));
  });
}

} // namespace Gavlin
