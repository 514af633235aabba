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
void grapheme_ids(const UChar* text, std::int32_t length, std::vector<std::int32_t>& ids)
{
  ids.assign(std::size_t(length), 0);
  // Most labels hold only characters that are graphemes of their own
  // (letters without marks, digits, spaces): one grapheme a code point,
  // found without the iterator.
  {
    const Char_class* const table = char_table();
    std::int32_t id = 0, i = 0;
    bool lone = true;
    while (i < length) {
      const std::int32_t at = i;
      UChar32 c;
      U16_NEXT(text, i, length, c);
      const auto cp = std::uint32_t(c);
      if (!(cp < char_table_size ? table[cp].lone_grapheme : is_lone_grapheme_char(cp))) {
        lone = false;
        break;
      }
      for (std::int32_t u = at; u < i; ++u)
        ids[std::size_t(u)] = id;
      ++id;
    }
    if (lone)
      return;
  }
  // Opening an iterator loads its rules: each thread opens one and points
  // it at each text in turn.
  thread_local const std::unique_ptr<UBreakIterator, Break_closer> it([] {
    UErrorCode open_error = U_ZERO_ERROR;
    UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &open_error);
    if (U_FAILURE(open_error) && opened) {
      ubrk_close(opened);
      opened = nullptr;
    }
    return opened;
  }());
  UErrorCode error = U_ZERO_ERROR;
  if (it)
    ubrk_setText(it.get(), text, length, &error);
  if (U_FAILURE(error) || !it) {
    // Without break data every code unit is a grapheme of its own.
    for (std::int32_t i = 0; i < length; ++i)
      ids[std::size_t(i)] = i;
    return;
  }
  std::int32_t id = 0;
  for (std::int32_t start = ubrk_first(it.get()), end = ubrk_next(it.get()); end != UBRK_DONE;
       start = end, end = ubrk_next(it.get()), ++id)
    for (std::int32_t i = start; i < end; ++i)
      ids[std::size_t(i)] = id;
}

// A stretch of one directional run inside one script run.
struct Piece {
  std::int32_t start = 0, length = 0;
  int direction = 0;
  std::size_t script_run = 0;
  bool blank = false; // white space only
  int group = 0;
};

bool all_white_space(const std::vector<std::uint16_t>& text, std::int32_t start,
                     std::int32_t length)
{
  const auto* units = reinterpret_cast<const UChar*>(text.data());
  const Char_class* const table = char_table();
  for (std::int32_t i = start; i < start + length;) {
    UChar32 c;
    U16_NEXT(units, i, start + length, c);
    const auto cp = std::uint32_t(c);
    if (!(cp < char_table_size ? table[cp].white_space : is_whitespace_char(cp)))
      return false;
  }
  return true;
}

// The line's pieces in visual order, each with the number of the group,
// of pieces that follow one another, that becomes one glyph run. The
// script runs are in logical order, the directional runs in visual order:
// each directional run looks up the first script run it overlaps and walks
// on from there, so that a line of thousands of alternating runs costs
// what its pieces cost, not directional runs times script runs.
void visual_pieces(const std::vector<std::uint16_t>& text,
                   const std::vector<Bi_di::Directional_run>& runs,
                   const std::vector<Script_run>& scripts, std::vector<Piece>& pieces)
{
  pieces.clear();
  for (const Bi_di::Directional_run& run : runs) {
    const std::size_t first = pieces.size();
    const std::int32_t end = run.start + run.length;
    const auto overlapped =
        std::partition_point(scripts.begin(), scripts.end(), [&](const Script_run& script) {
          return script.start + script.length <= run.start;
        });
    for (auto s = std::size_t(overlapped - scripts.begin());
         s < scripts.size() && scripts[s].start < end; ++s) {
      const std::int32_t a = std::max(run.start, scripts[s].start);
      const std::int32_t b = std::min(end, scripts[s].start + scripts[s].length);
      if (a < b)
        pieces.push_back(Piece{a, b - a, run.direction, s, all_white_space(text, a, b - a), 0});
    }
    // A right-to-left run shows its later script runs first.
    if (run.direction)
      std::reverse(pieces.begin() + std::ptrdiff_t(first), pieces.end());
  }
  // A group keeps to one script run and one direction, that of its first
  // piece that is not blank; blank pieces join either way.
  int group = -1, direction = 0;
  std::size_t script_run = 0;
  bool blank = true;
  for (Piece& p : pieces) {
    if (group < 0 || script_run != p.script_run ||
        !(p.blank || blank || p.direction == direction)) {
      ++group;
      script_run = p.script_run;
      blank = true;
      direction = p.direction;
    }
    if (blank && !p.blank) {
      blank = false;
      direction = p.direction;
    }
    p.group = group;
  }
}

// White space alone needs no shaping: each character's own glyph and
// advance, in visual order. False when the face lacks one of them, which
// the shaper then stands in for.
bool blank_glyphs(hb_font_t* font, const UChar* units, const Piece& piece,
                  std::vector<hb_glyph_info_t>& infos, std::vector<hb_glyph_position_t>& positions)
{
  infos.clear();
  positions.clear();
  const std::int32_t end = piece.start + piece.length;
  for (std::int32_t i = piece.start; i < end;) {
    const std::int32_t at = i;
    UChar32 c;
    U16_NEXT(units, i, end, c);
    hb_glyph_info_t info{};
    if (!hb_font_get_nominal_glyph(font, hb_codepoint_t(c), &info.codepoint))
      return false;
    info.cluster = std::uint32_t(at);
    hb_glyph_position_t position{};
    position.x_advance = hb_font_get_glyph_h_advance(font, info.codepoint);
    infos.push_back(info);
    positions.push_back(position);
  }
  if (piece.direction) {
    std::reverse(infos.begin(), infos.end());
    std::reverse(positions.begin(), positions.end());
  }
  return true;
}

// A glyph of a run that starts more than one grapheme.
struct Ligature {
  std::size_t glyph = 0;
  std::uint16_t graphemes = 0;
};

// How many graphemes start in the characters of glyph `g`'s cluster, which
// reach from its cluster value up to the next larger one of the piece (or
// the piece's end): the shaper gives a ligature the cluster of its first
// character, and the break iterator may count several graphemes there.
// Clusters are monotonic in a shaped piece, so the next larger value lies
// after the glyph left to right and before it right to left.
std::size_t graphemes_in_cluster(const hb_glyph_info_t* infos, unsigned count, unsigned g,
                                 const Piece& piece, const std::vector<std::int32_t>& ids)
{
  const std::uint32_t cluster = infos[g].cluster;
  auto end = std::uint32_t(piece.start + piece.length);
  if (piece.direction) {
    for (unsigned i = g; i-- > 0;)
      if (infos[i].cluster > cluster) {
        end = infos[i].cluster;
        break;
      }
  } else {
    for (unsigned i = g + 1; i < count; ++i)
      if (infos[i].cluster > cluster) {
        end = infos[i].cluster;
        break;
      }
  }
  if (end <= cluster || end > ids.size())
    return 1;
  const bool starts_here = cluster == 0 || ids[cluster - 1] != ids[cluster];
  return std::size_t(ids[end - 1] - ids[cluster]) + (starts_here ? 1 : 0);
}

// What a layout call works with, kept per thread so that labels laid out
// one after another reuse the bidi object, the shaping buffer and the
// arrays. A call owns them from start to end: layouts do not nest.
struct Scratch {
  Bi_di bidi;
  std::unique_ptr<hb_buffer_t, Buffer_deleter> buffer{hb_buffer_create()};
  std::vector<std::uint16_t> utf16;
  std::vector<Script_run> scripts;
  std::vector<Piece> pieces;
  std::vector<hb_glyph_info_t> blank_infos;
  std::vector<hb_glyph_position_t> blank_positions;
  std::vector<std::int32_t> graphemes;
  std::vector<Ligature> ligatures; // of the run being built
  std::vector<float> widths;
};

Scratch& scratch()
{
  thread_local Scratch s;
  return s;
}

// The line as UTF-16 in work.utf16, without the conversion's terminating 0.
void line_utf16(const std::string& line, Scratch& work)
{
  Common::String_utils::UTF8_to_UTF16(line, work.utf16);
  while (!work.utf16.empty() && work.utf16.back() == 0)
    work.utf16.pop_back();
}

// Whether the lines hold more graphemes than a level-4 layout may give:
// counted before anything is shaped, so that a text far over the limit
// costs no runs that would be dropped.
bool over_grapheme_limit(const std::vector<std::string>* lines, const std::string& text,
                         Scratch& work)
{
  std::size_t count = 0;
  const std::size_t line_count = lines ? lines->size() : 1;
  for (std::size_t l = 0; l < line_count; ++l) {
    line_utf16(lines ? (*lines)[l] : text, work);
    if (work.utf16.empty())
      continue;
    grapheme_ids(reinterpret_cast<const UChar*>(work.utf16.data()), std::int32_t(work.utf16.size()),
                 work.graphemes);
    count += std::size_t(work.graphemes.back()) + 1;
    if (count > Text_layout::max_graphemes)
      return true;
  }
  return false;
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
  Scratch& work = scratch();
  Bi_di& bidi = work.bidi;
  if (!bidi.valid())
    throw Common::Null_ptr_exception("Failed to initialize Bi_di", map_core);
  Glyph_runs out;
  if (!font)
    return out;
  hb_font_t* shaper = font->shaping_font();
  const float h = halo_pixels_of(halo);
  // Shaping happens in font units.
  const float scale =
      font->descriptor().size / float(std::max<std::uint16_t>(font->getUnitsPerEM(), 1));
  Physical_font* const drawing = font->physical_font();
  const std::shared_ptr<Physical_font> physical =
      drawing ? std::shared_ptr<Physical_font>(font, drawing) : nullptr;

  // Most labels are one line: only texts with line feeds or trimming are
  // split into copies.
  std::vector<std::string> lines;
  const bool one_line = trim == 0 && text.find('\n') == std::string::npos;
  if (!one_line) {
    lines = split_lines(text, false);
    trim_lines(lines, trim);
  }
  const std::size_t line_count = one_line ? 1 : lines.size();
  // Such a text keeps its size at level 4 and gets no runs, which a layout
  // at level 0 gives at once. A text of no more bytes than the limit has no
  // more graphemes either: labels are not counted twice.
  if (metrics >= 4 && text.size() > max_graphemes &&
      over_grapheme_limit(one_line ? nullptr : &lines, text, work))
    metrics = 0;
  const float leading = font->line_spacing() - (font->ascent() - font->descender());
  float baseline = font->descender() + h - leading;
  std::vector<float>& widths = work.widths;
  widths.clear();
  float block_width = 0;
  hb_buffer_t* buffer = work.buffer.get();
  int line_index = 0;
  for (std::size_t l = 0; l < line_count; ++l) {
    const std::string& line = one_line ? text : lines[l];
    baseline += font->line_spacing();
    float pen_x = 0;
    if (!line.empty()) {
      if (!shaper)
        throw Common::Null_ptr_exception("Failed to create layout for script run", map_core);
      std::vector<std::uint16_t>& utf16 = work.utf16;
      line_utf16(line, work);
      if (!bidi.set_text(utf16, right_to_left))
        throw Common::Internal_error_exception("Failed to set Bi_di text", map_core);
      const auto* units = reinterpret_cast<const UChar*>(utf16.data());
      const auto length = std::int32_t(utf16.size());
      std::vector<std::int32_t>& graphemes = work.graphemes;
      graphemes.clear();
      if (metrics >= 4)
        grapheme_ids(units, length, graphemes);
      std::vector<Piece>& pieces = work.pieces;
      script_runs(utf16, work.scripts);
      visual_pieces(utf16, bidi.runs(), work.scripts, pieces);
      if (metrics >= 1 && out.runs.empty())
        out.runs.reserve(pieces.size());
      for (std::size_t i = 0, j = 0; i < pieces.size(); i = j) {
        while (j < pieces.size() && pieces[j].group == pieces[i].group)
          ++j;
        Glyph_run run;
        run.metrics = metrics;
        if (metrics >= 1) {
          // Shaping seldom gives more glyphs than code units.
          std::int32_t units_in_run = 0;
          for (std::size_t q = i; q < j; ++q)
            units_in_run += pieces[q].length;
          run.reserve_(std::size_t(units_in_run));
        }
        float run_x = 0, run_y = 0;
        work.ligatures.clear();
        std::int32_t previous = -1;
        int direction = -1;
        for (std::size_t q = i; q < j; ++q) {
          const Piece& piece = pieces[q];
          if (direction < 0 && !piece.blank)
            direction = piece.direction;
          unsigned count = 0;
          const hb_glyph_info_t* infos = nullptr;
          const hb_glyph_position_t* positions = nullptr;
          if (!(piece.blank &&
                blank_glyphs(shaper, units, piece, work.blank_infos, work.blank_positions))) {
            hb_buffer_clear_contents(buffer);
            // The whole line is the context, so that letters join across pieces.
            hb_buffer_add_utf16(buffer, utf16.data(), int(length), unsigned(piece.start),
                                piece.length);
            hb_buffer_set_direction(buffer, piece.direction ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(shaper, buffer, nullptr, 0);
            // The shaper's only failure: it ran out of memory for the run.
            if (!hb_buffer_allocation_successful(buffer))
              throw Common::Internal_error_exception("Failed to set Bi_di text", map_core);
            infos = hb_buffer_get_glyph_infos(buffer, &count);
            positions = hb_buffer_get_glyph_positions(buffer, nullptr);
          } else {
            count = unsigned(work.blank_infos.size());
            infos = work.blank_infos.data();
            positions = work.blank_positions.data();
          }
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
              const float dx = positions[g].x_offset * scale;
              const float dy = -positions[g].y_offset * scale;
              run.positions[2 * k] = run_x + dx;
              run.positions[2 * k + 1] = run_y + dy;
              // Labels along lines turn each glyph on its own, so they need
              // the offsets apart from the pen.
              if (metrics >= 4 && (dx != 0 || dy != 0)) {
                run.offsets.resize(2 * run.glyphs.size(), 0.0f);
                run.offsets[2 * k] = dx;
                run.offsets[2 * k + 1] = dy;
              }
            }
            if (metrics >= 4) {
              const auto c = std::int32_t(
                  std::min<std::uint32_t>(infos[g].cluster, std::uint32_t(length - 1)));
              const std::int32_t grapheme = graphemes[std::size_t(c)];
              std::uint8_t f = 0;
              if (k == 0 || grapheme != previous) {
                f = 1;
                UChar32 cp;
                U16_GET(units, 0, c, length, cp);
                if (is_whitespace_char(std::uint32_t(cp)))
                  f |= 2;
                const std::size_t started = graphemes_in_cluster(infos, count, g, piece, graphemes);
                if (started > 1)
                  work.ligatures.push_back(
                      {k, std::uint16_t(std::min<std::size_t>(started, 0xffff))});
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
          if (!run.offsets.empty())
            run.offsets.resize(2 * run.glyphs.size(), 0.0f);
          if (!work.ligatures.empty()) {
            run.grapheme_counts.resize(run.glyphs.size());
            for (std::size_t k = 0; k < run.glyphs.size(); ++k)
              run.grapheme_counts[k] = run.flags[k] & 1;
            for (const Ligature& ligature : work.ligatures)
              run.grapheme_counts[ligature.glyph] = ligature.graphemes;
          }
          run.font = physical;
          run.line = line_index;
          run.x = pen_x;
          run.y = baseline;
          run.right_to_left = (direction < 0 ? pieces[i].direction : direction) != 0;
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
