// Text of any script laid out line by line. The bidirectional algorithm
// runs over the whole line, at the paragraph direction the caller gives,
// and yields its directional runs in visual order; each of these is cut
// where the script changes, and every piece is shaped by HarfBuzz over the
// layout font's own tables with the whole line as context. Pieces of one
// script run that follow one another in one direction make one glyph run;
// a piece of white space alone joins the run of its script beside it, so
// the space between an Arabic and a Latin word goes with the Arabic word.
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

struct Break_closer {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

struct Buffer_deleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// Grapheme number of every UTF-16 unit of the text (units of one grapheme
// share it).
std::vector<std::int32_t> grapheme_ids(const UChar* text, std::int32_t length)
{
  std::vector<std::int32_t> ids(std::size_t(length), 0);
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, Break_closer> it(ubrk_open(UBRK_CHARACTER, "", text, length, &error));
  if (U_FAILURE(error) || !it) {
    // Without break data every code unit is a grapheme of its own.
    for (std::int32_t i = 0; i < length; ++i)
      ids[std::size_t(i)] = i;
    return ids;
  }
  std::int32_t id = 0;
  for (std::int32_t start = ubrk_first(it.get()), end = ubrk_next(it.get()); end != UBRK_DONE;
       start = end, end = ubrk_next(it.get()), ++id)
    for (std::int32_t i = start; i < end; ++i)
      ids[std::size_t(i)] = id;
  return ids;
}

// A stretch of one directional run inside one script run.
struct Piece {
  std::int32_t start = 0, length = 0;
  int direction = 0;
  std::size_t script_run = 0;
  bool blank = false;  // white space only
};

bool all_white_space(const std::vector<std::uint16_t>& text, std::int32_t start, std::int32_t length)
{
  const auto* units = reinterpret_cast<const UChar*>(text.data());
  for (std::int32_t i = start; i < start + length;) {
    UChar32 c;
    U16_NEXT(units, i, start + length, c);
    if (!is_whitespace_char(std::uint32_t(c)))
      return false;
  }
  return true;
}

int group_direction(const std::vector<Piece>& group)
{
  for (const Piece& p : group)
    if (!p.blank)
      return p.direction;
  return group.front().direction;
}

// The line's pieces in visual order, in groups that become one glyph run
// each.
std::vector<std::vector<Piece>> visual_groups(const std::vector<std::uint16_t>& text,
                                              const std::vector<Bi_di::Directional_run>& runs,
                                              const std::vector<Script_run>& scripts)
{
  std::vector<Piece> pieces;
  for (const Bi_di::Directional_run& run : runs) {
    const std::size_t first = pieces.size();
    const std::int32_t end = run.start + run.length;
    for (std::size_t s = 0; s < scripts.size(); ++s) {
      const std::int32_t a = std::max(run.start, scripts[s].start);
      const std::int32_t b = std::min(end, scripts[s].start + scripts[s].length);
      if (a < b)
        pieces.push_back(Piece{a, b - a, run.direction, s, all_white_space(text, a, b - a)});
    }
    // A right-to-left run shows its later script runs first.
    if (run.direction)
      std::reverse(pieces.begin() + std::ptrdiff_t(first), pieces.end());
  }
  std::vector<std::vector<Piece>> groups;
  for (const Piece& p : pieces) {
    if (!groups.empty() && groups.back().back().script_run == p.script_run) {
      std::vector<Piece>& group = groups.back();
      const bool blank = std::all_of(group.begin(), group.end(), [](const Piece& q) { return q.blank; });
      if (p.blank || blank || p.direction == group_direction(group)) {
        group.push_back(p);
        continue;
      }
    }
    groups.push_back({p});
  }
  return groups;
}

} // namespace

std::shared_ptr<Complex_layout> Complex_layout::create()
{
  static const std::shared_ptr<Complex_layout> instance = std::make_shared<Complex_layout>();
  return instance;
}

Text_layout::Glyph_runs Complex_layout::layout(const std::shared_ptr<Layout_engine_font>& font,
                                               float halo, const std::string& text,
                                               Horizontal_alignment horizontal, Vertical_alignment,
                                               Layout_metrics metrics, Trim_flags trim,
                                               bool right_to_left) const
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
      if (!shaper)
        throw Common::Null_ptr_exception("Failed to create layout for script run", map_core);
      std::vector<std::uint16_t> utf16;
      Common::String_utils::UTF8_to_UTF16(line, utf16);
      // The conversion ends with a terminating 0, which is not text.
      while (!utf16.empty() && utf16.back() == 0)
        utf16.pop_back();
      if (!bidi.set_text(utf16, right_to_left))
        throw Common::Internal_error_exception("Failed to set Bi_di text", map_core);
      const auto* units = reinterpret_cast<const UChar*>(utf16.data());
      const auto length = std::int32_t(utf16.size());
      std::vector<std::int32_t> graphemes;
      if (metrics >= 4)
        graphemes = grapheme_ids(units, length);
      for (const std::vector<Piece>& group : visual_groups(utf16, bidi.runs(), script_runs(utf16))) {
        Glyph_run run;
        run.metrics = metrics;
        float run_x = 0, run_y = 0;
        std::int32_t previous = -1;
        for (const Piece& piece : group) {
          hb_buffer_clear_contents(buffer.get());
          // The whole line is the context, so that letters join across pieces.
          hb_buffer_add_utf16(buffer.get(), utf16.data(), int(length), unsigned(piece.start), piece.length);
          hb_buffer_set_direction(buffer.get(), piece.direction ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
          hb_buffer_guess_segment_properties(buffer.get());
          hb_shape(shaper, buffer.get(), nullptr, 0);
          unsigned count = 0;
          const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
          const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
          if (metrics < 1) {
            for (unsigned g = 0; g < count; ++g)
              run_x += positions[g].x_advance * scale;
            continue;
          }
          const std::size_t at = run.glyphs.size();
          run.resize_(at + count);
          for (unsigned g = 0; g < count; ++g) {
            const std::size_t k = at + g;
            run.glyphs[k] = infos[g].codepoint;
            if (metrics >= 2) {
              // The shaper's y grows upward; the block's downward.
              run.positions[2 * k] = run_x + positions[g].x_offset * scale;
              run.positions[2 * k + 1] = run_y - positions[g].y_offset * scale;
            }
            if (metrics >= 4) {
              const auto c = std::int32_t(std::min<std::uint32_t>(infos[g].cluster, std::uint32_t(length - 1)));
              const std::int32_t grapheme = graphemes[std::size_t(c)];
              std::uint8_t f = 0;
              if (k == 0 || grapheme != previous) {
                f = 1;
                UChar32 cp;
                U16_GET(units, 0, c, length, cp);
                if (is_whitespace_char(std::uint32_t(cp)))
                  f |= 2;
              }
              run.flags[k] = f;
              previous = grapheme;
            }
            run_x += positions[g].x_advance * scale;
            run_y -= positions[g].y_advance * scale;
          }
        }
        if (metrics >= 1 && !run.glyphs.empty()) {
          if (metrics >= 2) {
            run.positions[2 * run.glyphs.size()] = run_x;
            run.positions[2 * run.glyphs.size() + 1] = run_y;
          }
          run.font = physical;
          run.line = line_index;
          run.x = pen_x;
          run.y = baseline;
          run.right_to_left = group_direction(group) != 0;
          out.runs.push_back(std::move(run));
        }
        pen_x += run_x;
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
  refuse_oversized_(out);
  return out;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
