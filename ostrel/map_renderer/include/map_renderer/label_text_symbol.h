// The text symbol of a label class as the label engine sees it: measures,
// metrics and font figures come from a texture-font text symbol, which the
// label layer copies for every label it shows. Clones share the text
// symbol; reading JSON gives an instance a text symbol of its own.
#pragma once

#include <memory>
#include <string>

#include "labeling/label_symbol_interface.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"

namespace Wexo_ostrel {
namespace Labeling {
class Label_class;
class Label_class_factory;
} // namespace Labeling
namespace Map_renderer {

class Label_text_symbol_impl final : public Labeling::Label_symbol_interface {
public:
  // An empty text in the default font and text settings.
  Label_text_symbol_impl();
  Label_text_symbol_impl(const Text_symbol::Font_info& font, const Text_symbol::Text_info& info);

  const std::shared_ptr<Texture_font_symbol>& text_symbol() const { return symbol_; }
  void set_text_symbol(std::shared_ptr<Texture_font_symbol> symbol) { symbol_ = std::move(symbol); }

  std::shared_ptr<Label_symbol_interface> clone() const override;
  // Same font and text settings; the texts are not compared.
  bool equal(std::shared_ptr<const Label_symbol_interface> other) const override;
  void init_from_JSON(Common::JSON_parser& parser) override;
  bool is_valid() const override { return symbol_ != nullptr; }
  float get_text_size() const override;
  const std::string& get_font_name() const override;
  int get_horizontal_alignment() const override;
  double get_line_spacing() const override;
  double get_descender() const override;
  double get_text_outline_width() const override;
  std::uint32_t get_text_color_RGBA() const override;
  // (0, 0, 0, 0) without a text symbol.
  Geometry::Envelope_2D measure_text(const std::string& text) const override;
  Labeling::Grapheme_metrics calc_grapheme_metrics(const std::string& text) const override;

private:
  std::shared_ptr<Texture_font_symbol> symbol_;
};

// The label class of one label-class JSON object, drawn with a text symbol
// of its own (the default font unless the object's "symbol" says
// otherwise); the factory makes it when there is one. Null when the object
// gives no label expression. Parser exceptions (text that is not JSON,
// members of the wrong kind) pass to the caller. Layers make every class
// they label with here, whether it came with their stored description or
// from the application.
std::shared_ptr<Labeling::Label_class>
create_text_label_class(const std::string& json,
                        const std::shared_ptr<const Labeling::Label_class_factory>& factory);
// The same for a class an application gives, which must not vanish
// silently: Invalid_argument_exception, with the reason, where the text
// cannot be read or gives no class.
std::shared_ptr<Labeling::Label_class>
make_text_label_class(const std::string& json,
                      const std::shared_ptr<const Labeling::Label_class_factory>& factory);

} // namespace Map_renderer
} // namespace Wexo_ostrel
