// Text of any script laid out line by line: each line is split into runs
// of one script, each script run into directional runs in visual order by
// the bidirectional algorithm, and each directional run shaped by HarfBuzz
// over the layout font's own tables. Script runs follow one another from
// left to right in logical order; reordering acts within a script run.
#include "map_renderer/complex_layout.h"

#include "common/exception.h"
#include "common/string_utils.h"

#include "bi_di.h"
#include "script_runs.h"
#include "text_chars.h"

#include <hb.h>
#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::uint32_t map_core = 11;

// Grapheme number of every UTF-16 unit of the text (units of one grapheme
// share it).
std::vector<std::int32_t> grapheme_ids(const UChar* text, std::int32_t length)
{
  std::vector<std::int32_t> ids(std::size_t(length), 0);
  UErrorCode error = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", text, length, &error);
  if (U_FAILURE(error) || !it) {
    // Without break data every code unit is a grapheme of its own.
    for (std::int32_t i = 0; i < length; ++i)
      ids[std::size_t(i)] = i;
    return ids;
  }
  std::int32_t id = 0;
  for (std::int32_t start = ubrk_first(it), end = ubrk_next(it); end != UBRK_DONE;
       start = end, end = ubrk_next(it), ++id)
    for (std::int32_t i = start; i < end; ++i)
      ids[std::size_t(i)] = id;
  ubrk_close(it);
  return ids;
}

struct Buffer_deleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

} // namespace

std::shared_ptr<Complex_layout> Complex_layout::create()
{
  static const std::shared_ptr<Complex_layout> instance = std::make_shared<Complex_layout>();
  return instance;
}

Text_layout::Glyph_runs Complex_layout::layout(const std::shared_ptr<Layout_engine_font>& font,
                                               float halo, const std::string& text,
                                               Horizontal_alignment horizontal, Vertical_alignment,
                                               Layout_metrics metrics, Trim_flags trim) const
{
  Bi_di bidi;
  if (!bidi.valid())
    throw Common::Null_ptr_exception("Failed to initialize Bi_di", map_core);
  Glyph_runs out;
  if (!font)
    return out;
  hb_font_t* shaper = font->shaping_font();
  const float h = halo_pixels_of(halo);
  // Shaping happens in font units.
  const float scale = font->descriptor().size / float(std::max<std::uint16_t>(font->getUnitsPerEM(), 1));
  const auto physical = std::dynamic_pointer_cast<Physical_font>(font);

  std::vector<std::string> lines = split_lines(text, false);
  trim_lines(lines, trim);
  const float leading = font->line_spacing() - (font->ascent() - font->descender());
  float baseline = font->descender() + h - leading;
  std::vector<float> widths;
  float block_width = 0;
  std::unique_ptr<hb_buffer_t, Buffer_deleter> buffer(hb_buffer_create());
  int line_index = 0;
  for (const std::string& line : lines) {
    baseline += font->line_spacing();
    float pen_x = 0;
    if (!line.empty()) {
      std::vector<std::uint16_t> utf16;
      Common::String_utils::UTF8_to_UTF16(line, utf16);
      // The conversion ends with a terminating 0, which is not text.
      while (!utf16.empty() && utf16.back() == 0)
        utf16.pop_back();
      for (const Script_run& script_run : script_runs(utf16)) {
        if (script_run.length <= 0)
          continue;
        const std::vector<std::uint16_t> piece(utf16.begin() + script_run.start,
                                               utf16.begin() + script_run.start + script_run.length);
        if (!bidi.set_text(piece))
          throw Common::Internal_error_exception("Failed to set Bi_di text", map_core);
        const auto* units = reinterpret_cast<const UChar*>(piece.data());
        for (const Bi_di::Directional_run& dir : bidi.runs()) {
          hb_buffer_clear_contents(buffer.get());
          hb_buffer_add_utf16(buffer.get(), piece.data(), int(piece.size()), unsigned(dir.start),
                              dir.length);
          hb_buffer_set_direction(buffer.get(), dir.direction ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
          hb_buffer_guess_segment_properties(buffer.get());
          if (shaper)
            hb_shape(shaper, buffer.get(), nullptr, 0);
          unsigned count = 0;
          const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
          const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
          if (!shaper || count == 0)
            continue;
          float run_x = 0, run_y = 0;
          if (metrics >= 1) {
            Glyph_run run;
            run.font = physical;
            run.metrics = metrics;
            run.line = line_index;
            run.x = pen_x;
            run.y = baseline;
            run.right_to_left = dir.direction != 0;
            run.resize_(count);
            std::vector<std::int32_t> graphemes;
            if (metrics >= 4)
              graphemes = grapheme_ids(units, std::int32_t(piece.size()));
            std::int32_t previous = -1;
            for (unsigned g = 0; g < count; ++g) {
              run.glyphs[g] = infos[g].codepoint;
              if (metrics >= 2) {
                // The shaper's y grows upward; the block's downward.
                run.positions[2 * g] = run_x + positions[g].x_offset * scale;
                run.positions[2 * g + 1] = run_y - positions[g].y_offset * scale;
              }
              if (metrics >= 4) {
                const std::size_t c = std::min<std::size_t>(infos[g].cluster, piece.size() - 1);
                const std::int32_t grapheme = graphemes[c];
                std::uint8_t f = 0;
                if (g == 0 || grapheme != previous) {
                  f = 1;
                  UChar32 cp;
                  U16_GET(units, 0, std::int32_t(c), std::int32_t(piece.size()), cp);
                  if (is_whitespace_char(std::uint32_t(cp)))
                    f |= 2;
                }
                run.flags[g] = f;
                previous = grapheme;
              }
              run_x += positions[g].x_advance * scale;
              run_y -= positions[g].y_advance * scale;
            }
            if (metrics >= 2) {
              run.positions[2 * count] = run_x;
              run.positions[2 * count + 1] = run_y;
            }
            out.runs.push_back(std::move(run));
          } else {
            for (unsigned g = 0; g < count; ++g)
              run_x += positions[g].x_advance * scale;
          }
          pen_x += run_x;
        }
      }
    }
    const float width = 2 * h + pen_x;
    if (metrics >= 1)
      widths.push_back(width);
    block_width = std::max(block_width, width);
    ++line_index;
  }
  adjust_run_anchors_for_alignment_(out.runs, horizontal, widths, block_width);
  out.width = block_width;
  out.height = baseline - font->descender() + h;
  return out;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
