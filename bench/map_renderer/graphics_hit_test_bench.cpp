// The canvas graphics layer's hot paths beside what a user would reach for
// instead. A geometric hit test of a 20-pixel circle over 100,000 point and
// polyline graphics, beside a GEOS STR tree queried with the circle's
// envelope grown by the symbols' reach and GEOSDistance within that reach;
// 10,000 symbolised graphics drawn by the layer into a 1024 x 768 canvas,
// beside Cairo drawing the same discs and lines directly; and 10,000
// observations on 100 tracks added in one batch under a temporal renderer,
// beside the same batch without one.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <random>
#include <vector>

#include "../map_test_support.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "map_renderer/canvas_renderer.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/symbol.h"
#include "platform/sk_bitmap.h"

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

// Shapes generates points and lines in window pixels, and Scene supplies a running map view that
// turns those pixels into map coordinates. The layer benchmarks fill the scene's layer with the
// shapes; the GEOS one borrows the view for its map units and indexes the same shapes, and the
// Cairo one draws them in pixels directly. Equal counts give equal shapes, so paired benchmarks
// work on the same geometry. The observation benchmark uses the scene but makes its own grid of
// points.
constexpr int width = 1024, height = 768;

struct Scene {
  // The size is set and the map pulsed before the display properties are taken, and the layer is
  // initialized before it joins the map. to_map relies on display, so it can be called once this
  // has run.
  Scene()
  {
    map.map->set_size(width, height);
    map.map->on_pulse_();
    display = map.map->display_properties();
    layer->initialize(map_renderer_test::web_mercator(), nullptr, nullptr);
    map.map->add_layer(layer);
    map.map->on_pulse_();
  }
  // Shapes counts y downwards from the top, as Cairo does, and the display counts it upwards,
  // hence the flip: (100, 68) is looked up as (100, 700).
  geo::Point_2D to_map(double sx, double sy) const
  {
    return display->display_to_map(geo::Point_2D(sx, height - sy));
  }
  map_renderer_test::Running_map map;
  std::shared_ptr<mr::Display_properties> display;
  std::shared_ptr<mr::Graphics_canvas_layer> layer = mr::Graphics_canvas_layer::create(nullptr);
};

// Without an outline the disc reaches exactly half its size, 4 points, beyond its centre. The GEOS
// reach and the Cairo radius repeat that number and must follow a change here.
std::shared_ptr<mr::Simple_marker_symbol> disc()
{
  auto m =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 8,
                                       Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 128, 0, 255});
  m->set_outline(nullptr);
  return m;
}

// A width of 2 points, so the GEOS test allows 1 point on either side of the line, and Cairo
// strokes with the same 2.
std::shared_ptr<mr::Simple_line_symbol> stroke()
{
  return mr::Simple_line_symbol::create({0, 0, 200, 255}, 2, mr::Simple_line_symbol::Style::solid);
}

// Points and three-vertex lines, in screen pixels, spread over the window.
struct Shapes {
  // Even indices give points and odd ones lines, so a count of 100,000 makes 50,000 of each. The
  // fixed seed repeats the same shapes for the same count.
  explicit Shapes(int count)
  {
    std::mt19937 rng(90);
    std::uniform_real_distribution<double> x(0, width), y(0, height), step(-15, 15);
    for (int i = 0; i < count; ++i) {
      if (i % 2 == 0) {
        points.emplace_back(x(rng), y(rng));
      } else {
        std::vector<geo::Point_2D> line{{x(rng), y(rng)}};
        // Each vertex lies within 15 pixels of the one before in x and y, so lines stay short but
        // may run slightly past the window's edge.
        for (int v = 0; v < 2; ++v)
          line.emplace_back(line.back().x + step(rng), line.back().y + step(rng));
        lines.push_back(line);
      }
    }
  }
  std::vector<geo::Point_2D> points;
  std::vector<std::vector<geo::Point_2D>> lines;
};

// Adds the points first and then the lines, in one batch. Graphics of a kind share one symbol
// object.
void fill_layer(Scene& scene, const Shapes& shapes)
{
  std::vector<std::shared_ptr<mr::Graphic>> graphics;
  const auto marker = disc();
  const auto line_symbol = stroke();
  for (const auto& p : shapes.points) {
    const auto m = scene.to_map(p.x, p.y);
    graphics.push_back(mr::Graphic_2D::create(marker, std::make_shared<geo::Point>(m.x, m.y)));
  }
  for (const auto& line : shapes.lines) {
    auto g = std::make_shared<geo::Polyline>();
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto m = scene.to_map(line[i].x, line[i].y);
      if (i == 0)
        g->start_path(m.x, m.y);
      else
        g->line_to(m.x, m.y);
    }
    graphics.push_back(mr::Graphic_2D::create(line_symbol, g));
  }
  int first = 0, last = 0;
  scene.layer->add_graphics(graphics, first, last);
}

// The 20-pixel margin keeps the test circle inside the window. The seed is fixed, so both hit
// tests tap the same 64 places in the same order.
std::vector<geo::Point_2D> tap_centres()
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(20, width - 20), y(20, height - 20);
  std::vector<geo::Point_2D> out;
  for (int i = 0; i < 64; ++i)
    out.emplace_back(x(rng), y(rng));
  return out;
}

void BM_canvas_layer_hit_test_100000(benchmark::State& state)
{
  Scene scene;
  fill_layer(scene, Shapes(100000));
  const auto centres = tap_centres();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    // Cycles through the centres, so successive iterations search different parts of the window.
    // The centre stays in screen pixels here, while the GEOS version converts it to map units.
    const auto circle = mr::Hit_testable::construct_circle(centres[i++ % centres.size()], 20);
    found += scene.layer->hit_test(circle, 0).size();
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_canvas_layer_hit_test_100000)->Unit(benchmark::kMicrosecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
void BM_geos_strtree_hit_test_100000(benchmark::State& state)
{
  Scene scene; // the same view, for the same map units
  const Shapes shapes(100000);
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  std::vector<GEOSGeometry*> geometries;
  // Symbol sizes are in points and the tree is in map units. Map units per pixel times pixels per
  // inch, divided by the points factor, bridges the two; at 96 pixels per inch and a factor of 72,
  // 4 points are 5.33 pixels.
  const double map_units_per_point = scene.display->units_per_pixel() *
                                     double(mr::pixels_per_inch()) / mr::points_conversion_factor();
  std::vector<double> reach;
  // Keeps geometries and reach parallel. The tree item is the index cast to a pointer, not the
  // geometry, so the first item is a null pointer and still valid.
  auto add = [&](GEOSGeometry* g, double r) {
    geometries.push_back(g);
    reach.push_back(r);
    GEOSSTRtree_insert_r(h, tree, g, reinterpret_cast<void*>(geometries.size() - 1));
  };
  for (const auto& p : shapes.points) {
    const auto m = scene.to_map(p.x, p.y);
    add(GEOSGeom_createPointFromXY_r(h, m.x, m.y), 4 * map_units_per_point);
  }
  for (const auto& line : shapes.lines) {
    // The line string takes ownership of the sequence, so it is not destroyed separately.
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(line.size()), 2);
    for (unsigned v = 0; v < line.size(); ++v) {
      const auto m = scene.to_map(line[v].x, line[v].y);
      GEOSCoordSeq_setXY_r(h, seq, v, m.x, m.y);
    }
    add(GEOSGeom_createLineString_r(h, seq), 1 * map_units_per_point);
  }
  const auto centres = tap_centres();
  // Ten pixels in map units, half the 20 given to construct_circle.
  const double radius = 10 * scene.display->units_per_pixel();
  std::size_t i = 0, found = 0;
  // The GEOS callback is a plain function pointer, so its lambda captures nothing and gets what it
  // needs through this struct.
  struct Query {
    GEOSContextHandle_t h;
    GEOSGeometry* circle;
    const std::vector<GEOSGeometry*>* geometries;
    const std::vector<double>* reach;
    std::vector<std::size_t> hits;
  };
  for (auto _ : state) {
    const auto c = centres[i++ % centres.size()];
    const auto m = scene.to_map(c.x, c.y);
    GEOSGeometry* centre = GEOSGeom_createPointFromXY_r(h, m.x, m.y);
    // Eight segments a quarter make the circle a polygon of 32 sides.
    GEOSGeometry* circle = GEOSBuffer_r(h, centre, radius, 8);
    // Grows by the larger of the two reaches, so no disc is missed. Lines picked up too generously
    // are rejected by their own reach in the callback.
    const double grow = 4 * map_units_per_point;
    GEOSGeometry* search = GEOSGeom_createRectangle_r(h, m.x - radius - grow, m.y - radius - grow,
                                                      m.x + radius + grow, m.y + radius + grow);
    Query q{h, circle, &geometries, &reach, {}};
    // GEOS builds the tree at its first query, so the first iteration carries that cost and no
    // item may be inserted afterwards.
    GEOSSTRtree_query_r(
        h, tree, search,
        [](void* item, void* data) {
          auto* q = static_cast<Query*>(data);
          const auto index = reinterpret_cast<std::size_t>(item);
          double d = 0;
          // A failed distance call returns 0 and counts as no hit. Shapes that touch or overlap
          // the circle have distance 0 and pass.
          if (GEOSDistance_r(q->h, q->circle, (*q->geometries)[index], &d) &&
              d <= (*q->reach)[index])
            q->hits.push_back(index);
        },
        &q);
    found += q.hits.size();
    GEOSGeom_destroy_r(h, search);
    GEOSGeom_destroy_r(h, circle);
    GEOSGeom_destroy_r(h, centre);
  }
  benchmark::DoNotOptimize(found);
  // The tree goes before the geometries it was built over, and the context last, because the other
  // calls need it.
  GEOSSTRtree_destroy_r(h, tree);
  for (GEOSGeometry* g : geometries)
    GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_strtree_hit_test_100000)->Unit(benchmark::kMicrosecond);
#endif

void BM_canvas_layer_draw_10000(benchmark::State& state)
{
  Scene scene;
  fill_layer(scene, Shapes(10000));
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  bitmap->allocPixels();
  mr::Canvas_renderer renderer;
  for (auto _ : state) {
    // Clears the previous frame within the timing, as the Cairo loop does with its own clear.
    bitmap->eraseColor(0);
    benchmark::DoNotOptimize(renderer.draw_image(bitmap, scene.layer, scene.display));
  }
}
BENCHMARK(BM_canvas_layer_draw_10000)->Unit(benchmark::kMillisecond);

void BM_cairo_draw_10000(benchmark::State& state)
{
  const Shapes shapes(10000);
  // Cairo draws straight into this memory, so it must outlive the surface. A row is 1024 * 4 =
  // 4096 bytes without padding.
  std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                 width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  const double radius = 4 * double(mr::pixels_per_inch()) / mr::points_conversion_factor();
  const double line_width = 2 * double(mr::pixels_per_inch()) / mr::points_conversion_factor();
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    // Restores normal blending; under the clear operator the shapes would erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, 0, 128 / 255.0, 0, 1);
    for (const auto& p : shapes.points) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, p.x, p.y, radius, 0, 2 * M_PI);
      // Fills disc by disc, so overlapping ones are painted over each other like separate
      // graphics.
      cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, 0, 0, 200 / 255.0, 1);
    cairo_set_line_width(cr, line_width);
    for (const auto& line : shapes.lines) {
      cairo_move_to(cr, line[0].x, line[0].y);
      for (std::size_t i = 1; i < line.size(); ++i)
        cairo_line_to(cr, line[i].x, line[i].y);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_cairo_draw_10000)->Unit(benchmark::kMillisecond);

// Arg 1: under a temporal renderer; 0: without one.
void BM_add_10000_observations_on_100_tracks(benchmark::State& state)
{
  // Both branches end in a simple renderer with the same disc, so the two arguments differ in the
  // temporal renderer around it.
  const bool temporal = state.range(0) != 0;
  Scene scene;
  scene.layer->set_start_time_field("t");
  scene.layer->set_time_aware(true);
  if (temporal) {
    auto renderer = mr::Temporal_renderer::create();
    renderer->set_track_id_field("track");
    auto observation = mr::Simple_renderer::create();
    observation->set_symbol(disc());
    renderer->set_observation_renderer(observation);
    scene.layer->set_renderer(renderer);
  } else {
    auto plain = mr::Simple_renderer::create();
    plain->set_symbol(disc());
    scene.layer->set_renderer(plain);
  }
  for (auto _ : state) {
    // Emptying the layer and building the new batch are left out of the time, so each measured add
    // starts from a layer without graphics.
    state.PauseTiming();
    scene.layer->remove_all_graphics();
    std::vector<std::shared_ptr<mr::Graphic>> batch;
    batch.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      // The symbol is null, leaving the look to the renderer. Graphic 1234 sits at (340, 120) with
      // time 1234 on track 34, and each of the 100 tracks gets 100 observations in rising time
      // order.
      auto g = mr::Graphic_2D::create(nullptr,
                                      std::make_shared<geo::Point>(i % 100 * 10.0, i / 100 * 10.0));
      g->set_attribute("t", mr::Variant(static_cast<long long>(i)));
      g->set_attribute("track", mr::Variant(std::to_string(i % 100)));
      batch.push_back(g);
    }
    state.ResumeTiming();
    int first = 0, last = 0;
    scene.layer->add_graphics(batch, first, last);
  }
}
BENCHMARK(BM_add_10000_observations_on_100_tracks)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("temporal")
    ->Unit(benchmark::kMillisecond);

} // namespace
