// Fuzz target: text read as a layer's label class, with a symbol that reads
// its member as the engine's own stand-in does; the where clause and label
// expression it holds are parsed as they are read, and the class is then
// asked what a label layer asks first.
#include "common/json_parser.h"
#include "labeling/label_class.h"
#include "labeling/label_symbol_interface.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace L = Wexo_ostrel::Labeling;

namespace {

// Reads the symbol's value whole: text names a font, containers are kept
// as their text.
class Symbol final : public L::Label_symbol_interface {
public:
  std::shared_ptr<L::Label_symbol_interface> clone() const override
  {
    return std::make_shared<Symbol>(*this);
  }
  bool equal(std::shared_ptr<const L::Label_symbol_interface> other) const override
  {
    return other.get() == this;
  }
  void init_from_JSON(Wexo_ostrel::Common::JSON_parser& parser) override
  {
    const auto t = parser.current_token();
    font_ = t == parser.start_object || t == parser.start_array ? parser.children_as_string()
                                                                : parser.current_string();
  }
  bool is_valid() const override { return !font_.empty(); }
  float get_text_size() const override { return 12.0f; }
  const std::string& get_font_name() const override { return font_; }
  int get_horizontal_alignment() const override { return 0; }
  double get_line_spacing() const override { return 1.0; }
  double get_descender() const override { return 0.0; }
  double get_text_outline_width() const override { return 0.0; }
  std::uint32_t get_text_color_RGBA() const override { return 0; }
  Wexo_ostrel::Geometry::Envelope_2D measure_text(const std::string& text) const override
  {
    return Wexo_ostrel::Geometry::Envelope_2D(0, 0, static_cast<double>(text.size()), 1);
  }
  L::Grapheme_metrics calc_grapheme_metrics(const std::string&) const override
  {
    return L::Grapheme_metrics();
  }

private:
  std::string font_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<L::Label_class> cls;
  try {
    cls = L::Label_class::create(text, std::make_shared<Symbol>());
  } catch (const std::exception&) {
    return 0;
  }
  if (!cls)
    return 0;
  (void)cls->get_where_clause_status();
  (void)L::is_valid(*cls);
  (void)L::get_default_stacking(*cls);
  (void)L::get_default_remove_duplicates(*cls);
  (void)L::Label_class::clone(cls);
  return 0;
}
