// The text symbol's settings, its caches (font, layout, measured box and
// layered symbol) and when each is dropped. Every setter leaves an equal
// value alone so that unchanged settings keep what was built from them.
#include "map_renderer/graphics_pipeline/text_symbol.h"

#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/simple_layout.h"
#include "map_renderer/vector_pipeline.h"

#include "geometry/transformation_2d.h"
#include "common/shared_block_pool.h"

#include <cmath>
#include <typeinfo>
#include <utility>

namespace Wexo_ostrel {
namespace Map_renderer {

// Constructors draw their glyph_id_ from this counter with fetch_add, so symbols built at the same
// time on several threads still get different numbers. Assignment leaves the number alone: the
// assigned symbol keeps its own.
std::atomic<std::int32_t> Text_symbol::s_next_glyph_id{0};

namespace {

// Alpha counts too: a colour that differs in transparency alone is a change.
bool same_color(const Cim_rasterizer::Color_RGBA& a, const Cim_rasterizer::Color_RGBA& b)
{
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Sizes are compared exactly. A NaN size equals nothing, itself included, so setting such a font a
// second time still counts as a change and drops the box.
bool same_font(const Text_symbol::Font_info& a, const Text_symbol::Font_info& b)
{
  return a.family_name == b.family_name && a.size == b.size && a.style == b.style;
}

bool same_info(const Text_symbol::Text_info& a, const Text_symbol::Text_info& b)
{
  return a.horizontal_alignment == b.horizontal_alignment &&
         a.vertical_alignment == b.vertical_alignment && a.outline_width == b.outline_width &&
         same_color(a.color, b.color) && same_color(a.outline_color, b.outline_color) &&
         a.flags == b.flags && a.right_to_left == b.right_to_left;
}

} // namespace

Text_symbol::Text_symbol() : Text_symbol(static_cast<std::int32_t>(Symbol_type::text)) {}

// info_ already holds its default values when the body runs, so the base symbol starts with the
// same colour as the text. clear_dirty comes last, after the base setters, so that a new symbol
// with default settings starts clean.
Text_symbol::Text_symbol(std::int32_t kind)
    : Marker_symbol(kind), glyph_id_(s_next_glyph_id.fetch_add(1))
{
  Marker_symbol::set_width(15.0f);
  Marker_symbol::set_height(15.0f);
  Symbol::set_color(info_.color);
  clear_dirty();
}

// The layout and font pointers are shared with the source rather than rebuilt. set_dirty comes
// after the copying, so the font taken over is compared with the settings before it is used.
Text_symbol::Text_symbol(const Text_symbol& other)
    : Marker_symbol(other), glyph_id_(s_next_glyph_id.fetch_add(1))
{
  copy_text_part_(other);
  set_dirty();
}

Text_symbol::Text_symbol(const Text_symbol& other, Fresh_copy)
    : Marker_symbol(other.kind()), glyph_id_(s_next_glyph_id.fetch_add(1))
{
  // The marker settings, kind and colour as assignment takes them: not the
  // index (a new one was drawn) nor the drawing order. The text part is the
  // one every copy and assignment takes.
  Marker_symbol::operator=(other);
  copy_text_part_(other);
  set_dirty();
}

Text_symbol::Text_symbol(const Text_symbol& other, const Label_placement& label, Fresh_copy)
    : Marker_symbol(other.kind()), text_(std::move(label.text)),
      glyph_id_(s_next_glyph_id.fetch_add(1))
{
  // As the fresh copy above, then the label's settings. A text other than
  // the class's drops the class's layout and box, as set_text would.
  Marker_symbol::operator=(other);
  place_label_(label.offset_x, label.offset_y, label.alignment);
  copy_text_settings_(other);
  if (label.layout)
    layout_ = label.layout;
  else if (text_ == other.text_)
    layout_ = other.layout_;
  // text_box_ was copied with the settings, but it was measured for the class's text. It stays
  // valid for an equal text; otherwise the scale becomes NaN, which equals no requested scale, and
  // get_text_box_ measures anew.
  text_box_scale_ =
      text_ == other.text_ ? other.text_box_scale_ : std::numeric_limits<double>::quiet_NaN();
  set_dirty();
}

Texture_font_symbol::Texture_font_symbol()
    : Text_symbol(static_cast<std::int32_t>(Symbol_type::texture_font))
{
}

// The text travels with what was derived from it. text_box_scale_ says for which scale text_box_
// holds, so the two must be copied together: a scale without its box would make get_text_box_
// return a wrong box.
void Text_symbol::copy_text_part_(const Text_symbol& other)
{
  text_ = other.text_;
  layout_ = other.layout_;
  layout_chosen_for_text_ = other.layout_chosen_for_text_;
  text_box_scale_ = other.text_box_scale_;
  copy_text_settings_(other);
}

// Takes what does not depend on the text, for the full copies and for the label copy, which has a
// text of its own. The box comes along, but it counts only if the caller also takes over
// text_box_scale_. layout_font_stale_ is not copied; the set_dirty that the callers run afterwards
// sets it.
void Text_symbol::copy_text_settings_(const Text_symbol& other)
{
  font_ = other.font_;
  info_ = other.info_;
  background_ = other.background_;
  layout_font_ = other.layout_font_;
  trim_flags_ = other.trim_flags_;
  text_box_ = other.text_box_;
}

Text_symbol& Text_symbol::operator=(const Text_symbol& other)
{
  if (this == &other)
    return *this;
  Marker_symbol::operator=(other);
  copy_text_part_(other);
  set_dirty();
  return *this;
}

// A source that is not a text symbol leaves this one unchanged, without an error. The cast result
// has the type Text_symbol, so the inner assignment picks the overload above and does not call
// itself.
Text_symbol& Text_symbol::operator=(const Symbol& other)
{
  if (const auto* text = dynamic_cast<const Text_symbol*>(&other))
    return *this = *text;
  return *this;
}

// The mode is read at the moment of creation: changing it later does not convert symbols that
// already exist. In mode 1 the caller gets a Texture_font_symbol behind the same pointer type.
std::shared_ptr<Text_symbol> Text_symbol::create()
{
  if (Vector_pipeline::text_rendering_mode() == 1)
    return Texture_font_symbol::create();
  return std::make_shared<Text_symbol>();
}

std::shared_ptr<Text_symbol> Text_symbol::create(const std::string& text, const Font_info& font,
                                                 const Text_info& info)
{
  if (Vector_pipeline::text_rendering_mode() == 1)
    return Texture_font_symbol::create(text, font, info);
  auto symbol = std::make_shared<Text_symbol>();
  symbol->take_settings_(text, font, info);
  return symbol;
}

// Goes through the setters rather than the members, so that the text colour also reaches the base
// symbol. Settings equal to the defaults change nothing, which is right because the constructor
// has already passed the default colour on.
void Text_symbol::take_settings_(const std::string& text, const Font_info& font,
                                 const Text_info& info)
{
  set_text(text);
  set_font_info(font);
  set_text_info(info);
}

std::shared_ptr<Texture_font_symbol> Texture_font_symbol::create()
{
  return std::make_shared<Texture_font_symbol>();
}

std::shared_ptr<Texture_font_symbol>
Texture_font_symbol::create(const std::string& text, const Font_info& font, const Text_info& info)
{
  auto symbol = create();
  symbol->take_settings_(text, font, info);
  return symbol;
}

// The clone shares the layout and font objects but draws a new glyph_id_.
std::shared_ptr<Symbol> Text_symbol::clone() const
{
  return std::make_shared<Text_symbol>(*this, Fresh_copy{});
}

std::shared_ptr<Symbol> Texture_font_symbol::clone() const
{
  // Every label holds its own copy, made and freed as its graphic is
  // (shared pool).
  return std::allocate_shared<Texture_font_symbol>(
      Common::Shared_block_pool_allocator<Texture_font_symbol>(), *this, Fresh_copy{});
}

std::shared_ptr<Symbol> Texture_font_symbol::clone_for_label(const Label_placement& label) const
{
  return clone_for_label(label, Common::Shared_block_pool_allocator<Texture_font_symbol>());
}

// The common end of the setters that alter the measured size. A NaN scale marks the box as
// unknown, because NaN compares unequal to whatever scale is asked for. The layout goes only with
// a new text: create_compatible chooses it from the text alone, so font and alignment changes can
// keep it.
void Text_symbol::changed_(bool drop_layout)
{
  if (drop_layout)
    layout_.reset();
  text_box_scale_ = std::numeric_limits<double>::quiet_NaN();
  set_dirty();
}

// Drops the layout even if it came from set_layout_object. layout_object() then chooses one for
// the new text.
void Text_symbol::set_text(const std::string& text)
{
  if (text_ == text)
    return;
  text_ = text;
  changed_(true);
}

void Text_symbol::set_font_info(const Font_info& font)
{
  if (same_font(font_, font))
    return;
  font_ = font;
  changed_(false);
}

// Replaces the whole block at once, so several differing members cost one invalidation instead of
// one for each setter.
void Text_symbol::set_text_info(const Text_info& info)
{
  if (same_info(info_, info))
    return;
  info_ = info;
  // The symbol's colour is the text colour, whichever setter changed it.
  Symbol::set_color(info.color);
  changed_(false);
}

void Text_symbol::set_font_name(const std::string& name)
{
  if (font_.family_name == name)
    return;
  font_.family_name = name;
  changed_(false);
}

void Text_symbol::set_text_size(float points)
{
  if (font_.size == points)
    return;
  font_.size = points;
  changed_(false);
}

namespace {

// Returns whether the style word changed, so that callers drop caches just for a real change. For
// example, style 5 with bit 2 switched on becomes 7 and gives true; the same call again leaves 7
// and gives false.
bool set_bit(int& style, int bit, bool on)
{
  const int next = on ? (style | bit) : (style & ~bit);
  if (next == style)
    return false;
  style = next;
  return true;
}

} // namespace

void Text_symbol::set_bold(bool on)
{
  if (set_bit(font_.style, Font_info::bold, on))
    changed_(false);
}

void Text_symbol::set_italic(bool on)
{
  if (set_bit(font_.style, Font_info::italic, on))
    changed_(false);
}

void Text_symbol::set_underline_text(bool on)
{
  if (set_bit(font_.style, Font_info::underline, on))
    changed_(false);
}

void Text_symbol::set_strike_thru_text(bool on)
{
  if (set_bit(font_.style, Font_info::strikethrough, on))
    changed_(false);
}

// Kept as the default_style bit in the same style word as bold and italic, so same_font sees it as
// well.
void Text_symbol::set_antialiased(bool on)
{
  if (set_bit(font_.style, Font_info::default_style, on))
    changed_(false);
}

void Text_symbol::set_horizontal_alignment(Text_info::Horizontal_alignment alignment)
{
  if (info_.horizontal_alignment == alignment)
    return;
  info_.horizontal_alignment = alignment;
  changed_(false);
}

void Text_symbol::set_vertical_alignment(Text_info::Vertical_alignment alignment)
{
  if (info_.vertical_alignment == alignment)
    return;
  info_.vertical_alignment = alignment;
  changed_(false);
}

// The box is dropped even while the outline is transparent. measured_halo_ then gives 0 as before,
// and the cost is one more measurement with the same result.
void Text_symbol::set_text_outline_width(float points)
{
  if (info_.outline_width == points)
    return;
  info_.outline_width = points;
  changed_(false);
}

void Text_symbol::set_right_to_left(bool on)
{
  if (info_.right_to_left == on)
    return;
  info_.right_to_left = on;
  changed_(false);
}

// Colour has no part in measuring, so the box stays and the symbol is just marked dirty. The base
// symbol's colour is set along with info_.color to keep the two equal.
void Text_symbol::set_text_color(const Cim_rasterizer::Color_RGBA& color)
{
  if (same_color(info_.color, color))
    return;
  info_.color = color;
  Symbol::set_color(color);
  set_dirty();
}

// With outline_width 2, going from alpha 0 to 200 raises the measured halo from 0 to 2, and the
// box is dropped. Going from alpha 200 to 90 leaves the halo at 2, and the box is kept.
void Text_symbol::set_text_outline_color(const Cim_rasterizer::Color_RGBA& color)
{
  if (same_color(info_.outline_color, color))
    return;
  // Only a visible halo is measured: showing or clearing it changes the box.
  const bool halo_shown_or_cleared = (info_.outline_color.a != 0) != (color.a != 0);
  info_.outline_color = color;
  if (halo_shown_or_cleared)
    changed_(false);
  else
    set_dirty();
}

void Text_symbol::set_background_color(const Cim_rasterizer::Color_RGBA& color)
{
  if (same_color(background_, color))
    return;
  background_ = color;
  set_dirty();
}

// The cached box is measured with trim 0 whatever is set here, so it stays valid.
void Text_symbol::set_trim_flags(Text_layout::Trim_flags flags)
{
  if (trim_flags_ == flags)
    return;
  trim_flags_ = flags;
  set_dirty();
}

// The flag is cleared because a layout from outside proves nothing about the text:
// take_text_box_of_plain_line must then ask can_layout itself. The box is kept, since measure_text
// picks its own layout. A null pointer makes the next layout_object() choose one.
void Text_symbol::set_layout_object(const std::shared_ptr<Text_layout>& layout)
{
  layout_ = layout;
  layout_chosen_for_text_ = false;
  set_dirty();
}

// The font is marked for checking, not released. After a change that does not touch the font, such
// as a new colour, layout_font() just compares the descriptor and keeps the object.
void Text_symbol::set_dirty()
{
  layout_font_stale_ = true;
  Marker_symbol::set_dirty();
}

// Turns the size into pixels before asking for a font: with 96 pixels per inch and a conversion
// factor of 72, size 12 gives 12 * 96 / 72 = 16. The reference returned is to the member itself,
// so a later call after a change may put another font behind it.
const std::shared_ptr<Layout_engine_font>& Text_symbol::layout_font() const
{
  if (layout_font_ && !layout_font_stale_)
    return layout_font_;
  // The factory hands out one font per descriptor, so a kept font whose
  // descriptor matches is the one it would hand out again.
  const float pixels = font_.size * pixels_per_inch() / points_conversion_factor();
  Cim_rasterizer::Flat::Font_info flat; // the style is all that is read from it
  flat.size = font_.size;
  flat.style = font_.style;
  const Layout_engine_font::Style style = Layout_engine_font::style_from_font_info(flat);
  // The null test must stand first, because the descriptor is read through the pointer.
  if (!layout_font_ || !layout_font_->descriptor().matches(font_.family_name, pixels, style))
    layout_font_ = Layout_font_factory::create(font_.family_name, pixels, style);
  layout_font_stale_ = false;
  return layout_font_;
}

// Chosen on first use and kept. The flag records that the choice was made from text_, which lets
// take_text_box_of_plain_line skip a second look at the text.
const std::shared_ptr<Text_layout>& Text_symbol::layout_object() const
{
  if (!layout_) {
    layout_ = Text_layout::create_compatible(text_);
    layout_chosen_for_text_ = true;
  }
  return layout_;
}

// The single source of the halo width, used by measure_text and by the plain line shortcut. Both
// must take the same value, or the box would depend on which of them filled it.
float Text_symbol::measured_halo_() const
{
  return info_.outline_color.a != 0 ? info_.outline_width : 0.0f;
}

// Measures with a layout chosen for the given text, not with the symbol's kept one, so it works
// for texts other than text_ and leaves the cached box alone. The casts rely on the two sets of
// alignment enums having the same values. The layout measures in the font's pixels; scale turns
// that into the caller's unit, so 40 pixels at 0.75 become 30.
Geometry::Envelope_2D Text_symbol::measure_text(const std::string& text, double scale) const
{
  const auto layout = Text_layout::create_compatible(text);
  const float halo = measured_halo_();
  auto box =
      layout->measure(layout_font(), halo, text,
                      static_cast<Text_layout::Horizontal_alignment>(info_.horizontal_alignment),
                      static_cast<Text_layout::Vertical_alignment>(info_.vertical_alignment), 0);
  box.scale(scale);
  return box;
}

// Lets a build that has already laid out the text fill the box without measuring again. It applies
// to a single untrimmed run without a line break, laid out by exactly Simple_layout: typeid
// refuses derived classes too. In other cases nothing is stored and get_text_box_ measures later.
void Text_symbol::take_text_box_of(const Text_layout& layout, const Layout_engine_font& font,
                                   const std::string& text, Text_layout::Trim_flags trim,
                                   const Text_layout::Glyph_runs& runs) const
{
  if (typeid(layout) != typeid(Simple_layout) || runs.runs.size() != 1 || trim != 0 ||
      text.find('\n') != std::string::npos)
    return;
  // The pen after the last glyph is the line's advance, summed glyph by
  // glyph in the order measuring sums it.
  const Text_layout::Glyph_run& run = runs.runs.front();
  const std::size_t pen = 2 * std::size_t(run.glyph_count());
  // positions holds an x and a y per glyph and then the final pen pair. Five glyphs need 12
  // entries, and the pen's x is at index 10. Another length means the pair is not there, so it
  // must not be read.
  if (run.positions.size() != pen + 2)
    return;
  take_text_box_of_plain_line(font, text, trim, run.positions[pen]);
}

void Text_symbol::take_text_box_of_plain_line(const Layout_engine_font& font,
                                              const std::string& text, Text_layout::Trim_flags trim,
                                              float advance) const
{
  // Must be the same expression as in get_inflate_envelope. The scales are compared exactly, so a
  // differently rounded value would leave the stored box unused.
  const double scale = points_conversion_factor() / pixels_per_inch();
  if (text_box_scale_ == scale || trim != 0)
    return;
  // A build passes the symbol's own text: no bytes to compare. The plain
  // layout chosen for the text has already found it plain.
  if (layout_font_stale_ || &font != layout_font_.get() || (&text != &text_ && text != text_))
    return;
  // can_layout is called only when the kept layout does not already prove the text plain.
  if (!(layout_chosen_for_text_ && layout_ && typeid(*layout_) == typeid(Simple_layout)) &&
      !Simple_layout::can_layout(text))
    return;
  text_box_ = Simple_layout::one_line_box(
      font, measured_halo_(), advance,
      static_cast<Text_layout::Horizontal_alignment>(info_.horizontal_alignment),
      static_cast<Text_layout::Vertical_alignment>(info_.vertical_alignment));
  text_box_.scale(scale);
  // Set last: from here on get_text_box_ takes the box as measured and scaled.
  text_box_scale_ = scale;
}

// Holds one box, for the scale asked for last. Calls that alternate between two scales measure
// each time.
Geometry::Envelope_2D Text_symbol::get_text_box_(double scale) const
{
  if (!(text_box_scale_ == scale)) {
    text_box_ = measure_text(text_, scale);
    text_box_scale_ = scale;
  }
  return text_box_;
}

double Text_symbol::margin_width()
{
  return Vector_pipeline::selection_size_in_pixels() + 1.0;
}

// Gives the upright rectangle around the text box after turning it by the symbol's angle and
// moving it by its offset. An empty box is returned at once, because its corners do not describe
// an area that could be turned.
Geometry::Envelope_2D Text_symbol::get_inflate_envelope() const
{
  const auto box = get_text_box_(points_conversion_factor() / pixels_per_inch());
  if (box.is_empty())
    return box;
  const double radians = -angle() * M_PI / 180.0;
  Geometry::Envelope_2D out;
  if (radians == 0.0) {
    // Nearly every label is upright. A turn by (signed) zero composed onto
    // the identity is the identity with every coefficient +0 or 1, the
    // shift then added to +0: the same sums, without the matrices.
    const double dx = 0.0 + double(offset_x()), dy = 0.0 + double(offset_y());
    // Each corner merged as Envelope_2D::merge merges it, in place.
    const auto merge = [&out, dx, dy](double x, double y) {
      const double tx = 1.0 * x + 0.0 * y + dx, ty = 0.0 * x + 1.0 * y + dy;
      // The first corner sets both bounds, so that merge_ne starts from real values. A box from
      // (-20, -5) to (20, 5) with offset (10, 0) ends as (-10, -5) to (30, 5).
      if (out.is_empty()) {
        out.xmin = out.xmax = tx;
        out.ymin = out.ymax = ty;
      } else {
        out.merge_ne(tx, ty);
      }
    };
    merge(box.xmin, box.ymin);
    merge(box.xmax, box.ymin);
    merge(box.xmin, box.ymax);
    merge(box.xmax, box.ymax);
    return out;
  }
  Geometry::Transformation_2D turn;
  // The turn goes in before the shift, so the offset itself is not turned with the text.
  turn.rotate(radians);
  turn.shift(offset_x(), offset_y());
  // Any of the four corners can become an extreme after a turn, so two opposite ones would not do.
  // At a right angle, a box 40 wide and 10 high comes out 10 wide and 40 high.
  for (const auto& corner :
       {Geometry::Point_2D(box.xmin, box.ymin), Geometry::Point_2D(box.xmax, box.ymin),
        Geometry::Point_2D(box.xmin, box.ymax), Geometry::Point_2D(box.xmax, box.ymax)})
    out.merge(turn.transform(corner));
  return out;
}

// The use case is ignored: one symbol with one text layer is built and serves both display and
// pick.
void Text_symbol::build_internal_symbol(Internal_symbol_use_case)
{
  auto symbol = std::make_shared<Cim_rasterizer::Symbol>();
  auto layer = std::make_shared<Cim_rasterizer::Text_layer>();
  // The fill and direction setters derive text settings of their own:
  // the symbol's settings are put in after them.
  layer->set_fill_symbol(build_fill_symbol(info_.color, info_.outline_color, info_.outline_width));
  layer->set_text_direction(info_.right_to_left ? Cim_rasterizer::Text_layer::right_to_left
                                                : Cim_rasterizer::Text_layer::left_to_right);
  layer->set_height(font_.size);
  layer->m_text = text_;
  layer->m_font = font_;
  layer->m_text_info = info_;
  layer->m_angle = angle();
  layer->m_x_offset = offset_x();
  layer->m_y_offset = offset_y();
  symbol->add_layer(layer);
  set_internal_symbol_(display, symbol);
  // The same object as for display, not a copy, so a change made to it through one use shows in
  // the other.
  set_internal_symbol_(pick, symbol);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
