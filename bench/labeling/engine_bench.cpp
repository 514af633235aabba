// The 2D label engine on a crowded view beside a greedy placer written
// here over GEOS's STRtree: 20,000 point features (labels tried at the
// same eight offset places in the same order) and 5,000 lines (labels at
// the middle of the line), in one view. engine_reload_and_pass times a
// reload and the placement pass of everything; geos_greedy places the same
// candidate rectangles with GEOSSTRtree_query and GEOSIntersects against
// the point features and the labels placed so far. engine_pan times a pan
// by 10 pixels with 10,000 labels shown and nothing new to load.
#include "label_engine_2d.h"
#include "labeling/label_class_impl.h"
#include "labeling/label_symbol_interface.h"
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

// Graphemes 10 px wide, 12 px high.
class Bench_symbol : public L::Label_symbol_interface {
public:
  std::shared_ptr<Label_symbol_interface> clone() const override
  {
    return std::make_shared<Bench_symbol>(*this);
  }
  bool equal(std::shared_ptr<const Label_symbol_interface> o) const override { return bool(o); }
  void init_from_JSON(Wexo_ostrel::Common::JSON_parser&) override {}
  bool is_valid() const override { return true; }
  float get_text_size() const override { return 12.0f; }
  const std::string& get_font_name() const override { return font_; }
  int get_horizontal_alignment() const override { return 0; }
  double get_line_spacing() const override { return 14.0; }
  double get_descender() const override { return 2.0; }
  double get_text_outline_width() const override { return 0.0; }
  std::uint32_t get_text_color_RGBA() const override { return 0xff; }
  G::Envelope_2D measure_text(const std::string& text) const override
  {
    return G::Envelope_2D(0.0, -2.0, 10.0 * static_cast<double>(text.size()), 10.0);
  }
  L::Grapheme_metrics calc_grapheme_metrics(const std::string& text) const override
  {
    L::Grapheme_metrics m;
    for (char c : text)
      m.graphemes.push_back({G::Envelope_2D(0.0, -2.0, 10.0, 10.0), 10.0, c == ' '});
    m.row_ends.push_back(static_cast<std::uint16_t>(m.graphemes.size()));
    return m;
  }

private:
  std::string font_ = "Sans";
};

class Bench_extent : public L::Extent {
public:
  Bench_extent(double x0, double y0, double x1, double y1) : box_(x0, y0, x1, y1) {}
  bool equals(const L::Extent& o) const override
  {
    auto e = dynamic_cast<const Bench_extent*>(&o);
    return e && e->box_.xmin == box_.xmin && e->box_.ymin == box_.ymin &&
           e->box_.xmax == box_.xmax && e->box_.ymax == box_.ymax;
  }
  bool contains(const G::Point_2D& p) const override { return box_.contains(p); }
  bool contains(const G::Point_3D& p) const override { return box_.contains(p.x, p.y); }
  bool contains(const G::Envelope_2D& e) const override { return box_.contains(e); }
  bool contains(const G::Envelope_3D& e) const override
  {
    return box_.contains(G::Envelope_2D(e.xmin, e.ymin, e.xmax, e.ymax));
  }
  bool is_zero() const override { return box_.get_width() == 0.0 || box_.get_height() == 0.0; }
  bool is_visible(const L::Label_class&) const override { return true; }
  bool is_change_simple_pan(const L::Extent&) const override { return true; }
  bool is_change_significant_scale(const L::Extent&) const override { return false; }
  double get_units_per_pixel() const override { return 1.0; }
  double get_scale() const override { return 1000.0; }
  double get_wrap_around_width() const override { return 0.0; }
  double get_orientation_deg() const override { return 0.0; }

private:
  G::Envelope_2D box_;
};

struct Feature {
  std::vector<G::Point_2D> points;
  std::string text;
};

class Bench_source : public L::Label_data_source<2> {
public:
  explicit Bench_source(const std::vector<Feature>& features) : features_(features) {}
  void set_query(const L::Label_class&, const L::Extent&, const std::vector<L::Feature_id>&,
                 const std::shared_ptr<L::Feature_recognizer>& recognizer) override
  {
    recognizer_ = recognizer;
    next_ = 0;
  }
  bool get_next_feature(L::Feature_data<2>& out) override
  {
    while (next_ < features_.size()) {
      const std::size_t i = next_++;
      const L::Feature_id id(m_id, static_cast<std::int64_t>(i));
      if (recognizer_ && recognizer_->is_feature_known(id))
        continue;
      out.clear();
      out.set_id(id);
      out.add_geometry(features_[i].points);
      out.set_text(features_[i].text);
      out.set_width_pixel(features_[i].points.size() == 1 ? 4.0 : 0.0);
      return true;
    }
    return false;
  }

private:
  const std::vector<Feature>& features_;
  std::shared_ptr<L::Feature_recognizer> recognizer_;
  std::size_t next_ = 0;
};

class Null_layer : public L::Label_layer_interface<2> {
public:
  int add_graphic_label(const std::string&, const L::Label_class&,
                        const L::Render_position<2>&) override
  {
    return ++last_;
  }
  void set_graphic_label_position(int, const G::Point_2D&) override {}
  void set_graphic_label_offset(int, const G::Point_2D&) override {}
  void set_graphic_label_text(int, const std::string&) override {}
  void set_graphic_label_angle(int, double) override {}
  void set_graphic_label_graphemes(int, const std::vector<L::Grapheme_position<2>>&) override {}
  void set_graphic_label_visibility(int, bool) override {}
  void set_graphic_label_opacity(int, double) override {}
  void remove_graphic_label(int) override {}

private:
  int last_ = 0;
};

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

std::shared_ptr<L::Label_class_> bench_class(L::Label_position position)
{
  auto cls = std::make_shared<L::Label_class_>(std::make_shared<Bench_symbol>(), "[NAME]");
  cls->set_placement_position(position);
  cls->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
  cls->set_num_label_buffer_pixels(0);
  cls->set_remove_duplicates(L::Label_class::remove_duplicates_none);
  return cls;
}

struct Engine_setup {
  Null_layer layer;
  L::Label_engine_2D_ engine{layer};
  std::shared_ptr<Bench_source> point_source, line_source;
  Engine_setup(const Data& data)
      : point_source(std::make_shared<Bench_source>(data.points)),
        line_source(std::make_shared<Bench_source>(data.lines))
  {
    const int ps = engine.schedule_add_data_source(point_source);
    const int ls = engine.schedule_add_data_source(line_source);
    engine.schedule_add_label_class(bench_class(L::Wexo_server_point_placement_above_right), ps);
    engine.schedule_add_label_class(bench_class(L::Wexo_server_line_placement_above_after), ls);
  }
};

void engine_reload_and_pass(benchmark::State& state)
{
  const Data data(20000, 5000, world);
  std::size_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Engine_setup>(data);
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
  Engine_setup setup(data);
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
