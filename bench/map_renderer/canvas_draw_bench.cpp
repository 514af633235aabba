// The canvas draw helper stroking and filling symbolised geometry into a
// 1024 x 1024 bitmap beside Cairo drawing the same paths directly, with the
// same widths and antialiasing: 10,000 polylines of 200 vertices (1.5 px)
// and 10,000 polygons, spread over the bitmap or, in the dense case, each
// polyline within 20 pixels. The helper drops vertices that fall into the
// pixel of the one before, so the Cairo side drops the same ones as it
// builds its paths, and the two bitmaps are compared before timing; the
// pair takes turns in one loop. A tap picked against the same polylines
// (line symbols of 1.5 points) beside drawing those lines whole. The
// polygons hatched with horizontal lines: painted by one repeated tile,
// drawn tile by tile as vectors (direct layers), and by Cairo filling each
// with a repeating pattern of the same tile or stroking the same tiles;
// tile by tile also over 400 large stars, whose tiles mostly lie inside.
#include "picture_compare.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/pick_helper.h"
#include "map_renderer/symbol.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace cim = Wexo_ostrel::Cim_rasterizer;

constexpr int side = 1024;
constexpr int count = 10000;

struct Scene {
  std::vector<std::vector<geo::Point_2D>> lines;
  std::vector<std::vector<geo::Point_2D>> polygons;
  std::vector<std::shared_ptr<geo::Polyline>> line_geometries;
  std::vector<std::shared_ptr<geo::Polygon>> polygon_geometries;
};

// A twelve-point star round (px, py), its first point at angle `turn`,
// alternating between radius `inner` and `inner + step`, added as a ring
// and as a polygon.
void add_star(Scene& scene, double px, double py, double turn, double inner, double step)
{
  std::vector<geo::Point_2D> ring;
  for (int v = 0; v < 12; ++v) {
    const double a = turn + v * 2 * M_PI / 12, r = inner + step * (v % 2);
    ring.emplace_back(px + r * std::cos(a), py + r * std::sin(a));
  }
  auto p = std::make_shared<geo::Polygon>();
  p->add_path(ring.data(), int(ring.size()), true);
  scene.polygon_geometries.push_back(p);
  scene.polygons.push_back(std::move(ring));
}

// Pixel coordinates, y down, equal to geometry units through the helper's
// transformation below.
Scene make_scene(double spread)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(20, side - 20), step(-1, 1);
  Scene s;
  for (int i = 0; i < count; ++i) {
    std::vector<geo::Point_2D> line;
    double x = pos(rng), y = pos(rng);
    const double cx = x, cy = y;
    for (int v = 0; v < 200; ++v) {
      line.emplace_back(x, y);
      x += step(rng) * spread;
      y += step(rng) * spread;
      if (spread < 1) { // stay within 20 px of the start
        x = std::min(std::max(x, cx - 10), cx + 10);
        y = std::min(std::max(y, cy - 10), cy + 10);
      }
    }
    auto g = std::make_shared<geo::Polyline>();
    g->add_path(line.data(), int(line.size()), true);
    s.line_geometries.push_back(g);
    s.lines.push_back(std::move(line));

    const double px = pos(rng), py = pos(rng);
    add_star(s, px, py, 0.0, 4, 6);
  }
  return s;
}

// 400 stars of radius 30 to 70 for the hatch, overlapping: most of their
// tiles lie wholly inside them, as in fills of parcels or countries.
const Scene& large_polygons()
{
  static const Scene s = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(70, side - 70), turn(0, M_PI);
    Scene large;
    for (int i = 0; i < 400; ++i) {
      const double px = pos(rng), py = pos(rng), t = turn(rng);
      add_star(large, px, py, t, 30, 40);
    }
    return large;
  }();
  return s;
}

const Scene& scene(bool dense)
{
  static const Scene spread = make_scene(6);
  static const Scene close = make_scene(0.6);
  return dense ? close : spread;
}

SkBitmap target()
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, side, side);
  b.allocPixels();
  return b;
}

// Each ring filled as a path of its own with the current source.
void cairo_fill_rings(cairo_t* cr, const std::vector<std::vector<geo::Point_2D>>& rings)
{
  for (const auto& ring : rings) {
    cairo_move_to(cr, ring[0].x, ring[0].y);
    for (std::size_t i = 1; i < ring.size(); ++i)
      cairo_line_to(cr, ring[i].x, ring[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

// A path as the canvas helper hands it to the kit: a vertex in the pixel
// of the last one kept is dropped, and a part inside one pixel becomes a
// zero-length line.
void cairo_helper_path(cairo_t* cr, const std::vector<geo::Point_2D>& points, bool closed)
{
  float x = float(points[0].x), y = float(points[0].y);
  cairo_move_to(cr, x, y);
  float cell_x = std::floor(x), cell_y = std::floor(y);
  bool kept_line = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    x = float(points[i].x), y = float(points[i].y);
    const float cx = std::floor(x), cy = std::floor(y);
    if (cx == cell_x && cy == cell_y)
      continue;
    cairo_line_to(cr, x, y);
    kept_line = true;
    cell_x = cx, cell_y = cy;
  }
  if (!kept_line)
    cairo_line_to(cr, x, y);
  if (closed)
    cairo_close_path(cr);
}

struct Helper_side {
  SkBitmap bitmap = target();
  std::shared_ptr<SkCanvas> canvas = std::make_shared<SkCanvas>(bitmap);
  mr::Canvas_draw_helper helper{true};

  Helper_side()
  {
    helper.set_device_scale(1, 1); // geometry units are pixels, y down
    helper.set_canvas(canvas);
  }
  void draw(const Scene& s)
  {
    const cim::Color_RGBA fill{40, 120, 200, 255}, stroke{200, 40, 40, 255};
    canvas->clear(0);
    for (const auto& p : s.polygon_geometries)
      helper.draw_solid_fill(*p, fill);
    for (const auto& l : s.line_geometries)
      helper.draw_stroke(*l, 1.5, cim::Cap_type::Round, cim::Join_type::Round, stroke);
  }
};

// Red and blue swapped: Cairo's words are the kit's bytes read backwards.
struct Cairo_side {
  SkBitmap bitmap = target();
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.getPixels()),
                                          CAIRO_FORMAT_ARGB32, side, side, int(bitmap.rowBytes()));
  cairo_t* cr = cairo_create(surface);

  Cairo_side() { cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT); }
  ~Cairo_side()
  {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void draw(const Scene& s)
  {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, 200 / 255.0, 120 / 255.0, 40 / 255.0, 1);
    for (const auto& ring : s.polygons) {
      cairo_helper_path(cr, ring, true);
      cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, 40 / 255.0, 40 / 255.0, 200 / 255.0, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& line : s.lines) {
      cairo_helper_path(cr, line, false);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
};

// The helper and Cairo taking turns, their pictures compared first;
// `speedup` is Cairo's time over the helper's. (Cairo given every vertex
// of the dense lines misses the picture check: 0.7% more coverage, 364
// pixels far apart.)
void BM_canvas_draw(benchmark::State& state)
{
  const Scene& s = scene(state.range(0) != 0);
  Helper_side ours;
  Cairo_side cairo;
  bench_picture::time_if_same_picture(
      state, ours.bitmap, cairo.bitmap,
      [&] {
        ours.draw(s);
        benchmark::DoNotOptimize(ours.bitmap.getPixels());
      },
      [&] {
        cairo.draw(s);
        benchmark::DoNotOptimize(cairo.bitmap.getPixels());
      },
      2 * count);
}
BENCHMARK(BM_canvas_draw)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dense")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 1024 x 1024 view at one map unit a pixel over the scene, and a line
// symbol 1.5 pixels wide.
std::shared_ptr<mr::Display_properties> scene_view()
{
  return mr::Display_properties::create(1.0, geo::Point_2D(side / 2.0, side / 2.0), 96.0, 0, side,
                                        side, 96);
}

std::shared_ptr<mr::Symbol> line_symbol()
{
  auto symbol = mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_line);
  if (auto line = std::dynamic_pointer_cast<mr::Line_symbol>(symbol))
    line->set_width_points(1.5f);
  return symbol;
}

void BM_pick_tap_10000_lines(benchmark::State& state)
{
  const Scene& s = scene(false);
  const auto view = scene_view();
  const auto symbol = line_symbol();
  SkPath tap;
  tap.addRect(SkRect::MakeLTRB(505, 505, 519, 519));
  int hits = 0;
  for (auto _ : state) {
    mr::Pick_helper pick(tap, {}, view, 1, true, mr::Pick_helper::Dynamic_graphics_mode::none);
    for (const auto& l : s.line_geometries)
      hits += pick.test(l, symbol, 0);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_pick_tap_10000_lines)->Unit(benchmark::kMillisecond);

// Every geometry drawn with the symbol's drawn forms through one canvas
// helper, the canvas cleared before each frame.
struct Symbol_frame {
  SkBitmap bitmap = target();
  std::shared_ptr<SkCanvas> canvas = std::make_shared<SkCanvas>(bitmap);
  mr::Canvas_draw_helper helper{true};

  explicit Symbol_frame(bool direct_layers)
  {
    helper.set_device_scale(1, 1);
    helper.set_canvas(canvas);
    helper.set_direct_layers(direct_layers);
  }
  template <typename Geometries>
  void draw(const mr::Symbol_2D::Cim_list& cims, const Geometries& geometries)
  {
    canvas->clear(0);
    for (const auto& g : geometries)
      for (const auto& [cim, overrides] : cims)
        helper.draw(cim, g, overrides);
    benchmark::DoNotOptimize(bitmap.getPixels());
  }
};

template <typename Geometries>
void draw_every_frame(benchmark::State& state, const mr::Symbol_2D::Cim_list& cims,
                      const Geometries& geometries, bool direct_layers)
{
  Symbol_frame frame(direct_layers);
  for (auto _ : state)
    frame.draw(cims, geometries);
  state.SetItemsProcessed(state.iterations() * count);
}

// The same lines drawn whole with the same symbol: what the tap saves.
void BM_draw_10000_lines(benchmark::State& state)
{
  const Scene& s = scene(false);
  const auto symbol = line_symbol();
  mr::Symbol_2D::Cim_list cims;
  static_cast<const mr::Symbol_2D&>(*symbol).push_symbols(cims, 0, mr::Symbol_2D::use_draw);
  draw_every_frame(state, cims, s.line_geometries, false);
}
BENCHMARK(BM_draw_10000_lines)->Unit(benchmark::kMillisecond);

// The drawn forms of a fill hatched with horizontal lines: a 7.5-point tile
// of one line.
mr::Symbol_2D::Cim_list hatch_cims()
{
  auto fill = mr::Simple_fill_symbol::create();
  fill->set_color({40, 120, 200, 255});
  fill->set_style(mr::Simple_fill_symbol::Style::horizontal);
  mr::Symbol_2D::Cim_list cims;
  fill->push_symbols(cims, 0, mr::Symbol_2D::use_draw);
  return cims;
}

void BM_hatched_10000_polygons(benchmark::State& state)
{
  const Scene& s = scene(false);
  const mr::Symbol_2D::Cim_list cims = hatch_cims();
  draw_every_frame(state, cims, s.polygon_geometries, state.range(0) != 0);
}
BENCHMARK(BM_hatched_10000_polygons)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("direct")
    ->Unit(benchmark::kMillisecond);

// Cairo's side of the hatch: each polygon filled with a repeating pattern
// of the tile (8 pixels standing for 7.5, a 1-point line across its
// middle, on the helper's lattice), or, as the direct layers draw it, clipped without antialiasing
// and one 7.5-pixel line of round caps stroked per tile of the lattice
// over its bounds. Red and blue swapped as in Cairo_side.
struct Cairo_hatch_side {
  SkBitmap bitmap = target();
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.getPixels()),
                                          CAIRO_FORMAT_ARGB32, side, side, int(bitmap.rowBytes()));
  cairo_t* cr = cairo_create(surface);
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_pattern_t* pattern = nullptr;

  Cairo_hatch_side()
  {
    cairo_t* tc = cairo_create(tile);
    cairo_set_source_rgba(tc, 200 / 255.0, 120 / 255.0, 40 / 255.0, 1);
    cairo_set_line_width(tc, 8 / 7.5);
    cairo_move_to(tc, 0, 4);
    cairo_line_to(tc, 8, 4);
    cairo_stroke(tc);
    cairo_destroy(tc);
    pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;
    // The helper's lattice is fixed to the geometry's origin with a tile's
    // centre line on it: the pattern is shifted by half a tile to match.
    cairo_matrix_init_scale(&m, 8 / 7.5, 8 / 7.5);
    cairo_matrix_translate(&m, 3.75, 3.75);
    cairo_pattern_set_matrix(pattern, &m);
  }
  ~Cairo_hatch_side()
  {
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void clear()
  {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  void draw_pattern(const Scene& s)
  {
    clear();
    cairo_set_source(cr, pattern);
    cairo_fill_rings(cr, s.polygons);
    cairo_surface_flush(surface);
  }
  void draw_tiles(const Scene& s)
  {
    clear();
    cairo_set_source_rgba(cr, 200 / 255.0, 120 / 255.0, 40 / 255.0, 1);
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    constexpr double t = 7.5, half = t / 2;
    for (const auto& ring : s.polygons) {
      double x0 = ring[0].x, y0 = ring[0].y, x1 = x0, y1 = y0;
      for (const auto& p : ring) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      cairo_save(cr);
      cairo_helper_path(cr, ring, true);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_clip(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      const int nx = int(std::floor((x1 - x0) / t)), ny = int(std::floor((y1 - y0) / t));
      for (int i = 0; i <= ny; ++i)
        for (int j = 0; j <= nx; ++j) {
          const double cx = x0 + half + j * t, cy = y0 + half + i * t;
          cairo_move_to(cr, float(cx - half), float(cy));
          cairo_line_to(cr, float(cx + half), float(cy));
          cairo_stroke(cr);
        }
      cairo_restore(cr);
    }
    cairo_surface_flush(surface);
  }
};

void BM_cairo_hatched_10000_polygons(benchmark::State& state)
{
  const Scene& s = scene(false);
  Cairo_hatch_side cairo;
  for (auto _ : state) {
    cairo.draw_pattern(s);
    benchmark::DoNotOptimize(cairo.bitmap.getPixels());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_cairo_hatched_10000_polygons)->Unit(benchmark::kMillisecond);

// The hatched polygons drawn by the helper and by Cairo in turns: the
// one-tile form beside Cairo's repeating pattern (direct:0), the tiles one
// by one beside Cairo stroking the same tiles under the same clips
// (direct:1); the two pictures are compared before timing. The tiles
// reach Cairo as the same paths under the same clips on both sides, so
// their pictures must be equal byte for byte: a faster way of handing
// them over must leave Cairo's own pixels.
void time_hatch_pair(benchmark::State& state, const Scene& s, bool direct)
{
  const mr::Symbol_2D::Cim_list cims = hatch_cims();
  Symbol_frame frame(direct);
  const auto ours = [&] { frame.draw(cims, s.polygon_geometries); };
  Cairo_hatch_side cairo;
  const auto peer = [&] {
    if (direct)
      cairo.draw_tiles(s);
    else
      cairo.draw_pattern(s);
    benchmark::DoNotOptimize(cairo.bitmap.getPixels());
  };
  const auto items = 2 * std::int64_t(s.polygons.size());
  if (direct)
    bench_picture::time_if_same_bytes(state, frame.bitmap, cairo.bitmap, ours, peer, items);
  else
    bench_picture::time_if_same_picture(state, frame.bitmap, cairo.bitmap, ours, peer, items);
}

void BM_hatched_paired(benchmark::State& state)
{
  time_hatch_pair(state, scene(false), state.range(0) != 0);
}
BENCHMARK(BM_hatched_paired)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("direct")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same pair over the large stars, tile by tile.
void BM_hatched_large_paired(benchmark::State& state)
{
  time_hatch_pair(state, large_polygons(), true);
}
BENCHMARK(BM_hatched_large_paired)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
