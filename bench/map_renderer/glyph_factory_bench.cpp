// The GPU pipeline's glyph work beside straight calls of the libraries it
// stands on: 100,000 short labels (Latin and Arabic) laid out beside
// HarfBuzz's hb_shape of the same texts with the same face; 10,000 marker and
// text glyph images rasterized beside Cairo drawing the same circles and
// texts into image surfaces of the same sizes; and sequences built for
// 100,000 simple-marker points beside a bare loop writing the same quads.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <hb.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics_pipeline/low_level_renderer/glyph_rasterizer.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "cim_rasterizer/marker_layer.h"
#include "geometry/multi_point.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/text_layout.h"
#include "map_renderer/vector_pipeline.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using Info = Wexo_ostrel::Cim_rasterizer::Flat::Text_info;

// The benchmarks come in pairs that read the same generated inputs: one set of labels for shaping,
// one rule for circle sizes and letter strings for rasterizing, one cloud of points for quads.
// Fonts, symbols, labels and points are prepared before the timed loops, while the short texts are
// made inside them on both sides. Fixed random seeds keep the two halves of a pair on identical
// data, so a change to a generator moves both.
constexpr float font_size = 16;
const char* const face_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Encodes code points below U+0800, which covers the two ranges labels() draws from. U+0627
// becomes D8 A7: 0x627 >> 6 is 0x18, and its low six bits are 0x27.
void append_utf8(std::string& s, std::uint32_t c)
{
  if (c < 0x80) {
    s += char(c);
  } else {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  }
}

// Street-name sized labels of 4 to 14 letters, one or two words; even
// ones Latin, odd ones Arabic.
const std::vector<std::string>& labels()
{
  // Built on the first call and kept until the program ends. Callers fetch it ahead of their timed
  // loop, so generation is not measured.
  static const std::vector<std::string> all = [] {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> length(4, 14), latin('a', 'z'), arabic(0x0627, 0x064A);
    std::vector<std::string> out;
    for (int i = 0; i < 100000; ++i) {
      std::string s;
      const int n = length(rng);
      for (int c = 0; c < n; ++c) {
        // From nine characters on, the middle one is a space that counts towards n. With n = 10
        // the label is five letters, a space and four letters; with n = 8 it stays one word.
        if (c == n / 2 && n > 8)
          s += ' ';
        else
          append_utf8(s, i % 2 ? std::uint32_t(arabic(rng)) : std::uint32_t(latin(rng)));
      }
      out.push_back(s);
    }
    return out;
  }();
  return all;
}

void BM_label_layout(benchmark::State& state)
{
  const auto font = mr::Layout_font_factory::create("DejaVu Sans", font_size,
                                                    mr::Layout_engine_font::anti_aliased);
  const auto& texts = labels();
  for (auto _ : state) {
    std::size_t glyphs = 0;
    for (const auto& text : texts) {
      // The layout object is created per label inside the timed loop, so its creation is part of
      // the measured cost.
      const auto runs = mr::Text_layout::create_compatible(text)->layout(font, 0, text, Info::left,
                                                                         Info::baseline, 2, 0);
      for (const auto& run : runs.runs)
        glyphs += run.glyphs.size();
    }
    benchmark::DoNotOptimize(glyphs);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}
BENCHMARK(BM_label_layout)->Unit(benchmark::kMillisecond);

void BM_hb_shape_labels(benchmark::State& state)
{
  // An unreadable file gives an empty blob rather than an error, and the loop would then shape
  // with a face that has no glyphs.
  hb_blob_t* blob = hb_blob_create_from_file(face_file);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  // A new hb_font_t reports advances in font units, because its scale defaults to the units per
  // em. With 2048 units per em, an advance of 1024 times 16 / 2048 is 8 pixels.
  const float scale = font_size / float(hb_face_get_upem(face));
  hb_buffer_t* buffer = hb_buffer_create();
  const auto& texts = labels();
  for (auto _ : state) {
    std::size_t glyphs = 0;
    float pen = 0;
    for (const auto& text : texts) {
      // Clearing drops the previous text together with its direction, script and language but
      // keeps the allocation. Without it the labels would pile up in the one shared buffer.
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
      // Has to follow the added text, since direction and script are worked out from its
      // characters; this is what makes the odd labels run right to left.
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      unsigned n = 0;
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
      for (unsigned i = 0; i < n; ++i)
        pen += float(pos[i].x_advance) * scale;
      glyphs += n;
    }
    benchmark::DoNotOptimize(glyphs);
    // Keeps the advance sum alive, so the loop over the positions cannot be dropped as dead code.
    benchmark::DoNotOptimize(pen);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_hb_shape_labels)->Unit(benchmark::kMillisecond);

// 5,000 circle markers of 8 to 24 px (filled and outlined) and 5,000 texts
// of three to six letters.
constexpr int glyph_images = 10000;

// The result depends on i alone, so both rasterizing benchmarks draw the same strings. Both call
// it with odd i, which gives lengths of 4 and 6. For i = 1 the letters are 7, 10, 13 and 16 places
// after A: HKNQ.
std::string short_text(int i)
{
  std::string s;
  for (int c = 0; c < 3 + i % 4; ++c)
    s += char('A' + (i * 7 + c * 3) % 26);
  return s;
}

void BM_glyph_rasterizer(benchmark::State& state)
{
  std::vector<std::shared_ptr<Wexo_ostrel::Cim_rasterizer::Marker>> markers;
  for (int size = 8; size <= 24; ++size) {
    // The size is passed scaled by 0.75: 6 for the 8-pixel marker, 18 for the 24-pixel one. Index
    // k of the vector holds the marker of 8 + k pixels, which the timed loop relies on.
    auto symbol = mr::create_symbol_sms(mr::Simple_marker_symbol::Style::circle, size * 0.75,
                                        {200, 40, 40, 255}, mr::Simple_line_symbol::Style::solid, 1,
                                        {0, 0, 0, 255}, 0, 0, 0);
    // Needs the symbol's first layer to be a Marker_layer.
    markers.push_back(
        std::dynamic_pointer_cast<Wexo_ostrel::Cim_rasterizer::Marker_layer>(symbol->get_layer(0))
            ->m_marker);
  }
  const auto font = mr::Layout_font_factory::create("DejaVu Sans", font_size,
                                                    mr::Layout_engine_font::anti_aliased);
  // One layout, created from a sample capital, serves the whole run, since short_text yields
  // nothing but A to Z.
  const auto layout = mr::Text_layout::create_compatible("A");
  Wexo_ostrel::Cim_rasterizer::Text_info info;
  info.outline_color.a = 0;
  info.horizontal_alignment = Wexo_ostrel::Cim_rasterizer::Text_info::left;
  const int only = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < glyph_images; ++i) {
      // Even i are markers and odd i are texts, so 1 + i % 2 is 1 for a marker and 2 for a text,
      // matching the argument; 0 skips nothing.
      if (only && only != 1 + i % 2)
        continue;
      mr::Glyph_rasterizer rasterizer;
      geo::Point_2D anchor, top_left, bottom_right;
      std::shared_ptr<Wexo_ostrel::HAL::Image_ARGB_32> image;
      if (i % 2 == 0) {
        // Walks the 17 sizes in turn: i = 0 gives 8, i = 32 gives 24, i = 34 gives 8 again. The
        // marker index uses the same expression and must change with it.
        const float side = float(8 + (i / 2) % 17);
        image = rasterizer.create_symbol_image(markers[std::size_t((i / 2) % 17)], side, side,
                                               anchor, top_left, bottom_right, 10, 10);
      } else {
        float w = 0, h = 0;
        image = rasterizer.create_text_image(w, h, font, layout, info, short_text(i), 0, anchor,
                                             top_left, bottom_right, 5, 5);
      }
      benchmark::DoNotOptimize(image);
    }
  }
  state.SetItemsProcessed(state.iterations() * glyph_images);
}
// Argument 0 draws both kinds, 1 the markers alone, 2 the texts alone.
BENCHMARK(BM_glyph_rasterizer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_cairo_glyph_images(benchmark::State& state)
{
  cairo_font_options_t* options = cairo_font_options_create();
  const int only = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < glyph_images; ++i) {
      if (only && only != 1 + i % 2)
        continue;
      cairo_surface_t* surface = nullptr;
      cairo_t* cr = nullptr;
      if (i % 2 == 0) {
        const int side = 8 + (i / 2) % 17;
        // Five pixels of room on each side of the circle. A side of 8 gives an 18 by 18 image with
        // the centre at 9 and a radius of 4.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side + 10, side + 10);
        cr = cairo_create(surface);
        cairo_arc(cr, (side + 10) / 2.0, (side + 10) / 2.0, side / 2.0, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 200 / 255.0, 40 / 255.0, 40 / 255.0, 1);
        // Keeps the path for the outline; a plain fill would clear it and leave the stroke nothing
        // to draw.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_line_width(cr, 1.33);
        cairo_stroke(cr);
      } else {
        const std::string text = short_text(i);
        // Eleven pixels a letter plus a margin of five at either end, so four letters get 54 by
        // 29. The baseline lies at y = 20.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(text.size()) * 11 + 10, 29);
        cr = cairo_create(surface);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, font_size);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_move_to(cr, 5, 5 + 15);
        cairo_show_text(cr, text.c_str());
      }
      // Drawing must be flushed before the pixel pointer is read.
      cairo_surface_flush(surface);
      benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
  }
  cairo_font_options_destroy(options);
  // With one kind chosen, half of the indices are skipped, so half as many images count as items.
  state.SetItemsProcessed(state.iterations() * (only ? glyph_images / 2 : glyph_images));
}
BENCHMARK(BM_cairo_glyph_images)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

constexpr int marker_points = 100000;

// The fixed seed gives both quad benchmarks the same points.
std::shared_ptr<geo::Multi_point> scattered_points()
{
  auto points = std::make_shared<geo::Multi_point>();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> coordinate(-1e5, 1e5);
  for (int i = 0; i < marker_points; ++i)
    points->add(coordinate(rng), coordinate(rng));
  return points;
}

void BM_marker_sequences(benchmark::State& state)
{
  auto pipeline = mr::Vector_pipeline::create();
  auto buffer = mr::Graphic_buffer::create(pipeline, mr::Graphic_buffer::buffer_no_index);
  auto factory = buffer->create_sequence_factory(mr::Sequence_factory_mode::all, -1.0, 1.0);
  auto marker = mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 10,
                                                 {0, 90, 200, 255});
  marker->set_angle(30);
  const auto points = scattered_points();
  for (auto _ : state) {
    // Buffer, factory and symbol are set up once above, so the loop measures sequence building
    // alone.
    auto group = factory->create(std::static_pointer_cast<mr::Symbol>(marker), points, {}, 0, 1, {},
                                 mr::Line_connector_mode::as_symbol);
    benchmark::DoNotOptimize(group);
  }
  state.SetItemsProcessed(state.iterations() * marker_points);
}
BENCHMARK(BM_marker_sequences)->Unit(benchmark::kMillisecond);

// The same quads written by hand: six 32-byte vertices a point (map
// position relative to the centre, turned corner offsets, texture
// coordinates, colour and pick id) into a vector grown as it goes.
void BM_bare_quad_loop(benchmark::State& state)
{
  // Six floats and two 32-bit integers pack into 32 bytes without padding.
  struct Vertex {
    float mx, my, vx, vy, u, v;
    std::uint32_t color, id;
  };
  const auto points = scattered_points();
  geo::Envelope_2D e;
  points->query_envelope(e);
  const double cx = (e.xmin + e.xmax) / 2, cy = (e.ymin + e.ymax) / 2;
  const double radians = 30 * M_PI / 180, c = std::cos(radians), s = std::sin(radians);
  const float h = 9;
  for (auto _ : state) {
    std::vector<Vertex> out;
    // Room for the first quad alone, so the cost of regrowing up to 600,000 vertices is measured
    // too.
    out.reserve(6);
    for (int i = 0; i < marker_points; ++i) {
      const geo::Point_2D p = points->get_xy(i);
      // Subtracts in double and narrows afterwards, so float rounding acts on the offset from the
      // centre and not on the map coordinate.
      const float mx = float(p.x - cx), my = float(p.y - cy);
      auto corner = [&](float x, float y, float u, float v) {
        // Turns the corner clockwise with y pointing up. At 30 degrees (-9, 9) becomes about
        // (-3.29, 12.29).
        return Vertex{mx, my, float(c * x + s * y), float(-s * x + c * y), u, v, 0xFFFFFFFFu, 1u};
      };
      const Vertex a = corner(-h, h, 0, 1), b = corner(-h, -h, 0, 0), d = corner(h, -h, 1, 0),
                   t = corner(h, h, 1, 1);
      // Two triangles, a-b-t and t-b-d, share the diagonal from b to t and wind the same way.
      out.push_back(a);
      out.push_back(b);
      out.push_back(t);
      out.push_back(t);
      out.push_back(b);
      out.push_back(d);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * marker_points);
}
BENCHMARK(BM_bare_quad_loop)->Unit(benchmark::kMillisecond);

} // namespace
