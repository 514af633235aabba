// A text symbol whose measurements are fixed numbers, for the layout tests:
// every byte is one grapheme with the same ink box and advance, a space is
// white space, and '\n' ends a row. Line spacing, descender, outline and
// alignment are settable.
#pragma once

#include "labeling/label_symbol_interface.h"

#include <memory>
#include <string>

namespace label_fakes {

class Metric_symbol : public Wexo_ostrel::Labeling::Label_symbol_interface {
public:
  using Envelope_2D = Wexo_ostrel::Geometry::Envelope_2D;
  using Grapheme_metrics = Wexo_ostrel::Labeling::Grapheme_metrics;

  std::shared_ptr<Label_symbol_interface> clone() const override
  {
    return std::make_shared<Metric_symbol>(*this);
  }
  bool equal(std::shared_ptr<const Label_symbol_interface> other) const override
  {
    return other.get() == this;
  }
  void init_from_JSON(Wexo_ostrel::Common::JSON_parser&) override {}
  bool is_valid() const override { return true; }
  float get_text_size() const override { return text_size; }
  const std::string& get_font_name() const override { return font; }
  int get_horizontal_alignment() const override { return alignment; }
  double get_line_spacing() const override { return line_spacing; }
  double get_descender() const override { return descender; }
  double get_text_outline_width() const override { return outline; }
  std::uint32_t get_text_color_RGBA() const override { return color; }
  // The widest row by the advance, rows stacked by the line spacing.
  Envelope_2D measure_text(const std::string& text) const override
  {
    double widest = 0.0, row = 0.0;
    int rows = 1;
    for (char c : text) {
      if (c == '\n') {
        ++rows;
        row = 0.0;
        continue;
      }
      row += advance;
      widest = row > widest ? row : widest;
    }
    return Envelope_2D(0.0, -descender, widest, height - descender + (rows - 1) * line_spacing);
  }
  Grapheme_metrics calc_grapheme_metrics(const std::string& text) const override
  {
    Grapheme_metrics m;
    for (char c : text) {
      if (c == '\n') {
        m.row_ends.push_back(static_cast<std::uint16_t>(m.graphemes.size()));
        continue;
      }
      m.graphemes.push_back(
          {Envelope_2D(0.0, -descender, advance, height - descender), advance, c == ' '});
    }
    m.row_ends.push_back(static_cast<std::uint16_t>(m.graphemes.size()));
    return m;
  }

  double advance = 10.0;
  double height = 12.0;
  double descender = 2.0;
  double line_spacing = 14.0;
  double outline = 0.0;
  int alignment = 0;
  float text_size = 12.0f;
  std::string font = "Sans";
  std::uint32_t color = 0x000000ffu;
};

} // namespace label_fakes
