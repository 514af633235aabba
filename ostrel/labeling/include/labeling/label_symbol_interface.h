// The text symbol of a label class: it measures label text for layout and
// is handed back to the label layer, which draws with it. The map core's
// label text symbol implements it.
#pragma once

#include "geometry/envelope_2d.h"
#include "labeling/grapheme_metrics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
namespace Labeling {

class Label_symbol_interface {
public:
  virtual ~Label_symbol_interface() = default;

  virtual std::shared_ptr<Label_symbol_interface> clone() const = 0;
  // Draws the same; false for another kind of symbol.
  virtual bool equal(std::shared_ptr<const Label_symbol_interface> other) const = 0;
  // Reads the symbol from the JSON value at the parser's position.
  virtual void init_from_JSON(Common::JSON_parser& parser) = 0;
  virtual bool is_valid() const = 0;
  virtual float get_text_size() const = 0;
  virtual const std::string& get_font_name() const = 0;
  virtual int get_horizontal_alignment() const = 0;
  virtual double get_line_spacing() const = 0;
  virtual double get_descender() const = 0;
  virtual double get_text_outline_width() const = 0;
  virtual std::uint32_t get_text_color_RGBA() const = 0;
  // Extent of the text in pixels at scale 1.
  virtual Geometry::Envelope_2D measure_text(const std::string& text) const = 0;
  virtual Grapheme_metrics calc_grapheme_metrics(const std::string& text) const = 0;
};

} // namespace Labeling
} // namespace Wexo_ostrel
