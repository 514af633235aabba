// The 2D label engine on a crowded view beside a greedy placer written
// here over GEOS's STRtree: 20,000 point features (labels tried at the
// same eight offset places in the same order) and 5,000 lines (labels at
// the middle of the line), in one view. engine_reload_and_pass times a
// reload and the placement pass of everything; geos_greedy places the same
// candidate rectangles with GEOSSTRtree_query and GEOSIntersects against
// the point features and the labels placed so far. engine_pan times a pan
// by 10 pixels with 10,000 labels shown and nothing new to load.
#include "engine_fixture.h"
#include "layout.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

namespace {

using namespace label_bench;

const double world = 20000.0;

struct Data {
  std::vector<Feature> points, lines;
  Data(int n_points, int n_lines, double size)
  {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> c(0.0, size), step(50.0, 150.0), wobble(-40.0, 40.0);
    for (int i = 0; i < n_points; ++i)
      points.push_back({{G::Point_2D(c(rng), c(rng))}, "P" + std::to_string(i)});
    for (int i = 0; i < n_lines; ++i) {
      std::vector<G::Point_2D> l = {G::Point_2D(c(rng), c(rng))};
      for (int k = 0; k < 3; ++k)
        l.push_back(l.back() + G::Point_2D(step(rng), wobble(rng)));
      lines.push_back({l, "L" + std::to_string(i)});
    }
  }
};

void engine_reload_and_pass(benchmark::State& state)
{
  const Data data(20000, 5000, world);
  std::size_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Engine_setup>(data.points, data.lines);
    setup->engine.update_labels();
    state.ResumeTiming();
    setup->engine.schedule_reload_extent(std::make_shared<Bench_extent>(0, 0, world, world));
    setup->engine.update_labels();
    state.PauseTiming();
    shown = setup->engine.m_placed_labels.size();
    setup.reset();
    state.ResumeTiming();
  }
  state.counters["shown"] = static_cast<double>(shown);
}

// The same candidates as the engine's point labels (above right, then
// counter-clockwise round the point) and line labels (the middle of the
// longest segment), laid out by the engine's layout so that only the
// search differs.
void geos_greedy(benchmark::State& state)
{
  const Data data(20000, 5000, world);
  auto point_class = bench_class(L::Wexo_server_point_placement_above_right);
  auto line_class = bench_class(L::Wexo_server_line_placement_above_after);
  // Candidate rectangles of every label, built before timing.
  std::vector<std::vector<std::vector<G::Point_2D>>> candidates;
  auto add_candidates = [&](const Feature& f, L::Label_class_& cls,
                            const std::vector<L::Label_position>& positions) {
    L::Feature_family family;
    L::Feature_data_2D_ d;
    d.add_geometry(f.points);
    family.swap_geometry(d);
    auto lf = family.get_or_create_label_family(cls);
    lf->set_text(f.text);
    lf->m_width = 10.0 * static_cast<double>(f.text.size());
    lf->m_height = 12.0;
    lf->m_origin = G::Point_2D(0.0, 2.0);
    lf->resize_labels(1, [](int) {});
    std::vector<std::vector<G::Point_2D>> rects;
    for (L::Label_position p : positions) {
      L::Layout_spec spec;
      L::calc_layout_spec(*lf, p, family.m_pntss[0], spec);
      L::Render_position_2D_ rp(&lf->get_labels()[0]);
      L::Footprint fp;
      if (!L::calc_layout(lf->get_labels()[0], *lf, spec, G::Point_2D(1, 0), 1.0, p, rp) ||
          !L::calc_footprint(*lf, 1.0, 0.0, G::Point_2D(1, 0), rp, fp) || fp.rects.empty())
        continue;
      const L::Rect& r = fp.rects[0];
      rects.push_back({r.pts[0], r.pts[1], r.pts[2], r.pts[3], r.pts[0]});
    }
    candidates.push_back(rects);
  };
  std::vector<L::Label_position> point_positions = {L::Wexo_server_point_placement_above_right};
  for (const auto& c : L::alternative_candidates(point_positions[0]))
    point_positions.push_back(c.first);
  for (const Feature& f : data.lines)
    add_candidates(f, *line_class,
                   {L::Wexo_server_line_placement_above_after,
                    L::Wexo_server_line_placement_center_after,
                    L::Wexo_server_line_placement_below_after});
  for (const Feature& f : data.points)
    add_candidates(f, *point_class, point_positions);

  std::size_t shown = 0;
  for (auto _ : state) {
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> owned;
    auto polygon = [&](const std::vector<G::Point_2D>& pts) {
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
      for (unsigned i = 0; i < pts.size(); ++i)
        GEOSCoordSeq_setXY_r(h, s, i, pts[i].x, pts[i].y);
      GEOSGeometry* g = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0);
      owned.push_back(g);
      return g;
    };
    // Point features as circles of radius 3; all candidates in one tree
    // (an STRtree cannot grow once queried), placed ones marked.
    struct Candidate {
      GEOSGeometry* g;
      std::size_t label;
      bool placed = false;
    };
    GEOSSTRtree* obstacles = GEOSSTRtree_create_r(h, 10);
    std::vector<Candidate> circles;
    circles.reserve(data.points.size());
    for (std::size_t j = 0; j < data.points.size(); ++j) {
      const Feature& f = data.points[j];
      GEOSGeometry* p = GEOSGeom_createPointFromXY_r(h, f.points[0].x, f.points[0].y);
      GEOSGeometry* c = GEOSBuffer_r(h, p, 3.0, 2);
      GEOSGeom_destroy_r(h, p);
      owned.push_back(c);
      circles.push_back({c, data.lines.size() + j});
    }
    for (Candidate& c : circles)
      GEOSSTRtree_insert_r(h, obstacles, c.g, &c);
    std::vector<Candidate> all;
    for (std::size_t i = 0; i < candidates.size(); ++i)
      for (const auto& r : candidates[i])
        all.push_back({polygon(r), i});
    GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
    for (Candidate& c : all)
      GEOSSTRtree_insert_r(h, tree, c.g, &c);
    struct Probe {
      GEOSContextHandle_t h;
      const Candidate* self;
      bool hit = false;
    };
    std::size_t placed = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      for (std::size_t k = 0; k < candidates[i].size(); ++k) {
        Candidate& c = all[next + k];
        Probe probe{h, &c};
        GEOSSTRtree_query_r(
            h, tree, c.g,
            [](void* item, void* data) {
              auto* q = static_cast<Probe*>(data);
              auto* other = static_cast<Candidate*>(item);
              if (!q->hit && other->placed && other->label != q->self->label &&
                  GEOSIntersects_r(q->h, other->g, q->self->g) == 1)
                q->hit = true;
            },
            &probe);
        if (!probe.hit) {
          GEOSSTRtree_query_r(
              h, obstacles, c.g,
              [](void* item, void* data) {
                auto* q = static_cast<Probe*>(data);
                auto* circle = static_cast<Candidate*>(item);
                if (!q->hit && circle->label != q->self->label &&
                    GEOSIntersects_r(q->h, circle->g, q->self->g) == 1)
                  q->hit = true;
              },
              &probe);
        }
        if (!probe.hit) {
          c.placed = true;
          ++placed;
          break;
        }
      }
      next += candidates[i].size();
    }
    shown = placed;
    GEOSSTRtree_destroy_r(h, tree);
    GEOSSTRtree_destroy_r(h, obstacles);
    for (GEOSGeometry* g : owned)
      GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
  state.counters["shown"] = static_cast<double>(shown);
}

void engine_pan(benchmark::State& state)
{
  // About 10,000 labels shown in the view.
  const Data data(14000, 0, 14000.0);
  Engine_setup setup(data.points, data.lines);
  double x = 0.0;
  setup.engine.schedule_reload_extent(std::make_shared<Bench_extent>(x, 0, x + 14000, 14000));
  setup.engine.update_labels();
  for (auto _ : state) {
    x = x == 0.0 ? 10.0 : 0.0;
    setup.engine.schedule_reload_extent(std::make_shared<Bench_extent>(x, 0, x + 14000, 14000));
    setup.engine.update_labels();
  }
  state.counters["shown"] = static_cast<double>(setup.engine.m_placed_labels.size());
}

} // namespace

BENCHMARK(engine_reload_and_pass)->Unit(benchmark::kMillisecond);
BENCHMARK(geos_greedy)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_pan)->Unit(benchmark::kMillisecond);
