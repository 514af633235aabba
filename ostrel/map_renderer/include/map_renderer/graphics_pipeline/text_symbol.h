// A string drawn at a point: the marker kind that labels, graphics and
// grids use for text. It keeps the font and text settings, measures its
// text with the layout the text needs, and draws as one text layer. The
// texture font kind is the same symbol under the code the GPU pipeline
// takes for drawing glyphs from textures.
#pragma once

#include "map_renderer/symbol.h"
#include "map_renderer/text_layout.h"

#include "cim_rasterizer/text_layer.h"

#include <atomic>
#include <limits>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

class Text_symbol : public Marker_symbol {
protected:
  // Only the symbols' own clone makes fresh copies.
  struct Fresh_copy {
    explicit Fresh_copy() = default;
  };

public:
  using Font_info = Cim_rasterizer::Font_info;
  using Text_info = Cim_rasterizer::Text_info;

  // Opaque black text, 15 points, centred on the anchor.
  Text_symbol();
  Text_symbol(const Text_symbol& other);
  // What a new symbol assigned `other` holds: every setting, a symbol index
  // and glyph id of its own, no layer drawing order; built in one step.
  Text_symbol(const Text_symbol& other, Fresh_copy);
  Text_symbol& operator=(const Text_symbol& other);
  // Copies only from another text symbol; anything else changes nothing.
  Text_symbol& operator=(const Symbol& other);
  // A placed label's settings that its copy of the class's symbol takes
  // in place of the class's own; the text is taken over.
  struct Label_placement {
    std::string&& text;
    float offset_x;
    float offset_y;
    Marker_angle_alignment alignment;
    // Null: the layout the text would get.
    const std::shared_ptr<Text_layout>& layout;
  };

  // A texture font symbol while the pipeline draws text from glyph
  // textures (mode 1, the start value), a plain text symbol otherwise.
  static std::shared_ptr<Text_symbol> create();
  static std::shared_ptr<Text_symbol> create(const std::string& text, const Font_info& font,
                                             const Text_info& info);

  const std::string& text() const { return text_; }
  const Font_info& font_info() const { return font_; }
  const Text_info& text_info() const { return info_; }
  const Cim_rasterizer::Color_RGBA& background_color() const { return background_; }
  std::int32_t glyph_id() const { return glyph_id_; }
  Text_layout::Trim_flags trim_flags() const { return trim_flags_; }

  void set_text(const std::string& text);
  void set_font_info(const Font_info& font);
  void set_text_info(const Text_info& info);
  void set_font_name(const std::string& name);
  void set_text_size(float points);
  void set_bold(bool on);
  void set_italic(bool on);
  void set_underline_text(bool on);
  void set_strike_thru_text(bool on);
  void set_antialiased(bool on);
  void set_horizontal_alignment(Text_info::Horizontal_alignment alignment);
  void set_vertical_alignment(Text_info::Vertical_alignment alignment);
  void set_text_outline_width(float points);
  void set_right_to_left(bool on);
  // The symbol's colour follows the text colour.
  void set_text_color(const Cim_rasterizer::Color_RGBA& color);
  void set_text_outline_color(const Cim_rasterizer::Color_RGBA& color);
  void set_background_color(const Cim_rasterizer::Color_RGBA& color);
  void set_trim_flags(Text_layout::Trim_flags flags);
  void set_layout_object(const std::shared_ptr<Text_layout>& layout);

  // The size follows from the font and the text: both do nothing.
  void set_width(float) override {}
  void set_height(float) override {}

  // The font at the map's pixel size; made on first use, kept until the
  // next change. Both hand out the symbol's own pointer, valid until the
  // symbol changes: a text built a label at a time takes no count of its own.
  const std::shared_ptr<Layout_engine_font>& layout_font() const;
  // The layout the symbol's text needs; made on first use.
  const std::shared_ptr<Text_layout>& layout_object() const;
  // Any string's box in this symbol's font and alignments, in pixels times
  // the scale. The halo counts only when it is visible.
  Geometry::Envelope_2D measure_text(const std::string& text, double scale) const;
  // Hands the symbol the runs a layout has just made of `text` in `font`
  // with the trim flags `trim`, so that its extent need not measure the
  // text again. A line's advance depends on neither halo nor alignment:
  // the runs give the box measure_text would give wherever it would sum
  // the same advances, that is for the plain layout of the symbol's own
  // one-line untrimmed text in its own font. They are kept only then,
  // and only while no box is kept; otherwise nothing changes.
  void take_text_box_of(const Text_layout& layout, const Layout_engine_font& font,
                        const std::string& text, Text_layout::Trim_flags trim,
                        const Text_layout::Glyph_runs& runs) const;
  // The same for a line the plain layout has just laid out in place
  // (Simple_layout::layout_plain_line), whose glyphs moved the pen
  // `advance` pixels: `text` is one that call took, so it has no line
  // feed and `trim` is 0.
  void take_text_box_of_plain_line(const Layout_engine_font& font, const std::string& text,
                                   Text_layout::Trim_flags trim, float advance) const;
  // Pixels around a selected text.
  static double margin_width();

  void set_dirty() override;

  using Symbol::from_JSON;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Symbol> clone() const override;
  // The text's extent around the anchor in points, turned and offset.
  Geometry::Envelope_2D get_inflate_envelope() const override;

protected:
  explicit Text_symbol(std::int32_t kind);
  void build_internal_symbol(Internal_symbol_use_case use) override;
  // A fresh copy of `other` holding a placed label's settings: what a
  // fresh copy would hold once given the label's text, offset, alignment,
  // layout, no turn and no halo image, without copying the class's text
  // or layout only to drop them.
  Text_symbol(const Text_symbol& other, const Label_placement& label, Fresh_copy);
  // Text, font and text settings of a new symbol; its colour follows.
  void take_settings_(const std::string& text, const Font_info& font, const Text_info& info);
  // The cached box of the symbol's own text at the scale.
  Geometry::Envelope_2D get_text_box_(double scale) const;

private:
  static std::atomic<std::int32_t> s_next_glyph_id;

  void changed_(bool drop_layout);
  // The halo the text is measured with: only a visible one counts.
  float measured_halo_() const;
  void copy_text_part_(const Text_symbol& other);
  // The text part but for the text and what belongs to it (its layout and
  // the scale its box was measured at): a label's copy sets those itself.
  void copy_text_settings_(const Text_symbol& other);

  std::string text_;
  Font_info font_;
  Text_info info_;
  Cim_rasterizer::Color_RGBA background_{0, 0, 0, 0};
  std::int32_t glyph_id_;
  mutable double text_box_scale_ = std::numeric_limits<double>::quiet_NaN();
  mutable Geometry::Envelope_2D text_box_;
  mutable std::shared_ptr<Text_layout> layout_;
  // layout_ is the one create_compatible chose for text_ (not one set from
  // outside): a plain layout then says the text is plain.
  mutable bool layout_chosen_for_text_ = false;
  // The layout font. A change (set_dirty) makes it stale, and the next use
  // asks the factory again only if the font's descriptor no longer matches
  // the family, pixel size and style: a label's symbol, copied from its
  // class's and given its own text, keeps the class's font.
  mutable std::shared_ptr<Layout_engine_font> layout_font_;
  mutable bool layout_font_stale_ = true;
  Text_layout::Trim_flags trim_flags_ = 0;
};

class Texture_font_symbol final : public Text_symbol {
public:
  Texture_font_symbol();
  Texture_font_symbol(const Texture_font_symbol& other) = default;
  Texture_font_symbol(const Texture_font_symbol& other, Fresh_copy tag) : Text_symbol(other, tag) {}
  Texture_font_symbol(const Texture_font_symbol& other, const Label_placement& label,
                      Fresh_copy tag)
      : Text_symbol(other, label, tag)
  {
  }
  using Text_symbol::operator=;
  static std::shared_ptr<Texture_font_symbol> create();
  static std::shared_ptr<Texture_font_symbol> create(const std::string& text, const Font_info& font,
                                                     const Text_info& info);
  std::shared_ptr<Symbol> clone() const override;
  // A placed label's own copy of this symbol, from the shared pool.
  std::shared_ptr<Symbol> clone_for_label(const Label_placement& label) const;
  // The same copy made with `allocator` (allocate_shared), for a maker that
  // puts it in a block beside the label's other objects.
  template <class Allocator>
  std::shared_ptr<Texture_font_symbol> clone_for_label(const Label_placement& label,
                                                       const Allocator& allocator) const
  {
    return std::allocate_shared<Texture_font_symbol>(allocator, *this, label, Fresh_copy{});
  }
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
