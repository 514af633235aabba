// What every layout shares: the choice between the simple and the complex
// layout, the default measure, line trimming, the alignment arithmetic and
// drawing runs through their fonts.
#include "map_renderer/text_layout.h"

#include "graphics_pipeline/skia_font.h"

#include "map_renderer/complex_layout.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/simple_layout.h"

#include "text_chars.h"

#include "platform/sk_canvas.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

// Chooses a layout for a text and supplies the steps layouts share, from trimming lines to
// aligning and drawing glyph runs. The simple layout is preferred, and the complex one takes the
// texts it cannot lay out. measure runs a layout, keeps only its width and height and shifts that
// box for the alignment. A run's metrics level says which arrays it carries, and sizing, counting
// and drawing all go by it. Drawing a whole set of runs tries the font's glyph images first and
// falls back to the run's own draw_to.
std::shared_ptr<Text_layout> Text_layout::create_compatible(const std::string& text)
{
  if (Simple_layout::can_layout(text))
    return Simple_layout::create();
  return Complex_layout::create();
}

Geometry::Envelope_2D Text_layout::measure(const std::shared_ptr<Layout_engine_font>& font,
                                           float halo, const std::string& text,
                                           Horizontal_alignment horizontal,
                                           Vertical_alignment vertical, Trim_flags trim) const
{
  // The layout is asked for left and baseline whatever the caller wants, because the requested
  // alignment is applied to the box below and must not count twice.
  const Glyph_runs runs = layout(font, halo, text, Cim_rasterizer::Flat::Text_info::left,
                                 Cim_rasterizer::Flat::Text_info::baseline, 0, trim);
  Geometry::Envelope_2D box(0, 0, runs.width, runs.height);
  box.normalize();
  adjust_extent_box_for_alignment_(box, horizontal, vertical);
  return box;
}

// With 96 pixels per inch and a conversion factor of 72, a halo of 3 points becomes 4 pixels.
float halo_pixels_of(float halo_points)
{
  return halo_points * pixels_per_inch() / points_conversion_factor();
}

namespace {

// Length of the text once its white space at the end is cut off.
std::size_t end_without_white_space(const std::string& line)
{
  std::size_t end = line.size();
  while (end > 0) {
    std::size_t start = end - 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so this steps back to the lead byte.
    // The whole character is then tested, and in valid UTF-8 the cut falls between characters.
    while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
      --start;
    if (!is_whitespace_char(utf8_code_point(line, start)))
      break;
    end = start;
  }
  return end;
}

// Gives the byte offset of the first character that is not white space, or the line's size when
// there is none. An ideographic space takes three bytes, so one at the front moves the offset from
// 0 to 3.
std::size_t start_without_white_space(const std::string& line)
{
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t next = start + 1;
    while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80)
      ++next;
    if (!is_whitespace_char(utf8_code_point(line, start)))
      break;
    start = next;
  }
  return start;
}

} // namespace

// Bit 8 cuts white space at a line's end, 4 at its start; bit 1 drops empty lines at the front and
// 2 at the back. Characters go first, so that a line of spaces becomes empty and can then be
// dropped: flags 15 turn "  ", " a " and "" into the single line "a". With flags 3 alone the line
// of spaces stays. Lines can run out altogether, so the vector may end up empty.
void trim_lines(std::vector<std::string>& lines, Text_layout::Trim_flags flags)
{
  if (flags == 0)
    return;
  // White space of any script: the same class the glyph flags mark.
  for (std::string& line : lines) {
    if (flags & 8)
      line.erase(end_without_white_space(line));
    if (flags & 4)
      line.erase(0, start_without_white_space(line));
  }
  if (flags & 1)
    while (!lines.empty() && lines.front().empty())
      lines.erase(lines.begin());
  if (flags & 2)
    while (!lines.empty() && lines.back().empty())
      lines.pop_back();
}

void refuse_oversized_(Text_layout::Glyph_runs& runs)
{
  // Graphemes start at glyphs: short texts need no count.
  std::size_t glyphs = 0;
  for (const Text_layout::Glyph_run& run : runs.runs)
    glyphs += run.flags.size();
  if (glyphs <= Text_layout::max_graphemes)
    return;
  // The exact count walks every glyph, so it is made only once the glyph total passes the limit.
  // Runs below level 4 carry no flags to count by and are passed over.
  std::size_t graphemes = 0;
  for (const Text_layout::Glyph_run& run : runs.runs)
    if (run.metrics >= 4)
      for (std::size_t g = 0; g < run.flags.size(); ++g)
        graphemes += run.graphemes_started(g);
  // Over the limit all runs are dropped, not just the surplus; the width and height are not
  // touched.
  if (graphemes > Text_layout::max_graphemes)
    runs.runs.clear();
}

// The box is moved, never resized. One of 100 by 20 at the origin, centred and in the middle,
// moves by -50 and -10 and then spans -50 to 50 and -10 to 10. Left, baseline and other values not
// named here leave their axis alone, as does an empty box.
void adjust_extent_box_for_alignment_(Geometry::Envelope_2D& box,
                                      Text_layout::Horizontal_alignment horizontal,
                                      Text_layout::Vertical_alignment vertical)
{
  if (box.is_empty())
    return;
  double dx = 0, dy = 0;
  if (horizontal == Cim_rasterizer::Flat::Text_info::center)
    dx = -box.get_width() * 0.5;
  else if (horizontal == Cim_rasterizer::Flat::Text_info::right)
    dx = -box.get_width();
  if (vertical == Cim_rasterizer::Flat::Text_info::middle)
    dy = -box.get_height() * 0.5;
  else if (vertical == Cim_rasterizer::Flat::Text_info::top)
    dy = -box.get_height();
  box.move(dx, dy);
}

// Shifts each run by the room its line leaves: with a widest line of 100, a run on a line of 60
// moves 20 when centred and 40 when right-aligned. Runs of one line move by the same amount, so
// their spacing holds. The shift is added to x, so a second call would move the runs again.
void adjust_run_anchors_for_alignment_(std::vector<Text_layout::Glyph_run>& runs,
                                       Text_layout::Horizontal_alignment horizontal,
                                       const std::vector<float>& line_widths, float max_width)
{
  if (runs.size() < 2 || horizontal == Cim_rasterizer::Flat::Text_info::left ||
      horizontal == Cim_rasterizer::Flat::Text_info::justify)
    return;
  for (Text_layout::Glyph_run& run : runs) {
    // A run whose line has no entry in line_widths keeps its place, which also keeps the index in
    // range.
    if (run.line < 0 || std::size_t(run.line) >= line_widths.size())
      continue;
    const float w = line_widths[std::size_t(run.line)];
    if (w == max_width)
      continue;
    if (horizontal == Cim_rasterizer::Flat::Text_info::center)
      run.x += (max_width - w) / 2;
    else if (horizontal == Cim_rasterizer::Flat::Text_info::right)
      run.x += max_width - w;
  }
}

namespace {

// Applies `size` (array, length) to each array the run's level carries.
template <typename Size>
void each_array(Text_layout::Glyph_run& run, std::size_t count, Size size)
{
  // Levels build on each other: level 2 means glyphs and positions, level 4 all four arrays.
  // Arrays above the run's level are not touched, so metrics must be set before resizing or
  // reserving.
  if (run.metrics >= 1)
    size(run.glyphs, count);
  // Positions are x and y pairs with one pair more than there are glyphs, so 3 glyphs take 8
  // floats.
  if (run.metrics >= 2)
    size(run.positions, 2 * (count + 1));
  if (run.metrics >= 3)
    size(run.values, count);
  if (run.metrics >= 4)
    size(run.flags, count);
}

} // namespace

// An explicit count wins, for a glyph that may start several graphemes; otherwise bit 0 of its
// flags says whether it starts one. A glyph with neither counts as one.
std::size_t Text_layout::Glyph_run::graphemes_started(std::size_t g) const
{
  if (g < grapheme_counts.size())
    return grapheme_counts[g];
  if (g < flags.size())
    return flags[g] & 1;
  return 1;
}

void Text_layout::Glyph_run::resize_(std::size_t count)
{
  each_array(*this, count, [](auto& array, std::size_t n) { array.resize(n); });
}

void Text_layout::Glyph_run::reserve_(std::size_t count)
{
  each_array(*this, count, [](auto& array, std::size_t n) { array.reserve(n); });
}

namespace {

struct Run_arrays {
  const float* positions;
  const float* values;
};

// The pointers borrow the run's own storage and hold only until its arrays are resized or the run
// goes. Null stands for an array the level does not carry or that is empty.
Run_arrays arrays_of(const Text_layout::Glyph_run& run)
{
  return {run.metrics >= 2 && !run.positions.empty() ? run.positions.data() : nullptr,
          run.metrics >= 3 && !run.values.empty() ? run.values.data() : nullptr};
}

} // namespace

void Text_layout::Glyph_run::draw_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info,
                                     Position at, Physical_font::Draw_flags draw_flags) const
{
  if (glyphs.empty() || !font)
    return;
  const Run_arrays a = arrays_of(*this);
  // The run's own anchor is added to the caller's origin, so one origin serves all the runs of a
  // text.
  font->draw_glyphs_to(canvas, info, draw_flags, SkPoint{x + at.x, y + at.y}, glyphs.data(),
                       a.positions, a.values, glyph_count());
}

void Text_layout::Glyph_run::draw_to(Display_list& list,
                                     const Cim_rasterizer::Flat::Text_info& info, Position at,
                                     Physical_font::Draw_flags draw_flags, int key) const
{
  if (glyphs.empty() || !font)
    return;
  const Run_arrays a = arrays_of(*this);
  font->draw_glyphs_to(list, info, draw_flags, SkPoint{x + at.x, y + at.y}, glyphs.data(),
                       a.positions, a.values, glyph_count(), key);
}

std::shared_ptr<SkBitmap> Text_layout::Glyph_runs::draw(const Cim_rasterizer::Flat::Text_info& info,
                                                        float padding_x, float padding_y,
                                                        Physical_font::Draw_flags flags) const
{
  // Padding counts on both sides: a width of 100 with a padding of 4 asks for 108 pixels.
  std::shared_ptr<SkBitmap> bitmap =
      new_text_bitmap(2.0 * padding_x + width, 2.0 * padding_y + height,
                      "Text_layout::Glyph_runs::draw FAILED, SkBitmap is NULL or empty");
  if (bitmap->isNull())
    return bitmap;
  SkCanvas canvas(*bitmap);
  for (const Glyph_run& run : runs) {
    // A fresh unclipped canvas: glyphs with positions come from the font's
    // glyph images.
    auto* kit_font = dynamic_cast<Skia_font*>(run.font.get());
    // The order matters: the font cast and the array sizes are checked before the call reads two
    // floats per glyph. The single_run flag rules this route out. The call can also refuse by
    // returning false.
    const bool drawn =
        kit_font && !run.glyphs.empty() && run.metrics >= 2 &&
        run.positions.size() >= 2 * run.glyphs.size() && !(flags & Physical_font::single_run) &&
        kit_font->draw_glyph_images_to(canvas, info, flags,
                                       SkPoint{run.x + padding_x, run.y + padding_y},
                                       run.glyphs.data(), run.positions.data(), run.glyph_count());
    // Both routes place the run at its anchor plus the padding, so it lands on the same spot
    // whichever one draws it.
    if (!drawn)
      run.draw_to(canvas, info, Position{padding_x, padding_y}, flags);
  }
  return bitmap;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
