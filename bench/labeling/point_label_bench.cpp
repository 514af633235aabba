// Placing point labels, the engine's reload and pass beside a greedy grid:
// n point features spread evenly at one density (a feature per 20,000
// square pixels, as in engine_bench), labels tried above right and then
// round the point, kept inside the view and off the other points'
// circles. The grid lays out each candidate with the engine's own layout
// and footprint (so that the same candidates are tried with the same
// tests) and looks only at the cells a candidate covers: it is the lower
// bound a placement search of constant work per label can reach. Both run
// in the same loop, each timed on the thread's CPU clock, and every round
// checks they chose the same position for every feature.
//
//   taskset -c 5 build/release/bench/labeling/bench_labeling
//     --benchmark_filter=point_labels
//
// engine_ms and grid_ms are each side's mean per round; speed is the
// grid's time over the engine's (above 1: the engine is faster).
#include "engine_fixture.h"
#include "layout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace label_bench;

double thread_cpu_seconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Points_data {
  std::vector<Feature> points;
  double side;
  explicit Points_data(int n) : side(std::sqrt(20000.0 * n))
  {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> c(0.0, side);
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      points.push_back({{G::Point_2D(c(rng), c(rng))}, "P" + std::to_string(i)});
  }
};

// The position of each feature's label, -1 where none is shown.
using Choice = std::vector<int>;

Choice engine_choice(const L::Label_engine_2D_& engine, std::size_t n)
{
  Choice out(n, -1);
  for (const auto& feature : engine.m_feature_families)
    for (const auto& family : feature->m_label_families)
      for (const L::Label_2D& label : family->get_labels()) {
        if (label.is_visible())
          out[static_cast<std::size_t>(feature->m_id.object_id)] = label.m_label_position;
      }
  return out;
}

// A growing grid of settled footprints and a fixed one of point circles.
class Greedy_grid {
public:
  Greedy_grid(double side, double cell) : cell_(cell)
  {
    columns_ = static_cast<std::int64_t>(side / cell) + 1;
    cells_.resize(static_cast<std::size_t>(columns_ * columns_));
  }
  void add_point(std::uint32_t id, const G::Point_2D& p) { cell_at(p.x, p.y).points.push_back(id); }
  void add_label(std::uint32_t id, const G::Envelope_2D& e)
  {
    for_cells(e, [&](Cell& c) { c.labels.push_back(id); });
  }
  template <typename F>
  bool any_near(const G::Envelope_2D& e, bool labels, const F& hit) const
  {
    bool found = false;
    const_cast<Greedy_grid*>(this)->for_cells(e, [&](Cell& c) {
      for (std::uint32_t id : labels ? c.labels : c.points)
        if (!found && hit(id))
          found = true;
    });
    return found;
  }

private:
  struct Cell {
    std::vector<std::uint32_t> labels, points;
  };
  std::int64_t clamp(double v) const
  {
    return std::min<std::int64_t>(columns_ - 1, std::max<std::int64_t>(0, std::floor(v / cell_)));
  }
  Cell& cell_at(double x, double y) { return cells_[clamp(y) * columns_ + clamp(x)]; }
  template <typename F>
  void for_cells(const G::Envelope_2D& e, const F& f)
  {
    for (std::int64_t j = clamp(e.ymin); j <= clamp(e.ymax); ++j)
      for (std::int64_t i = clamp(e.xmin); i <= clamp(e.xmax); ++i)
        f(cells_[static_cast<std::size_t>(j * columns_ + i)]);
  }
  double cell_;
  std::int64_t columns_ = 0;
  std::vector<Cell> cells_;
};

Choice greedy_grid_choice(const Points_data& data, L::Label_class_& cls)
{
  const double reach = 3.0, radius = 3.0; // 4 px symbols at 1 px a unit
  const G::Envelope_2D view(0, 0, data.side, data.side);
  const bool keep_inside = !L::overlap_extent_allowed(cls.get_placement_position());
  std::vector<L::Label_position> positions = {cls.get_placement_position()};
  std::vector<double> offsets = {0.0};
  for (const auto& c : L::alternative_candidates(positions[0])) {
    positions.push_back(c.first);
    offsets.push_back(c.second);
  }
  Greedy_grid grid(data.side, 64.0);
  for (std::size_t i = 0; i < data.points.size(); ++i)
    grid.add_point(static_cast<std::uint32_t>(i), data.points[i].points[0]);
  std::vector<L::Footprint> placed(data.points.size());
  Choice out(data.points.size(), -1);
  // One family laid out again for each feature.
  L::Feature_family feature;
  std::shared_ptr<L::Label_family> family;
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    const Feature& f = data.points[i];
    L::Feature_data_2D_ d;
    d.add_geometry(f.points);
    feature.swap_geometry(d);
    // The symbol's width sets how far the label stands off its point.
    feature.m_width_pixel = 4.0;
    if (!family) {
      family = feature.get_or_create_label_family(cls);
      family->resize_labels(1, [](int) {});
      family->m_height = 12.0;
      family->m_origin = G::Point_2D(0.0, 2.0);
    }
    family->set_text(f.text);
    family->m_width = 10.0 * static_cast<double>(f.text.size());
    L::Label_2D& label = family->get_labels()[0];
    for (std::size_t k = 0; k < positions.size(); ++k) {
      L::Layout_spec spec;
      if (k == 0)
        L::calc_layout_spec(*family, positions[k], feature.m_pntss[0], spec);
      else
        L::calc_layout_spec(*family, positions[k], offsets[k], feature.m_pntss[0], spec);
      L::Render_position_2D_ rp(&label);
      L::Footprint fp;
      if (!L::calc_layout(label, *family, spec, G::Point_2D(1, 0), 1.0, positions[k], rp) ||
          !L::calc_footprint(*family, 1.0, 0.0, G::Point_2D(1, 0), rp, fp))
        continue;
      if (!view.contains(fp.envelope.get_center()) || (keep_inside && !fp.is_contained_in(view)))
        continue;
      const bool on_label = grid.any_near(
          fp.envelope, true, [&](std::uint32_t j) { return fp.overlaps(placed[j], 0.0); });
      if (on_label)
        continue;
      G::Envelope_2D around = fp.envelope;
      around.inflate(reach, reach);
      const bool on_point = grid.any_near(around, false, [&](std::uint32_t j) {
        if (j == i)
          return false;
        const G::Point_2D& p = data.points[j].points[0];
        G::Envelope_2D e(p.x, p.y, p.x, p.y);
        e.inflate(reach, reach);
        return fp.overlaps(e, 0.0) && fp.overlaps_circle(p, radius, 0.0);
      });
      if (on_point)
        continue;
      out[i] = positions[k];

      grid.add_label(static_cast<std::uint32_t>(i), fp.envelope);
      placed[i] = std::move(fp);
      break;
    }
  }
  return out;
}

void point_labels(benchmark::State& state)
{
  const Points_data data(static_cast<int>(state.range(0)));
  const std::vector<Feature> no_lines;
  auto cls = bench_class(L::Wexo_server_point_placement_above_right);
  double engine_s = 0.0, grid_s = 0.0;
  std::size_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Engine_setup>(data.points, no_lines);
    setup->engine.update_labels();
    state.ResumeTiming();
    const double t0 = thread_cpu_seconds();
    setup->engine.schedule_reload_extent(
        std::make_shared<Bench_extent>(0, 0, data.side, data.side));
    setup->engine.update_labels();
    const double t1 = thread_cpu_seconds();
    const Choice grid = greedy_grid_choice(data, *cls);
    const double t2 = thread_cpu_seconds();
    engine_s += t1 - t0;
    grid_s += t2 - t1;
    state.PauseTiming();
    const Choice engine = engine_choice(setup->engine, data.points.size());
    if (engine != grid) {
      std::size_t differ = 0;
      for (std::size_t i = 0; i < engine.size(); ++i)
        differ += engine[i] != grid[i];
      state.SkipWithError(
          ("the engine and the grid chose differently for " + std::to_string(differ) + " features")
              .c_str());
      break;
    }
    shown = static_cast<std::size_t>(
        std::count_if(grid.begin(), grid.end(), [](int p) { return p >= 0; }));
    setup.reset();
    state.ResumeTiming();
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["engine_ms"] = 1e3 * engine_s / rounds;
  state.counters["grid_ms"] = 1e3 * grid_s / rounds;
  state.counters["speed"] = engine_s > 0.0 ? grid_s / engine_s : 0.0;
}

} // namespace

BENCHMARK(point_labels)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
