// Text layers: their copies and the setters that turn the symbol's values
// (style names, alignments, direction, fill symbol) into font and text
// settings; and the colours a fill symbol gives a text.
#include "cim_rasterizer/text_layer.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// Turns the values set on a text layer into font and text settings, and flattens those settings
// into the plain struct built here. Each setter on the layer stores its value or the setting
// derived from it, so m_font and m_text_info follow the setters without a separate update step.
// The fill symbol supplies the text colour through its fill layers and the halo through its stroke
// layers. Copying runs the same setters on the target, then overwrites the derived settings with
// the source's own.
Flat::Text_info to_flat_text_info(const Text_info& info)
{
  Flat::Text_info flat;
  flat.horizontal_alignment =
      static_cast<Flat::Text_info::Horizontal_alignment>(info.horizontal_alignment);
  flat.vertical_alignment =
      static_cast<Flat::Text_info::Vertical_alignment>(info.vertical_alignment);
  flat.halo_size = info.outline_width;
  flat.text_color = info.color;
  flat.halo_color = info.outline_color;
  flat.flags = info.flags;
  flat.right_to_left = info.right_to_left;
  return flat;
}

// The first fill layer decides, and later ones are never looked at. A null symbol, or a fill whose
// pattern is missing or yields no colour, gives opaque black; a symbol without a fill layer gives
// the default colour instead.
Color_RGBA color_from_fill_symbol(const std::shared_ptr<Symbol>& symbol)
{
  const Color_RGBA black{0, 0, 0, 255};
  if (!symbol)
    return black;
  for (unsigned i = 0; i < symbol->get_layer_count(); ++i) {
    const auto layer = symbol->get_layer(i);
    if (!layer || layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_fill)
      continue;
    const auto& pattern = static_cast<const Fill_layer&>(*layer).m_pattern;
    Color_RGBA c;
    return pattern && pattern->get_color(c) ? c : black;
  }
  return Color_RGBA{};
}

// The last stroke layer that has a stroke wins: with widths 1 and then 3, the result is 3. Both
// outputs are reset first, so they are defined even when false is returned.
bool outline_info_from_fill_symbol(const std::shared_ptr<Symbol>& symbol, Color_RGBA& color,
                                   double& width)
{
  color = Color_RGBA{};
  width = 0.0;
  bool found = false;
  if (!symbol)
    return false;
  for (unsigned i = 0; i < symbol->get_layer_count(); ++i) {
    const auto layer = symbol->get_layer(i);
    if (!layer || layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_stroke)
      continue;
    const auto& stroke = static_cast<const Stroke_layer&>(*layer).m_stroke;
    if (!stroke)
      continue;
    color = stroke->color();
    width = stroke->m_width;
    found = true;
  }
  return found;
}

std::unique_ptr<Symbol_layer> Text_layer::create_instance() const
{
  return std::make_unique<Text_layer>();
}

void Text_layer::copy_to(Symbol_layer& other) const
{
  // The static_cast below relies on this check, so it must stay ahead of it.
  check_kind_(other, "not a text layer");
  Symbol_layer::copy_to(other);
  auto& o = static_cast<Text_layer&>(other);
  Boxed_layer::copy_to(o);
  o.m_identifier = m_identifier;
  o.m_text = m_text;
  o.set_font_style_name(m_font_style_name);
  // The symbol is cloned, so the copy does not share it with the source.
  o.set_fill_symbol(m_fill_symbol ? std::shared_ptr<Symbol>(m_fill_symbol->clone()) : nullptr);
  o.m_text_case = m_text_case;
  o.set_text_direction(m_text_direction);
  o.set_height(m_height);
  o.m_letter_width = m_letter_width;
  o.m_line_gap = m_line_gap;
  o.m_word_spacing = m_word_spacing;
  o.m_letter_spacing = m_letter_spacing;
  o.m_x_offset = m_x_offset;
  o.m_y_offset = m_y_offset;
  o.m_angle = m_angle;
  // These two must follow the setters, whose derived values they replace; the alignments are
  // carried over only here.
  o.m_font = m_font;
  o.m_text_info = m_text_info;
}

void Text_layer::set_font_style_name(const std::string& name)
{
  m_font_style_name = name;
  if (name == "Bold")
    m_font.style |= Font_info::bold;
  else if (name == "Italic")
    m_font.style |= Font_info::italic;
  else if (name == "Bold Italic")
    m_font.style |= Font_info::bold | Font_info::italic;
}

void Text_layer::set_height(double height)
{
  m_height = height;
  m_font.size = static_cast<float>(height);
}

void Text_layer::set_fill_symbol(const std::shared_ptr<Symbol>& symbol)
{
  m_fill_symbol = symbol;
  m_text_info.color = color_from_fill_symbol(symbol);
  double width = 0;
  // The result can be ignored: without a stroke the width is 0 and the colour the default, which
  // clears an earlier outline.
  outline_info_from_fill_symbol(symbol, m_text_info.outline_color, width);
  m_text_info.outline_width = static_cast<float>(width);
}

void Text_layer::set_text_direction(Text_direction direction)
{
  m_text_direction = direction;
  m_text_info.right_to_left = direction == right_to_left;
}

void Text_layer::set_text_horizontal_alignment(Text_horizontal_alignment alignment)
{
  // A value out of range leaves the previous alignment in place. The cast needs both enumerations
  // to number their values alike.
  if (alignment >= h_left && alignment <= h_justify)
    m_text_info.horizontal_alignment = static_cast<Text_info::Horizontal_alignment>(alignment);
}

void Text_layer::set_text_vertical_alignment(Text_vertical_alignment alignment)
{
  switch (alignment) {
  case v_top:
    m_text_info.vertical_alignment = Text_info::top;
    break;
  case v_center:
    m_text_info.vertical_alignment = Text_info::middle;
    break;
  case v_baseline:
    m_text_info.vertical_alignment = Text_info::baseline;
    break;
  case v_bottom:
    m_text_info.vertical_alignment = Text_info::bottom;
    break;
  }
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
