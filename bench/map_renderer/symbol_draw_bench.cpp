// Layered symbols through the drawing helper: 10,000 polylines of 50
// vertices drawn with a two-layer dashed stroke symbol (3 and 1 points,
// dashes 6 on 3) by the canvas back end into a 1024 x 1024 bitmap, beside
// Cairo stroking the same lines with cairo_set_dash at the same widths and
// Cairo stroking the same dashes cut beforehand (the floor under any
// drawing through Cairo), the helper and set_dash also in turns in one
// loop with their pictures compared first; and
// the graphic envelopes of 100,000 marker symbols measured by drawing them
// into the envelope-only back end.
#include "picture_compare.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "map_renderer/canvas_draw_helper.h"

#include "cim_rasterizer/env_draw_helper.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace cim = Wexo_ostrel::Cim_rasterizer;

constexpr int side = 1024;
constexpr int count = 10000;
const double widths[2] = {3, 1};

struct Lines {
  std::vector<std::vector<geo::Point_2D>> points;
  std::vector<std::shared_ptr<geo::Geometry>> geometries;
};

// Pixel coordinates, y down.
const Lines& lines()
{
  static const Lines l = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(20, side - 20), step(-6, 6);
    Lines out;
    for (int i = 0; i < count; ++i) {
      std::vector<geo::Point_2D> line;
      double x = pos(rng), y = pos(rng);
      for (int v = 0; v < 50; ++v) {
        line.emplace_back(x, y);
        x += step(rng);
        y += step(rng);
      }
      auto g = std::make_shared<geo::Polyline>();
      g->add_path(line.data(), int(line.size()), true);
      out.geometries.push_back(g);
      out.points.push_back(std::move(line));
    }
    return out;
  }();
  return l;
}

std::shared_ptr<cim::Symbol> dashed_symbol()
{
  auto symbol = std::make_shared<cim::Symbol>();
  for (double w : widths) {
    auto layer = std::make_shared<cim::Stroke_layer>();
    layer->m_stroke = std::make_shared<cim::Stroke>(w, cim::Color_RGBA{40, 40, 200, 255},
                                                    cim::Cap_type::Butt, cim::Join_type::Round);
    auto dashes = std::make_shared<cim::Geometric_effect>();
    dashes->set_type(cim::effect_dashes);
    dashes->set_as_double_array(0, {6, 3});
    layer->add_effect(dashes);
    symbol->add_layer(layer);
  }
  return symbol;
}

SkBitmap target()
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, side, side);
  b.allocPixels();
  return b;
}

// The lines drawn with the dashed symbol through the canvas helper into a
// bitmap of its own, cleared before each frame.
struct Helper_dashes {
  SkBitmap bitmap = target();
  std::shared_ptr<SkCanvas> canvas = std::make_shared<SkCanvas>(bitmap);
  mr::Canvas_draw_helper helper{true};
  std::shared_ptr<cim::Symbol> symbol = dashed_symbol();

  Helper_dashes()
  {
    helper.set_device_scale(1, 1); // one point a pixel, y down
    helper.set_canvas(canvas);
  }
  void draw(const Lines& l)
  {
    canvas->clear(0);
    cim::Symbol_draw_helper& base = helper;
    for (const auto& g : l.geometries)
      base.draw(symbol, g);
    benchmark::DoNotOptimize(bitmap.getPixels());
  }
};

void BM_helper_dashed_symbol(benchmark::State& state)
{
  const Lines& l = lines();
  Helper_dashes ours;
  for (auto _ : state)
    ours.draw(l);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_helper_dashed_symbol)->Unit(benchmark::kMillisecond);

// Each line's pieces stroked by Cairo as one path at each width, with the
// dash pattern given or none, into a bitmap of its own; red and blue
// swapped, since Cairo's words are the kit's bytes read backwards.
struct Cairo_strokes {
  SkBitmap bitmap = target();
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.getPixels()),
                                          CAIRO_FORMAT_ARGB32, side, side, int(bitmap.rowBytes()));
  cairo_t* cr = cairo_create(surface);

  ~Cairo_strokes()
  {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void draw(const std::vector<std::vector<std::vector<geo::Point_2D>>>& lines_pieces,
            const double* dashes)
  {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, 200 / 255.0, 40 / 255.0, 40 / 255.0, 1);
    cairo_set_dash(cr, dashes, dashes ? 2 : 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& pieces : lines_pieces)
      for (double w : widths) {
        cairo_set_line_width(cr, w);
        for (const auto& piece : pieces) {
          cairo_move_to(cr, piece[0].x, piece[0].y);
          for (std::size_t i = 1; i < piece.size(); ++i)
            cairo_line_to(cr, piece[i].x, piece[i].y);
        }
        cairo_stroke(cr);
      }
    cairo_surface_flush(surface);
  }
};

void stroke_with_cairo(benchmark::State& state,
                       const std::vector<std::vector<std::vector<geo::Point_2D>>>& lines_pieces,
                       const double* dashes)
{
  Cairo_strokes cairo;
  for (auto _ : state) {
    cairo.draw(lines_pieces, dashes);
    benchmark::DoNotOptimize(cairo.bitmap.getPixels());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

std::vector<std::vector<std::vector<geo::Point_2D>>> whole_lines()
{
  std::vector<std::vector<std::vector<geo::Point_2D>>> whole;
  for (const auto& line : lines().points)
    whole.push_back({line});
  return whole;
}

void BM_cairo_dashed(benchmark::State& state)
{
  const double dashes[2] = {6, 3};
  stroke_with_cairo(state, whole_lines(), dashes);
}
BENCHMARK(BM_cairo_dashed)->Unit(benchmark::kMillisecond);

// The helper's dashed symbol and Cairo's set_dash taking turns in one
// loop, their pictures compared first.
void BM_dashed_paired(benchmark::State& state)
{
  const Lines& l = lines();
  Helper_dashes helper;
  const auto ours = [&] { helper.draw(l); };
  const auto whole = whole_lines();
  const double dashes[2] = {6, 3};
  Cairo_strokes cairo;
  const auto peer = [&] {
    cairo.draw(whole, dashes);
    benchmark::DoNotOptimize(cairo.bitmap.getPixels());
  };
  // The helper drops a vertex that falls into the pixel of the one kept
  // before, a dash's last one too, so a dash may stop up to a pixel short
  // of set_dash's: coverage to 0.5%, far pixels under one in 500.
  bench_picture::time_if_same_picture(state, helper.bitmap, cairo.bitmap, ours, peer, 2 * count,
                                      0.005, 500);
}
BENCHMARK(BM_dashed_paired)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor under the helper's dashed lines: the same lines cut into their
// 6-on-3 dashes beforehand (not timed) and each line's dashes stroked by
// Cairo as one path, which is what any drawing through Cairo must still do
// once the dashes are made.
void BM_cairo_dashes_cut_beforehand(benchmark::State& state)
{
  const Lines& l = lines();
  std::vector<std::vector<std::vector<geo::Point_2D>>> dashed(l.points.size());
  for (std::size_t k = 0; k < l.points.size(); ++k) {
    const auto& line = l.points[k];
    const double pattern[2] = {6, 3};
    int phase = 0;
    double left = pattern[0];
    std::vector<geo::Point_2D> dash{line[0]};
    for (std::size_t i = 1; i < line.size(); ++i) {
      geo::Point_2D from = line[i - 1];
      const geo::Point_2D to = line[i];
      double length = std::hypot(to.x - from.x, to.y - from.y);
      while (length >= left) {
        const double t = left / length;
        const geo::Point_2D at(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        if (phase == 0) {
          dash.push_back(at);
          dashed[k].push_back(std::move(dash));
          dash.clear();
        } else {
          dash = {at};
        }
        length -= left;
        from = at;
        phase ^= 1;
        left = pattern[phase];
      }
      left -= length;
      if (phase == 0)
        dash.push_back(to);
    }
    if (phase == 0 && dash.size() > 1)
      dashed[k].push_back(std::move(dash));
  }
  stroke_with_cairo(state, dashed, nullptr);
}
BENCHMARK(BM_cairo_dashes_cut_beforehand)->Unit(benchmark::kMillisecond);

void BM_graphic_envelope_of_marker_symbols(benchmark::State& state)
{
  std::vector<std::shared_ptr<cim::Symbol>> symbols;
  for (int i = 0; i < 16; ++i) {
    auto marker = std::make_shared<cim::Simple_marker>();
    marker->m_size = 4 + i;
    marker->m_fill_color = {200, 40, 40, 255};
    auto layer = std::make_shared<cim::Marker_layer>();
    layer->m_marker = marker;
    auto symbol = std::make_shared<cim::Symbol>();
    symbol->add_layer(layer);
    symbols.push_back(symbol);
  }
  const auto at = std::make_shared<geo::Point>(100.0, 50.0);
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i)
      benchmark::DoNotOptimize(symbols[i & 15]->get_graphic_envelope(at));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_graphic_envelope_of_marker_symbols)->Unit(benchmark::kMillisecond);

} // namespace
