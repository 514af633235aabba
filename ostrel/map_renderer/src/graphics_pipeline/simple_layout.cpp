// Plain ASCII text laid out one glyph a byte: lines break only at line
// feeds, bytes without a glyph are skipped, nothing is shaped. Most map
// labels are plain ASCII, so this is the layout that runs most.
#include "map_renderer/simple_layout.h"

#include "common/string_utils.h"

#include "text_chars.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

float line_advance(const Layout_engine_font& font, const std::string& line)
{
  float width = 0;
  for (unsigned char byte : line) {
    float advance;
    if (font.byte_glyph(byte, advance) != 0)
      width += advance;
  }
  return width;
}

// The box of `line_count` lines, the widest `widest` pixels, padded by
// `padding` across and down, moved for the alignments. Inline: measuring
// every label's text goes through it.
inline Geometry::Envelope_2D block_box(const Layout_engine_font& font, float padding, float widest,
                                       std::size_t line_count,
                                       Text_layout::Horizontal_alignment horizontal,
                                       Text_layout::Vertical_alignment vertical)
{
  const float height = line_count == 0
                           ? 0.0f
                           : font.ascent() - font.descender() +
                                 (float(line_count) - 1) * font.line_spacing() + padding;
  const float width = widest > 0 ? widest + padding : 0.0f;
  Geometry::Envelope_2D box;
  box.set_coords(0, 0, width, height);
  box.normalize();
  adjust_extent_box_for_alignment_(box, horizontal, vertical);
  return box;
}

} // namespace

std::shared_ptr<Simple_layout> Simple_layout::create()
{
  static const std::shared_ptr<Simple_layout> instance = std::make_shared<Simple_layout>();
  return instance;
}

bool Simple_layout::can_layout(const std::string& text)
{
  return Common::String_utils::UTF8_is_ASCII(text.data(), text.size());
}

Text_layout::Glyph_runs Simple_layout::layout(const std::shared_ptr<Layout_engine_font>& font,
                                              float halo, const std::string& text,
                                              Horizontal_alignment horizontal,
                                              Vertical_alignment vertical, Layout_metrics metrics,
                                              Trim_flags trim, bool) const
{
  // Plain ASCII has no right-to-left letters: the paragraph direction
  // changes nothing here.
  Glyph_runs out;
  if (!font)
    return out;
  if (metrics <= 0) {
    const Geometry::Envelope_2D box = measure(font, halo, text, horizontal, vertical, trim);
    if (!box.is_empty()) {
      out.width = float(box.get_width());
      out.height = float(box.get_height());
    }
    return out;
  }
  const float h = halo_pixels_of(halo);
  // Most labels are one line: only texts with line feeds or trimming are
  // split into copies.
  std::vector<std::string> lines;
  const bool one_line = trim == 0 && text.find('\n') == std::string::npos;
  if (!one_line) {
    lines = split_lines(text, true);
    trim_lines(lines, trim);
  }
  const std::size_t line_count = one_line ? 1 : lines.size();
  Physical_font* const drawing = font->physical_font();
  const std::shared_ptr<Physical_font> physical =
      drawing ? std::shared_ptr<Physical_font>(font, drawing) : nullptr;
  // Line widths only move the runs of a block of several lines.
  std::vector<float> widths;
  if (!one_line)
    widths.reserve(line_count);
  out.runs.reserve(line_count);
  float max_width = 0;
  float baseline = font->ascent() + h;
  for (std::size_t l = 0; l < line_count; ++l) {
    const std::string& line = one_line ? text : lines[l];
    Glyph_run run;
    run.font = physical;
    run.metrics = metrics;
    run.line = int(out.runs.size());
    run.x = h;
    run.y = baseline;
    run.resize_(line.size());
    // The pen never moves down a line: every advance's y is 0.
    const float pen_y = 0;
    float pen_x = 0;
    std::size_t n = 0;
    for (unsigned char byte : line) {
      float advance;
      const std::uint32_t glyph = font->byte_glyph(byte, advance);
      if (glyph == 0)
        continue;
      run.glyphs[n] = glyph;
      if (metrics >= 2) {
        run.positions[2 * n] = pen_x;
        run.positions[2 * n + 1] = pen_y;
      }
      pen_x += advance;
      if (metrics >= 4)
        run.flags[n] = std::uint8_t(1 | (is_whitespace_char(byte) ? 2 : 0));
      ++n;
    }
    run.resize_(n);
    if (metrics >= 2) {
      run.positions[2 * n] = pen_x;
      run.positions[2 * n + 1] = pen_y;
    }
    out.runs.push_back(std::move(run));
    const float width = pen_x + 2 * h;
    if (!one_line)
      widths.push_back(width);
    max_width = std::max(max_width, width);
    baseline += font->line_spacing();
  }
  if (!one_line)
    adjust_run_anchors_for_alignment_(out.runs, horizontal, widths, max_width);
  out.width = max_width;
  out.height =
      2 * h + (float(line_count) - 1) * font->line_spacing() + font->ascent() - font->descender();
  refuse_oversized_(out);
  return out;
}

bool Simple_layout::layout_plain_line(const Layout_engine_font& font, float halo,
                                      const std::string& text, Trim_flags trim, Plain_line& out)
{
  if (trim != 0 || text.size() > Plain_line::max_glyphs || text.find('\n') != std::string::npos)
    return false;
  // The arithmetic of layout() at level 2 for its single line, step by
  // step, so that every figure comes out the same; the pen stays on the
  // baseline.
  const float h = halo_pixels_of(halo);
  out.x = h;
  out.y = font.ascent() + h;
  const float pen_y = 0;
  float pen_x = 0;
  std::size_t n = 0;
  for (unsigned char byte : text) {
    float advance;
    const std::uint32_t glyph = font.byte_glyph(byte, advance);
    if (glyph == 0)
      continue;
    out.glyphs[n] = glyph;
    out.positions[2 * n] = pen_x;
    out.positions[2 * n + 1] = pen_y;
    pen_x += advance;
    ++n;
  }
  out.glyph_count = n;
  out.positions[2 * n] = pen_x;
  out.positions[2 * n + 1] = pen_y;
  out.width = std::max(0.0f, pen_x + 2 * h);
  out.height = 2 * h + (float(1) - 1) * font.line_spacing() + font.ascent() - font.descender();
  return true;
}

Geometry::Envelope_2D Simple_layout::measure(const std::shared_ptr<Layout_engine_font>& font,
                                             float halo, const std::string& text,
                                             Horizontal_alignment horizontal,
                                             Vertical_alignment vertical, Trim_flags trim) const
{
  if (!font)
    return Geometry::Envelope_2D();
  const float H = 2 * halo_pixels_of(halo);
  // Most labels are one line: a text without line feeds or trimming is
  // its own single line, measured without being split into copies.
  std::vector<std::string> lines;
  const bool one_line = trim == 0 && text.find('\n') == std::string::npos;
  float widest = 0;
  std::size_t line_count = 1;
  if (one_line) {
    widest = line_advance(*font, text);
  } else {
    lines = split_lines(text, trim != 0);
    trim_lines(lines, trim);
    for (const std::string& line : lines)
      widest = std::max(widest, line_advance(*font, line));
    line_count = lines.size();
  }
  return block_box(*font, H, widest, line_count, horizontal, vertical);
}

Geometry::Envelope_2D Simple_layout::one_line_box(const Layout_engine_font& font, float halo,
                                                  float advance, Horizontal_alignment horizontal,
                                                  Vertical_alignment vertical)
{
  return block_box(font, 2 * halo_pixels_of(halo), advance, 1, horizontal, vertical);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
