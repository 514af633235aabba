// The complex layout of 10,000 labels of 10 to 40 characters (Latin,
// Arabic and both mixed) beside calling ICU's bidirectional algorithm and
// HarfBuzz directly on the same directional runs with the same face, and
// the same pair over one long line of alternating Latin and Hebrew; the
// grapheme metrics of the same labels beside ICU's character break
// iterator summing the shaped advances per grapheme; and the font factory
// handing out a font it already has.
#include <benchmark/benchmark.h>

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/ustring.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "map_renderer/complex_layout.h"
#include "map_renderer/graphics_pipeline/grapheme_metrics.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/layout_engine_font.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Info = Wexo_ostrel::Cim_rasterizer::Flat::Text_info;

constexpr float font_size = 16;
const char* const face_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void append_utf8(std::string& s, std::uint32_t c)
{
  if (c < 0x80) {
    s += char(c);
  } else {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  }
}

// Words of 2 to 8 letters separated by spaces until the label has 10 to
// 40 characters; kind 0 Latin, 1 Arabic, 2 words of either.
std::vector<std::string> make_labels()
{
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> length(10, 40), word(2, 8), latin('a', 'z'),
      arabic(0x0627, 0x064A), coin(0, 1);
  std::vector<std::string> labels;
  for (int i = 0; i < 10000; ++i) {
    const int kind = i % 3;
    const int n = length(rng);
    std::string s;
    int chars = 0;
    while (chars < n) {
      if (chars > 0) {
        s += ' ';
        ++chars;
      }
      const bool arab = kind == 1 || (kind == 2 && coin(rng));
      for (int w = word(rng); w > 0 && chars < n; --w, ++chars)
        append_utf8(s, arab ? std::uint32_t(arabic(rng)) : std::uint32_t(latin(rng)));
    }
    labels.push_back(s);
  }
  return labels;
}

const std::vector<std::string>& labels()
{
  static const std::vector<std::string> l = make_labels();
  return l;
}

void BM_complex_layout(benchmark::State& state)
{
  auto font = mr::Layout_font_factory::create("DejaVu Sans", font_size,
                                              mr::Layout_engine_font::anti_aliased);
  const auto layout = mr::Complex_layout::create();
  for (auto _ : state) {
    float width = 0;
    for (const std::string& label : labels())
      width += layout->layout(font, 0, label, Info::left, Info::baseline, 2, 0).width;
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(labels().size()));
}
BENCHMARK(BM_complex_layout)->Unit(benchmark::kMillisecond);

// The same work done by hand: UTF-16, the directional runs, each shaped,
// its glyph ids and positions kept and the advances summed. Argument 0
// shapes with a HarfBuzz font of the face file, 1 with the layout font's
// own shaping font.
class Hand_shaper {
public:
  explicit Hand_shaper(bool layout_font)
  {
    blob_ = hb_blob_create_from_file(face_file);
    face_ = hb_face_create(blob_, 0);
    layout_font_ = mr::Layout_font_factory::create("DejaVu Sans", font_size,
                                                   mr::Layout_engine_font::anti_aliased);
    font_ = layout_font ? hb_font_reference(layout_font_->shaping_font()) : hb_font_create(face_);
    scale_ = font_size / float(hb_face_get_upem(face_));
  }
  ~Hand_shaper()
  {
    ubidi_close(bidi_);
    hb_buffer_destroy(buffer_);
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
  }
  Hand_shaper(const Hand_shaper&) = delete;
  Hand_shaper& operator=(const Hand_shaper&) = delete;

  // The width of the text laid out on one line.
  float width(const std::string& label)
  {
    UErrorCode error = U_ZERO_ERROR;
    std::int32_t length = 0;
    units_.resize(label.size() + 1);
    u_strFromUTF8(units_.data(), std::int32_t(units_.size()), &length, label.data(),
                  std::int32_t(label.size()), &error);
    ubidi_setPara(bidi_, units_.data(), length, UBIDI_LTR, nullptr, &error);
    const std::int32_t runs = ubidi_countRuns(bidi_, &error);
    glyphs_.clear();
    positions_.clear();
    float pen = 0;
    for (std::int32_t r = 0; r < runs; ++r) {
      std::int32_t start = 0, count = 0;
      const UBiDiDirection d = ubidi_getVisualRun(bidi_, r, &start, &count);
      hb_buffer_clear_contents(buffer_);
      hb_buffer_add_utf16(buffer_, reinterpret_cast<const std::uint16_t*>(units_.data()), length,
                          unsigned(start), count);
      hb_buffer_set_direction(buffer_, d == UBIDI_RTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer_);
      hb_shape(font_, buffer_, nullptr, 0);
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, nullptr);
      for (unsigned g = 0; g < n; ++g) {
        glyphs_.push_back(info[g].codepoint);
        positions_.push_back(pen + pos[g].x_offset * scale_);
        positions_.push_back(-pos[g].y_offset * scale_);
        pen += pos[g].x_advance * scale_;
      }
    }
    benchmark::DoNotOptimize(glyphs_.data());
    return pen;
  }

private:
  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  std::shared_ptr<mr::Layout_engine_font> layout_font_;
  hb_font_t* font_ = nullptr;
  float scale_ = 1;
  hb_buffer_t* buffer_ = hb_buffer_create();
  UBiDi* bidi_ = ubidi_open();
  std::vector<UChar> units_;
  std::vector<std::uint32_t> glyphs_;
  std::vector<float> positions_;
};

void BM_ubidi_and_hb_shape(benchmark::State& state)
{
  Hand_shaper shaper(state.range(0) != 0);
  for (auto _ : state) {
    float width = 0;
    for (const std::string& label : labels())
      width += shaper.width(label);
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(labels().size()));
}
BENCHMARK(BM_ubidi_and_hb_shape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One line of alternating Latin and Hebrew words, 4 KiB to 1 MiB, beside
// the same text shaped by hand: the layout's cost grows with the text as
// the peer's does. Both widths are checked to agree before timing.
const std::string& mixed_line(std::size_t bytes)
{
  static std::map<std::size_t, std::string> lines;
  std::string& line = lines[bytes];
  const std::string unit = "abc \xD7\x90\xD7\x91\xD7\x92 def ";
  while (line.size() + unit.size() <= bytes)
    line += unit;
  return line;
}

bool widths_agree(const std::string& text)
{
  auto font = mr::Layout_font_factory::create("DejaVu Sans", font_size,
                                              mr::Layout_engine_font::anti_aliased);
  const float ours =
      mr::Complex_layout::create()->layout(font, 0, text, Info::left, Info::baseline, 2, 0).width;
  const float peer = Hand_shaper(true).width(text);
  return std::abs(ours - peer) <= 1e-3f * peer;
}

void BM_complex_layout_long_mixed_line(benchmark::State& state)
{
  const std::string& text = mixed_line(std::size_t(state.range(0)));
  if (!widths_agree(text)) {
    state.SkipWithError("the layout and the peer disagree on the width");
    return;
  }
  auto font = mr::Layout_font_factory::create("DejaVu Sans", font_size,
                                              mr::Layout_engine_font::anti_aliased);
  const auto layout = mr::Complex_layout::create();
  for (auto _ : state)
    benchmark::DoNotOptimize(layout->layout(font, 0, text, Info::left, Info::baseline, 2, 0).width);
  state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}

void BM_ubidi_and_hb_shape_long_mixed_line(benchmark::State& state)
{
  const std::string& text = mixed_line(std::size_t(state.range(0)));
  Hand_shaper shaper(true);
  for (auto _ : state)
    benchmark::DoNotOptimize(shaper.width(text));
  state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}

// Interleaved per size, so that each pair runs under the same conditions.
void register_long_mixed_lines()
{
  for (std::int64_t bytes :
       {std::int64_t(4) << 10, std::int64_t(64) << 10, std::int64_t(1) << 20}) {
    benchmark::RegisterBenchmark("BM_complex_layout_long_mixed_line",
                                 BM_complex_layout_long_mixed_line)
        ->Arg(bytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ubidi_and_hb_shape_long_mixed_line",
                                 BM_ubidi_and_hb_shape_long_mixed_line)
        ->Arg(bytes)
        ->Unit(benchmark::kMillisecond);
  }
}
const bool long_mixed_lines_registered = (register_long_mixed_lines(), true);

// Graphemes with their extents and advances and the line ends, for the
// whole label set.
void BM_grapheme_metrics(benchmark::State& state)
{
  mr::Text_symbol::Font_info font_info;
  font_info.family_name = "DejaVu Sans";
  font_info.size = font_size * 72.0f / 96.0f;
  font_info.style = mr::Layout_engine_font::anti_aliased;
  auto symbol = mr::Texture_font_symbol::create("", font_info, mr::Text_symbol::Text_info());
  for (auto _ : state) {
    std::size_t graphemes = 0;
    for (const std::string& label : labels())
      if (const auto metrics = mr::calc_grapheme_metrics(*symbol, label))
        graphemes += metrics->graphemes.size();
    benchmark::DoNotOptimize(graphemes);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(labels().size()));
}
BENCHMARK(BM_grapheme_metrics)->Unit(benchmark::kMillisecond);

// The peer: the directional runs shaped as above, then ICU's character
// break iterator over the label, every glyph's advance summed into the
// grapheme its cluster starts in.
void BM_break_iterator_and_shaped_advances(benchmark::State& state)
{
  auto layout_font = mr::Layout_font_factory::create("DejaVu Sans", font_size,
                                                     mr::Layout_engine_font::anti_aliased);
  hb_font_t* font = hb_font_reference(layout_font->shaping_font());
  const float scale = font_size / float(hb_face_get_upem(hb_font_get_face(font)));
  hb_buffer_t* buffer = hb_buffer_create();
  UBiDi* bidi = ubidi_open();
  UErrorCode open_error = U_ZERO_ERROR;
  UBreakIterator* characters = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &open_error);
  std::vector<UChar> units(256);
  std::vector<std::int32_t> grapheme_of(256);
  std::vector<float> advances;
  for (auto _ : state) {
    std::size_t graphemes = 0;
    for (const std::string& label : labels()) {
      UErrorCode error = U_ZERO_ERROR;
      std::int32_t length = 0;
      u_strFromUTF8(units.data(), std::int32_t(units.size()), &length, label.data(),
                    std::int32_t(label.size()), &error);
      ubrk_setText(characters, units.data(), length, &error);
      std::int32_t count = 0;
      for (std::int32_t start = ubrk_first(characters), end = ubrk_next(characters);
           end != UBRK_DONE; start = end, end = ubrk_next(characters), ++count)
        for (std::int32_t u = start; u < end; ++u)
          grapheme_of[std::size_t(u)] = count;
      advances.assign(std::size_t(count), 0.0f);
      ubidi_setPara(bidi, units.data(), length, UBIDI_LTR, nullptr, &error);
      const std::int32_t runs = ubidi_countRuns(bidi, &error);
      for (std::int32_t r = 0; r < runs; ++r) {
        std::int32_t start = 0, n = 0;
        const UBiDiDirection d = ubidi_getVisualRun(bidi, r, &start, &n);
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(units.data()), length,
                            unsigned(start), n);
        hb_buffer_set_direction(buffer, d == UBIDI_RTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned glyphs = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &glyphs);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        for (unsigned g = 0; g < glyphs; ++g)
          advances[std::size_t(grapheme_of[info[g].cluster])] += pos[g].x_advance * scale;
      }
      benchmark::DoNotOptimize(advances.data());
      graphemes += std::size_t(count);
    }
    benchmark::DoNotOptimize(graphemes);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(labels().size()));
  ubrk_close(characters);
  ubidi_close(bidi);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
}
BENCHMARK(BM_break_iterator_and_shaped_advances)->Unit(benchmark::kMillisecond);

void BM_font_factory_cached_create(benchmark::State& state)
{
  const std::string family = "DejaVu Sans";
  auto held = mr::Layout_font_factory::create(family, 12, 16);
  for (auto _ : state)
    benchmark::DoNotOptimize(mr::Layout_font_factory::create(family, 12, 16));
}
BENCHMARK(BM_font_factory_cached_create);

} // namespace
