// A text layer draws a text with a font and a fill symbol; it keeps the
// font and text settings in the form the text layout code takes them, and
// its setters translate the symbol's values into that form.
#pragma once

#include "cim_rasterizer/color_rgba.h"
#include "cim_rasterizer/flat_symbol.h"
#include "cim_rasterizer/symbol_layer.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Symbol;

struct Font_info {
  enum Style : int {
    bold = 1,
    italic = 2,
    underline = 4,
    strikethrough = 8,
    antialiased = 16,
    default_style = antialiased
  };
  std::string family_name;
  float size = 15.0f; // points
  int style = default_style;
};

struct Text_info {
  enum Horizontal_alignment : int { left = 0, center = 1, right = 2, justify = 3 };
  enum Vertical_alignment : int { bottom = 0, middle = 1, top = 2, baseline = 3 };
  Horizontal_alignment horizontal_alignment = center;
  Vertical_alignment vertical_alignment = middle;
  float outline_width = 0.0f;
  Color_RGBA color{0, 0, 0, 255};
  Color_RGBA outline_color{255, 255, 255, 255};
  // Copied with the settings, never set by the symbol model.
  int flags = 0;
  bool right_to_left = false;
};

// The same settings in the form the text layouts and fonts take them.
Flat::Text_info to_flat_text_info(const Text_info& info);

class Text_layer final : public Symbol_layer, public Boxed_layer {
public:
  enum Text_direction : int { left_to_right = 0, right_to_left = 1 };
  // The symbol's own numbering of alignments, as its JSON carries them.
  enum Text_horizontal_alignment : int { h_left = 0, h_center = 1, h_right = 2, h_justify = 3 };
  enum Text_vertical_alignment : int { v_top = 0, v_center = 1, v_baseline = 2, v_bottom = 3 };

  std::unique_ptr<Symbol_layer> create_instance() const override;
  void copy_to(Symbol_layer& other) const override;
  Symbol_layer_type get_symbol_layer_type() const override { return symbol_layer_text; }

  // "Bold", "Italic" and "Bold Italic" add their style bits; bits once set
  // stay set.
  void set_font_style_name(const std::string& name);
  const std::string& font_style_name() const { return m_font_style_name; }
  void set_height(double height);
  double height() const { return m_height; }
  // The text's colour and outline come from the symbol's fill and strokes.
  void set_fill_symbol(const std::shared_ptr<Symbol>& symbol);
  const std::shared_ptr<Symbol>& fill_symbol() const { return m_fill_symbol; }
  void set_text_direction(Text_direction direction);
  Text_direction text_direction() const { return m_text_direction; }
  // Values outside the enumerations leave the text info unchanged.
  void set_text_horizontal_alignment(Text_horizontal_alignment alignment);
  void set_text_vertical_alignment(Text_vertical_alignment alignment);

  std::string m_identifier;
  std::string m_text;
  int m_text_case = 0;           // 0 normal, 1 lower case, 2 all capitals
  double m_letter_width = 100.0; // percent
  double m_line_gap = 0.0;
  double m_word_spacing = 0.0;
  double m_letter_spacing = 0.0;
  double m_x_offset = 0.0;
  double m_y_offset = 0.0;
  double m_angle = 0.0; // degrees
  Font_info m_font;
  Text_info m_text_info;

private:
  std::string m_font_style_name;
  std::shared_ptr<Symbol> m_fill_symbol;
  Text_direction m_text_direction = left_to_right;
  double m_height = 10.0; // points
};

// Opaque black for no symbol, transparent when the symbol has no fill, else
// the first fill's solid colour (opaque black for other patterns).
Color_RGBA color_from_fill_symbol(const std::shared_ptr<Symbol>& symbol);
// Colour and width of the symbol's strokes (the last stroke layer wins);
// both 0 without strokes. True when a stroke was found.
bool outline_info_from_fill_symbol(const std::shared_ptr<Symbol>& symbol, Color_RGBA& color,
                                   double& width);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
