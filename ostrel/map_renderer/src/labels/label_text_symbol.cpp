// A label class's text symbol over the map core's texture-font text symbol.
#include "map_renderer/label_text_symbol.h"

#include "map_renderer/graphics_pipeline/grapheme_metrics.h"

#include "common/exception.h"
#include "labeling/label_class.h"
#include "labeling/label_engine.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Adapts a texture-font text symbol to the interface through which the label engine reads fonts,
// colours and text measures, and builds label classes that carry such a symbol. The state is the
// one pointer symbol_, which clones share and init_from_JSON() replaces. Label classes are made by
// create_text_label_class(), and make_text_label_class() wraps it to turn failures into one kind
// of exception.
Label_text_symbol_impl::Label_text_symbol_impl()
    : symbol_(Texture_font_symbol::create(std::string(), Text_symbol::Font_info(),
                                          Text_symbol::Text_info()))
{
}

Label_text_symbol_impl::Label_text_symbol_impl(const Text_symbol::Font_info& font,
                                               const Text_symbol::Text_info& info)
    : symbol_(Texture_font_symbol::create(std::string(), font, info))
{
}

// The clone points to the same texture-font symbol, so a change made inside that symbol shows in
// both; replacing symbol_ in one leaves the other as it was.
std::shared_ptr<Labeling::Label_symbol_interface> Label_text_symbol_impl::clone() const
{
  auto copy = std::make_shared<Label_text_symbol_impl>();
  copy->symbol_ = symbol_;
  return copy;
}

// A null or foreign symbol is unequal, and so are two objects that both lack a symbol_. Sizes and
// widths are compared exactly, so 12 and 12.5 differ.
bool Label_text_symbol_impl::equal(std::shared_ptr<const Label_symbol_interface> other) const
{
  const auto* that = dynamic_cast<const Label_text_symbol_impl*>(other.get());
  if (!that || !symbol_ || !that->symbol_)
    return false;
  const auto& a = symbol_->font_info();
  const auto& b = that->symbol_->font_info();
  if (a.family_name != b.family_name || a.size != b.size || a.style != b.style)
    return false;
  const auto& x = symbol_->text_info();
  const auto& y = that->symbol_->text_info();
  return x.horizontal_alignment == y.horizontal_alignment &&
         x.vertical_alignment == y.vertical_alignment && x.outline_width == y.outline_width &&
         x.color == y.color && x.outline_color == y.outline_color &&
         symbol_->background_color() == that->symbol_->background_color() &&
         x.right_to_left == y.right_to_left;
}

// The new symbol is filled before it is put in place: if reading throws, the old one stays, and
// clones sharing the old one do not change.
void Label_text_symbol_impl::init_from_JSON(Common::JSON_parser& parser)
{
  auto symbol = Texture_font_symbol::create();
  init_text_symbol(symbol, parser);
  symbol_ = std::move(symbol);
}

// Needs symbol_ to be set, as do the other font and text getters below.
float Label_text_symbol_impl::get_text_size() const
{
  return symbol_->font_info().size;
}
const std::string& Label_text_symbol_impl::get_font_name() const
{
  return symbol_->font_info().family_name;
}
int Label_text_symbol_impl::get_horizontal_alignment() const
{
  return symbol_->text_info().horizontal_alignment;
}
double Label_text_symbol_impl::get_line_spacing() const
{
  // The namespace is spelled out because the member of the same name would hide the free function.
  return Map_renderer::get_line_spacing(*symbol_);
}
double Label_text_symbol_impl::get_descender() const
{
  return Map_renderer::get_descender(*symbol_);
}
double Label_text_symbol_impl::get_text_outline_width() const
{
  return Map_renderer::get_text_outline_width(*symbol_);
}

// Red takes the highest byte and alpha the lowest: 255, 128, 0, 255 gives 0xFF8000FF. Each
// component is widened first, since 255 << 24 does not fit a signed 32-bit int.
std::uint32_t Label_text_symbol_impl::get_text_color_RGBA() const
{
  const Cim_rasterizer::Color_RGBA c = Map_renderer::get_text_color_RGBA(*symbol_);
  return std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 | std::uint32_t(c.b) << 8 |
         std::uint32_t(c.a);
}

// Without a symbol the result is a box of zero size at the origin.
Geometry::Envelope_2D Label_text_symbol_impl::measure_text(const std::string& text) const
{
  return symbol_ ? symbol_->measure_text(text, 1.0) : Geometry::Envelope_2D(0, 0, 0, 0);
}

Labeling::Grapheme_metrics
Label_text_symbol_impl::calc_grapheme_metrics(const std::string& text) const
{
  const auto metrics = Map_renderer::calc_grapheme_metrics(*symbol_, text);
  if (!metrics)
    return Labeling::Grapheme_metrics();
  // The engine keeps the figures by value; the label layer draws the shaped
  // glyphs behind them.
  Labeling::Grapheme_metrics figures(*metrics);
  figures.measured = metrics;
  return figures;
}

std::shared_ptr<Labeling::Label_class>
create_text_label_class(const std::string& json,
                        const std::shared_ptr<const Labeling::Label_class_factory>& factory)
{
  auto symbol = std::make_shared<Label_text_symbol_impl>();
  // Replaces the constructor's symbol by one from create() without arguments, the same start
  // init_from_JSON() uses.
  symbol->set_text_symbol(Texture_font_symbol::create());
  // The factory's interface is not const-qualified; it is shared for
  // creation only.
  return factory
             ? std::const_pointer_cast<Labeling::Label_class_factory>(factory)->create_label_class(
                   json, symbol)
             : Labeling::Label_class::create(json, symbol);
}

// Never returns null: a null label class becomes an exception too.
std::shared_ptr<Labeling::Label_class>
make_text_label_class(const std::string& json,
                      const std::shared_ptr<const Labeling::Label_class_factory>& factory)
{
  std::shared_ptr<Labeling::Label_class> label_class;
  try {
    label_class = create_text_label_class(json, factory);
  } catch (const Common::Exception& e) {
    throw Common::Invalid_argument_exception(std::string("Label class JSON cannot be read: ") +
                                                 e.message(),
                                             Common::component_map_renderer);
  } catch (const std::exception& e) {
    throw Common::Invalid_argument_exception(std::string("Label class JSON cannot be read: ") +
                                                 e.what(),
                                             Common::component_map_renderer);
  }
  // Stands outside the try block, so this exception does not get the prefix about unreadable JSON.
  if (!label_class)
    throw Common::Invalid_argument_exception("Label class has no label expression or no symbol.",
                                             Common::component_map_renderer);
  return label_class;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
