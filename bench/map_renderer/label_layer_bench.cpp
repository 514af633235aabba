// What the label layer costs on top of the label engine, on the fake clock:
// from switching labels on for a graphics layer holding 10,000 labelled
// point graphics (their own markers already built) until every label is
// placed and faded in, against the engine alone reloading and placing the
// same 10,000 points from a plain data source into a label layer that keeps
// only what it is told; the floor under the first: the engine's same pass
// into a layer that only builds each label's graphic and its text sequences
// and fades them in; a prepare of the label layer with nothing changed; and
// one animation step over 2,000 moving labels. Every row that places checks
// that it placed the engine's labels: the same texts at the same anchors.
//
// Each placing row first runs one round of its own work untimed. The first
// round of labels in a process costs two to three times any later one: the
// labelling thread's heap grows a page at a time (the C library extends a
// thread's heap only as far as each allocation needs: some 5,600 calls to
// the system), every page is faulted in fresh, and the pools that hand
// later rounds their memory back are still empty. Without it the first row
// run (or run alone) would carry all of that in its mean over three
// iterations, and the rows' ratios would follow the order they ran in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../../ostrel/map_renderer/tests/fake_clock.h"
#include "../../ostrel/map_renderer/tests/map_test_support.h"
#include "geometry/point.h"
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"
#include "labeling/label_class.h"
#include "labeling/label_data_source.h"
#include "labeling/label_engine.h"
#include "labeling/label_layer_interface.h"
#include "labeling/render_position.h"
#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/label_extent_2d.h"
#include "map_renderer/label_layer.h"
#include "map_renderer/label_text_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace L = Wexo_ostrel::Labeling;

constexpr int point_count = 10000;
constexpr int view_width = 12000, view_height = 6000;

// Points on a 100 x 100 grid, 120 pixels apart across and 60 down, so that
// every label has room, inside the view at 10 map units per pixel.
geo::Point_2D grid_point(int i)
{
  const int column = i % 100, row = i / 100;
  return {600.0 + column * 1200.0, 300.0 + row * 600.0};
}
std::string name_of(int i)
{
  return "N" + std::to_string(i);
}

std::shared_ptr<L::Label_class> label_class()
{
  return L::Label_class::create(std::make_shared<mr::Label_text_symbol_impl>(), "[NAME]");
}

struct Labelled_map {
  Labelled_map()
  {
    map = map_renderer_test::make_map();
    auto base =
        std::make_shared<map_renderer_test::Drawing_layer>(map_renderer_test::web_mercator());
    base->set_initial_extent(geo::Envelope_2D(0, 0, view_width * 10.0, view_height * 10.0));
    map->add_layer(base);
    map->set_size(view_width, view_height);
    map->un_pause(nullptr);
    map->on_pulse_();
    labels = map->label_layer();
    layer->initialize(nullptr, nullptr, nullptr);
    map->add_layer(layer);
    layer->add_label_class(label_class());
  }
  bool settled() const
  {
    return labels->labelling_done() && !labels->animating() &&
           !map->label_engine()->has_pending_events();
  }
  void pulse_until_settled()
  {
    for (int quiet = 0; quiet < 3;) {
      clock->advance(0.020);
      map->on_pulse_();
      labels->wait_for_tasks();
      quiet = settled() ? quiet + 1 : 0;
    }
  }

  map_renderer_test::Installed_fake_clock clock;
  std::shared_ptr<mr::Map> map;
  std::shared_ptr<mr::Label_layer> labels;
  std::shared_ptr<mr::Graphics_layer> layer = mr::Graphics_layer::create(nullptr);
};

// A placed label: its text and where it is anchored.
using Placed = std::tuple<std::string, double, double>;

// The labels a label layer shows, in order.
std::vector<Placed> shown_labels(const mr::Label_layer& labels)
{
  std::vector<Placed> shown;
  for (const int id : labels.get_graphics_ids()) {
    const auto g = labels.graphic(id);
    const auto* symbol = dynamic_cast<const mr::Texture_font_symbol*>(g->symbol().get());
    const auto* point = dynamic_cast<const geo::Point*>(g->geometry().get());
    if (symbol && point)
      shown.emplace_back(symbol->text(), point->get_x(), point->get_y());
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}

std::vector<std::shared_ptr<mr::Graphic>> labelled_points()
{
  const auto dot =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 2, {0, 0, 0, 255});
  std::vector<std::shared_ptr<mr::Graphic>> graphics;
  for (int i = 0; i < point_count; ++i) {
    const geo::Point_2D p = grid_point(i);
    auto g = mr::Graphic_2D::create(dot, std::make_shared<geo::Point>(p.x, p.y));
    g->set_attribute("NAME", mr::Variant(name_of(i)));
    graphics.push_back(g);
  }
  return graphics;
}

const std::vector<Placed>& engine_labels();

// Fade frames 0 (the second run) shows what the fading itself costs. The
// graphics and their markers are in the layer before the clock runs: the
// row measures their labels, not the graphics layer's drawing of them.
std::unique_ptr<Labelled_map> drawn_points(std::uint8_t fade_frames)
{
  auto setup = std::make_unique<Labelled_map>();
  setup->labels->set_animation_fade_frames(fade_frames);
  int first = 0, last = 0;
  setup->layer->add_graphics(labelled_points(), first, last);
  setup->pulse_until_settled();
  while (setup->layer->processing_())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return setup;
}

void place_and_fade(Labelled_map& setup)
{
  setup.layer->set_labels_enabled(true);
  setup.pulse_until_settled();
}

void label_layer_place_and_fade_10000(benchmark::State& state)
{
  const auto frames = static_cast<std::uint8_t>(state.range(0));
  place_and_fade(*drawn_points(frames));
  std::size_t placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = drawn_points(frames);
    state.ResumeTiming();
    place_and_fade(*setup);
    state.PauseTiming();
    placed = setup->labels->graphics_count();
    if (shown_labels(*setup->labels) != engine_labels())
      state.SkipWithError("the label layer placed other labels than the engine");
    setup.reset();
    state.ResumeTiming();
  }
  state.counters["labels"] = static_cast<double>(placed);
}

// The engine's side alone: the same points from a data source into a label
// layer that only counts and keeps each label's text and anchor.
class Counting_layer : public L::Label_layer_interface<2> {
public:
  int add_graphic_label(const std::string& text, const L::Label_class&,
                        const L::Render_position<2>& position) override
  {
    placed.emplace_back(text, position.get_feature_anchor().x, position.get_feature_anchor().y);
    return ++added;
  }
  void set_graphic_label_position(int, const geo::Point_2D&) override {}
  void set_graphic_label_offset(int, const geo::Point_2D&) override {}
  void set_graphic_label_text(int, const std::string&) override {}
  void set_graphic_label_angle(int, double) override {}
  void set_graphic_label_graphemes(int, const std::vector<L::Grapheme_position<2>>&) override {}
  void set_graphic_label_visibility(int, bool) override {}
  void set_graphic_label_opacity(int, double) override {}
  void remove_graphic_label(int) override {}
  std::vector<Placed> sorted() const
  {
    std::vector<Placed> out = placed;
    std::sort(out.begin(), out.end());
    return out;
  }
  int added = 0;
  std::vector<Placed> placed;
};

class Point_source : public L::Label_data_source<2> {
public:
  void set_query(const L::Label_class&, const L::Extent&, const std::vector<L::Feature_id>&,
                 const std::shared_ptr<L::Feature_recognizer>&) override
  {
    next_ = 0;
  }
  bool get_next_feature(L::Feature_data<2>& out) override
  {
    out.clear();
    if (next_ >= point_count)
      return false;
    out.set_id(L::Feature_id(m_id, next_));
    out.add_point(grid_point(next_));
    out.set_width_pixel(2.0 * 96.0 / 72.0);
    out.set_text(name_of(next_));
    ++next_;
    return true;
  }

private:
  int next_ = 0;
};

// The engine's whole work in both rows that measure it alone: the source,
// the class, the view, one pass.
void reload_and_pass(L::Label_engine<2>& engine)
{
  const int source = engine.schedule_add_data_source(std::make_shared<Point_source>());
  engine.schedule_add_label_class(label_class(), source);
  const geo::Envelope_2D view(0, 0, view_width * 10.0, view_height * 10.0);
  engine.schedule_reload_extent(std::make_shared<const mr::Label_extent_2D>(
      view, geo::Envelope_2D(), 37795.0, 10.0, 0.0, -1.0));
  engine.update_labels();
}

// What the engine places, once: the labels every placing row must show.
const std::vector<Placed>& engine_labels()
{
  static const std::vector<Placed> labels = [] {
    Counting_layer layer;
    auto engine = L::create_label_engine_2d(layer);
    reload_and_pass(*engine);
    return layer.sorted();
  }();
  return labels;
}

void engine_reload_and_pass_10000(benchmark::State& state)
{
  {
    Counting_layer layer;
    reload_and_pass(*L::create_label_engine_2d(layer));
  }
  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto layer = std::make_unique<Counting_layer>();
    layer->placed.reserve(point_count);
    auto engine = L::create_label_engine_2d(*layer);
    state.ResumeTiming();
    reload_and_pass(*engine);
    state.PauseTiming();
    placed = layer->added;
    if (layer->sorted() != engine_labels())
      state.SkipWithError("the engine placed other labels than it did before");
    engine.reset();
    layer.reset();
    state.ResumeTiming();
  }
  state.counters["labels"] = placed;
}

// The floor under placing and fading: what every label costs whatever
// the label layer does around it. The engine's same reload and pass, into
// a layer that gives each label its graphic with its own copy of the text
// symbol and builds its text sequences in a graphics layer's buffer at
// once, then fades every label in over as many steps as the fade has
// frames (at least one), one batched alpha write per label and step. No
// attributes, no look-ups by id, no animation bookkeeping.
class Graphic_building_layer : public Counting_layer {
public:
  explicit Graphic_building_layer(std::shared_ptr<mr::Graphics_layer> layer)
      : layer_(std::move(layer))
  {
  }
  int add_graphic_label(const std::string& text, const L::Label_class& cls,
                        const L::Render_position<2>& position) override
  {
    const auto label = std::static_pointer_cast<mr::Label_text_symbol_impl>(cls.get_label_symbol());
    auto symbol = std::static_pointer_cast<mr::Texture_font_symbol>(label->text_symbol()->clone());
    symbol->set_text(text);
    symbol->set_alignment(mr::Marker_symbol::Marker_angle_alignment::screen);
    symbol->set_angle(0.0);
    symbol->set_offset(0.0f, 0.0f);
    symbol->set_halo_image(false);
    auto graphic = mr::Graphic_2D::create(
        symbol, std::make_shared<geo::Point>(position.get_feature_anchor().x,
                                             position.get_feature_anchor().y));
    graphic->set_alpha(0);
    layer_->add_graphic(graphic);
    graphics.push_back(std::move(graphic));
    return Counting_layer::add_graphic_label(text, cls, position);
  }
  // Frames 0 still show each label with one write.
  void fade_in(int frames)
  {
    const int steps = std::max(frames, 1);
    for (int step = 1; step <= steps; ++step) {
      mr::Sequence_alpha_batch batch;
      const auto alpha = static_cast<std::uint8_t>(255 * step / steps);
      for (const auto& g : graphics)
        mr::Graphic_2D::Access::set_alpha_in_batch_(g, alpha, batch);
      batch.apply();
    }
  }
  std::vector<std::shared_ptr<mr::Graphic>> graphics;

private:
  std::shared_ptr<mr::Graphics_layer> layer_;
};

// A map with a graphics layer that takes every label's graphic at once, and
// the label engine feeding it.
struct Floor {
  Floor()
  {
    graphics_layer->initialize(nullptr, nullptr, nullptr);
    graphics_layer->set_asynchronous_rebuild(0);
    setup->map->add_layer(graphics_layer);
  }
  std::unique_ptr<Labelled_map> setup = std::make_unique<Labelled_map>();
  std::shared_ptr<mr::Graphics_layer> graphics_layer = mr::Graphics_layer::create(nullptr);
  std::unique_ptr<Graphic_building_layer> layer =
      std::make_unique<Graphic_building_layer>(graphics_layer);
  std::shared_ptr<L::Label_engine<2>> engine = L::create_label_engine_2d(*layer);
};

void engine_reload_and_pass_10000_into_label_graphics(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  {
    Floor warm;
    reload_and_pass(*warm.engine);
    warm.layer->fade_in(frames);
  }
  std::size_t built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto floor = std::make_unique<Floor>();
    state.ResumeTiming();
    reload_and_pass(*floor->engine);
    floor->layer->fade_in(frames);
    state.PauseTiming();
    built = floor->layer->graphics.size();
    if (floor->layer->sorted() != engine_labels())
      state.SkipWithError("the floor placed other labels than the engine");
    floor.reset();
    state.ResumeTiming();
  }
  state.counters["labels"] = static_cast<double>(built);
}

void label_layer_idle_prepare(benchmark::State& state)
{
  Labelled_map setup;
  setup.layer->set_labels_enabled(true);
  int first = 0, last = 0;
  setup.layer->add_graphics(labelled_points(), first, last);
  setup.pulse_until_settled();
  auto dp = setup.map->copy_display_properties();
  std::shared_ptr<mr::Drawable::Render_properties> rp;
  for (auto _ : state)
    benchmark::DoNotOptimize(setup.labels->prepare(rp, dp));
}

void label_layer_step_2000_moves(benchmark::State& state)
{
  Labelled_map setup;
  std::vector<std::shared_ptr<mr::Graphic>> graphics = labelled_points();
  graphics.resize(2000);
  setup.layer->set_labels_enabled(true);
  int first = 0, last = 0;
  setup.layer->add_graphics(graphics, first, last);
  setup.pulse_until_settled();
  setup.labels->set_animation_move_frames(255);
  const std::vector<int> ids = setup.labels->get_graphics_ids();
  double dx = 1.0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every label starts a move (255 frames: it runs through the step).
    for (const int id : ids)
      setup.labels->set_graphic_label_offset(id, {dx, 0});
    dx = -dx;
    setup.clock->advance(0.020);
    state.ResumeTiming();
    setup.labels->pulse();
    setup.labels->wait_for_tasks();
  }
  state.counters["labels"] = static_cast<double>(ids.size());
}

} // namespace

// The label layer places and fades on its own tasks: CPU time is that of
// the whole process (the main thread's says nothing and would also make the
// library run the step row for thousands of iterations), which on a loaded
// machine is also steadier than wall time.
BENCHMARK(label_layer_place_and_fade_10000)
    ->Arg(18)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(engine_reload_and_pass_10000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(engine_reload_and_pass_10000_into_label_graphics)
    ->Arg(18)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(label_layer_idle_prepare)->Unit(benchmark::kMicrosecond);
BENCHMARK(label_layer_step_2000_moves)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
