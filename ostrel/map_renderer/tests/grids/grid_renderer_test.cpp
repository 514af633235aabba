// The level base: styles and their symbols, when a pulse computes lines or
// labels again (one table of view sequences, followed through what each
// frame's draw records, no device needed), the envelopes a level is handed
// across the antimeridian, and lines of one style sharing a sequence.
#include "map_renderer/grids/grid_renderer.h"

#include <gtest/gtest.h>

#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "geometry/polyline.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "grid_test_support.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
using Style = mr::Grid_renderer::Style;

// A level that records what it is handed and adds one line and one label
// per geographic envelope.
class Probe : public mr::Grid_renderer {
public:
  explicit Probe(const Style& style = Style()) : Grid_renderer("Probe", style) {}

  std::vector<Envelope_2D> map_envelopes, geographic;
  bool lines = false, labels = false;

protected:
  void calc_intersecting_map_(const Envelope_2D& e1, const Envelope_2D& e2, bool l, bool b,
                              const mr::Display_properties& d, Grid_sequences& q) override
  {
    map_envelopes = {e1, e2};
    geographic.clear();
    lines = l;
    labels = b;
    Grid_renderer::calc_intersecting_map_(e1, e2, l, b, d, q);
  }
  void calc_intersecting_geographic_(const Envelope_2D& e, bool l, bool b,
                                     const mr::Display_properties&, Grid_sequences& q) override
  {
    geographic.push_back(e);
    if (l)
      q.add_to_buffer(Point_2D(0, 0), Point_2D(1000, 1000), current_style_());
    if (b)
      q.add_to_buffer(Point_2D(0, 0), "x", 1, 1, true, 0, current_style_());
  }
};

TEST(Grid_renderer_style, visibility_follows_the_scale_ranges)
{
  struct Case {
    double min, max, scale;
    bool visible;
  };
  for (const Case& c : {Case{0, 0, 1e9, true}, Case{1000, 0, 10, true},
                        Case{1000, 5000, 999, false}, Case{1000, 5000, 1000, true},
                        Case{1000, 5000, 5000, true}, Case{1000, 5000, 5001, false}}) {
    Style s;
    s.line_min_scale = s.label_min_scale = c.min;
    s.line_max_scale = s.label_max_scale = c.max;
    EXPECT_EQ(s.lines_visible_at(c.scale), c.visible) << c.min << " " << c.max << " " << c.scale;
    EXPECT_EQ(s.labels_visible_at(c.scale), c.visible);
    s.lines_visible = s.labels_visible = false;
    EXPECT_FALSE(s.lines_visible_at(c.scale));
    EXPECT_FALSE(s.labels_visible_at(c.scale));
  }
}

TEST(Grid_renderer_style, symbols_are_made_once_from_the_style)
{
  Style s;
  s.line_width = 4;
  s.line_style = 3;
  s.line_color = {1, 2, 3, 4};
  s.label_color = {200, 100, 50, 255};
  const auto& line = s.line_symbol();
  ASSERT_TRUE(line);
  EXPECT_EQ(s.line_symbol(), line);
  EXPECT_FLOAT_EQ(line->width_points(), 3.0f) << "4 pixels at 96 per inch are 3 points";
  EXPECT_EQ(line->style(), mr::Simple_line_symbol::Style::dot);
  EXPECT_EQ(line->color(), (Wexo_ostrel::Cim_rasterizer::Color_RGBA{1, 2, 3, 4}));

  const auto& text = s.text_symbol();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->font_info().size, 10.0f);
  EXPECT_EQ(text->font_info().style, 17);
  EXPECT_EQ(text->font_info().family_name, "") << "the text engine's default face";
  EXPECT_EQ(text->text_info().outline_width, 2.0f);
  EXPECT_EQ(text->text_info().color, (Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 0, 0, 255}));
  EXPECT_EQ(text->text_info().outline_color, s.label_color);
}

// One step of a view sequence: the view, whether the map animates, and
// what the pulse must answer and compute.
struct Step {
  const char* what;
  double x, y, upp;
  int animating;
  bool redraw, lines, labels;
};

void follow(Probe& probe, grid_test::Bound_level& level, std::shared_ptr<mr::Display_properties> d,
            const std::vector<Step>& steps)
{
  for (const Step& s : steps) {
    auto v = grid_test::moved(d, Point_2D(s.x, s.y), s.upp);
    v->change_animating(s.animating);
    probe.lines = probe.labels = false;
    auto result = level.calculate(v);
    EXPECT_EQ(result.first, s.redraw) << s.what;
    EXPECT_EQ(probe.lines, s.lines) << s.what;
    EXPECT_EQ(probe.labels, s.labels) << s.what;
    probe.plan_draw(*v, result.second.get());
  }
}

TEST(Grid_renderer, recomputes_only_when_the_view_leaves_what_was_computed)
{
  // 800 x 600 pixels at 100 m: the computed extent is 1.3 times the view,
  // so a pan of 15 % of the width or height stays inside it.
  Style style;
  style.label_max_scale = 1e6; // labels shown up to 1:1000000 (264.6 m a pixel)
  auto probe = std::make_shared<Probe>(style);
  grid_test::Bound_level level(probe, 3857);
  auto d = grid_test::view(Point_2D(0, 0), 100, 800, 600);
  follow(*probe, level, d,
         {{"the first view", 0, 0, 100, 0, true, true, true},
          {"the same view", 0, 0, 100, 0, false, false, false},
          {"a pan of 10 %", 8000, 0, 100, 0, false, false, false},
          {"a pan to 15 %", 12000, 9000, 100, 0, false, false, false},
          {"a pan to 20 %", 16000, 0, 100, 0, true, true, true},
          {"an animated pan far away", 900000, 0, 100, 1, false, false, false},
          {"the pulse after the animation", 900000, 0, 100, 0, true, true, true},
          {"zoomed out past the label range", 900000, 0, 300, 0, true, true, false},
          {"zoomed in again: the labels kept come back", 900000, 0, 100, 0, true, false, false},
          {"zoomed out elsewhere", 0, 0, 300, 0, true, true, false},
          {"zoomed in: labels without new lines", 0, 0, 100, 0, true, false, true}});
}

TEST(Grid_renderer, recomputing_while_animating_is_a_flag)
{
  auto probe = std::make_shared<Probe>();
  probe->apply_properties({{mr::Grid_property_tag::renderer_flags, mr::Variant(7)}});
  grid_test::Bound_level level(probe, 3857);
  auto d = grid_test::view(Point_2D(0, 0), 100, 800, 600);
  follow(*probe, level, d,
         {{"the first view", 0, 0, 100, 0, true, true, true},
          {"an animated pan far away", 900000, 0, 100, 1, true, true, true}});
}

TEST(Grid_renderer, a_style_change_recomputes_lines_and_labels)
{
  auto probe = std::make_shared<Probe>();
  grid_test::Bound_level level(probe, 3857);
  auto d = grid_test::view(Point_2D(0, 0), 100, 800, 600);
  follow(*probe, level, d, {{"the first view", 0, 0, 100, 0, true, true, true}});
  Style red = probe->style();
  red.line_color = {255, 0, 0, 255};
  probe->set_style(red);
  EXPECT_EQ(probe->style_changes(), 1);
  follow(*probe, level, d, {{"after the change", 0, 0, 100, 0, true, true, true}});
}

TEST(Grid_renderer, a_view_across_the_antimeridian_is_split_in_two)
{
  const double w = grid_test::mercator_world;
  auto probe = std::make_shared<Probe>();
  grid_test::Bound_level level(probe, 3857);
  auto d = grid_test::wrapping(grid_test::view(Point_2D(w / 2, 0), 1000, 800, 600), w);
  auto result = level.calculate(d);
  ASSERT_TRUE(result.first);
  EXPECT_TRUE(result.second->split_extent);
  ASSERT_EQ(probe->map_envelopes.size(), 2u);
  const Envelope_2D& e1 = probe->map_envelopes[0];
  const Envelope_2D& e2 = probe->map_envelopes[1];
  EXPECT_NEAR(e1.xmin, w / 2 - 400000, 1e-3);
  EXPECT_NEAR(e1.xmax, w / 2, 1e-3);
  EXPECT_NEAR(e2.xmin, -w / 2, 1e-3);
  EXPECT_NEAR(e2.xmax, -w / 2 + 400000, 1e-3);
  // Each becomes its own geographic envelope, one at each side of 180.
  ASSERT_EQ(probe->geographic.size(), 2u);
  EXPECT_GT(probe->geographic[0].xmin, 170);
  EXPECT_NEAR(probe->geographic[0].xmax, 179.9999, 1e-9);
  EXPECT_NEAR(probe->geographic[1].xmin, -179.9999, 1e-9);
  EXPECT_LT(probe->geographic[1].xmax, -170);

  // Centred in the world the view is one grown envelope.
  auto centre = grid_test::wrapping(grid_test::view(Point_2D(0, 0), 1000, 800, 600), w);
  auto second = level.calculate(centre);
  EXPECT_FALSE(second.second->split_extent);
  EXPECT_TRUE(probe->map_envelopes[1].is_empty());
  EXPECT_NEAR(probe->map_envelopes[0].get_width(), 1.3 * 800000, 1e-3);
}

// A view one world wide or wider covers every longitude once, and a view
// with a corner on the world's edge keeps the span past it, on maps whose
// edge is the antimeridian and on EPSG:3832, whose edge is at 30° W. Both
// corners of a whole world had unprojected to the edge's longitude, giving
// [179.9999, 179.9999] on web Mercator and nothing on EPSG:3832.
TEST(Grid_renderer, views_to_the_world_edge_keep_their_longitudes)
{
  struct Span {
    double west, east;
  };
  struct Case {
    const char* name;
    int wkid;
    double west_lon; // the view's west edge, as a longitude
    double pixels;   // its width, at `per_world` pixels a world
    double per_world;
    bool wrap;
    std::vector<Span> covered;
  };
  const std::vector<Case> cases = {
      {"3857 one world", 3857, -180, 1024, 1024, true, {{-180, 180}}},
      {"3857 one world, no wrap", 3857, -180, 1024, 1024, false, {{-180, 180}}},
      {"3857 a pixel short", 3857, -180 + 180.0 / 1024, 1023, 1024, true, {{-179.8, 179.8}}},
      {"3857 a pixel over", 3857, -180 - 180.0 / 1024, 1025, 1024, true, {{-180, 180}}},
      {"3857 two worlds", 3857, -360, 2048, 1024, true, {{-180, 180}}},
      {"3857 two worlds, no wrap", 3857, -360, 2048, 1024, false, {{-180, 180}}},
      {"3857 to the east edge", 3857, 170, 100, 3600, true, {{170, 180}}},
      {"3857 from the west edge", 3857, -180, 100, 3600, true, {{-180, -170}}},
      {"4326 one world", 4326, -180, 1024, 1024, true, {{-180, 180}}},
      {"4326 one world, no wrap", 4326, -180, 1024, 1024, false, {{-180, 180}}},
      {"4326 a pixel over", 4326, -180 - 180.0 / 1024, 1025, 1024, true, {{-180, 180}}},
      {"3832 one world", 3832, -30, 1024, 1024, true, {{-180, 180}}},
      {"3832 one world, no wrap", 3832, -30, 1024, 1024, false, {{-180, 180}}},
      {"3832 a pixel short",
       3832,
       -30 + 180.0 / 1024,
       1023,
       1024,
       true,
       {{-180, -30.2}, {-29.8, 180}}},
      {"3832 a pixel over", 3832, -30 - 180.0 / 1024, 1025, 1024, true, {{-180, 180}}},
      {"3832 two worlds", 3832, -210, 2048, 1024, true, {{-180, 180}}},
      // The grown view, 1.3 times as wide, is cut at the edge.
      {"3832 170 E to the edge", 3832, 170, 1600, 3600, false, {{146, 180}, {-180, -30}}},
      {"3832 170 E to the edge, wrapping", 3832, 170, 1600, 3600, true, {{170, 180}, {-180, -30}}},
      {"3832 the edge to 170 W", 3832, -30, 2200, 3600, false, {{-30, 180}, {-180, -137}}},
      {"3832 the edge to 170 W, wrapping", 3832, -30, 2200, 3600, true, {{-30, 180}, {-180, -170}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reference = grid_test::sr(c.wkid);
    const double world = reference->get_pannable_extent().get_width();
    const double upp = world / c.per_world;
    // Longitudes run evenly with x from the world's west edge.
    const Envelope_2D pannable = reference->get_pannable_extent();
    const double edge_lon = c.wkid == 3832 ? -30 : -180;
    double from_edge = c.west_lon - edge_lon;
    if (from_edge < -180)
      from_edge += 360;
    const double west_x = pannable.xmin + from_edge / 360 * world;
    const Point_2D centre(west_x + c.pixels / 2 * upp, 0);
    const double inches = c.wkid == 4326 ? grid_test::inches_per_metre * 111319.49079327357
                                         : grid_test::inches_per_metre;
    auto d = grid_test::view(centre, upp, int(c.pixels), 800, 0, inches);
    if (c.wrap)
      grid_test::wrapping(d, world);
    auto probe = std::make_shared<Probe>();
    grid_test::Bound_level level(probe, reference);
    ASSERT_TRUE(level.calculate(d).first);
    // Every whole degree's middle away from a span's ends is in one
    // envelope if covered, in none if not.
    std::string wrong;
    for (double lon = -179.5; lon < 180; lon += 1) {
      bool inside = false, near_end = false;
      for (const Span& s : c.covered) {
        inside = inside || (s.west < lon && lon < s.east);
        near_end = near_end || std::fabs(lon - s.west) < 1 || std::fabs(lon - s.east) < 1;
      }
      if (near_end && !(lon < -179 || lon > 179))
        continue;
      int holding = 0;
      for (const Envelope_2D& g : probe->geographic)
        holding += g.xmin < lon && lon < g.xmax;
      if (holding != (inside ? 1 : 0))
        wrong += " " + std::to_string(lon) + " in " + std::to_string(holding);
    }
    EXPECT_EQ(wrong, "");
  }
}

TEST(Grid_renderer, lines_of_one_style_and_width_share_a_sequence)
{
  auto probe = std::make_shared<Probe>();
  grid_test::Bound_level level(probe, 3857);
  auto factory =
      probe->lines_buffer()->create_sequence_factory(mr::Sequence_factory_mode::all, -1, 10);
  mr::Grid_renderer::Grid_sequences q(factory);
  Style thin;
  Style wide;
  wide.line_width = 5;
  q.add_to_buffer(Point_2D(0, 0), Point_2D(100, 0), thin);
  q.add_to_buffer(Point_2D(0, 10), Point_2D(100, 10), thin);
  EXPECT_EQ(q.line_sequences().size(), 1u);
  const std::vector<Point_2D> bent = {Point_2D(0, 0), Point_2D(50, 50), Point_2D(100, 0)};
  q.add_to_buffer(bent, wide);
  EXPECT_EQ(q.line_sequences().size(), 2u);
  EXPECT_EQ(q.line_count(), 3);
  // Fewer than two points add nothing.
  q.add_to_buffer(std::vector<Point_2D>{Point_2D(1, 1)}, wide);
  EXPECT_EQ(q.line_count(), 3);
}

TEST(Grid_renderer, a_sequence_gets_its_lines_in_order_with_their_colours)
{
  // Gathered lines reach the sequence as if each were added on its own: the
  // same vertices, in the order added, each in its style's colour.
  auto probe = std::make_shared<Probe>();
  grid_test::Bound_level level(probe, 3857);
  auto factory =
      probe->lines_buffer()->create_sequence_factory(mr::Sequence_factory_mode::all, -1, 10);
  Style white, red, bent = white;
  red.line_color = {255, 0, 0, 255};
  const std::vector<std::pair<const Style*, std::vector<Point_2D>>> lines = {
      {&white, {Point_2D(0, 0), Point_2D(100, 0)}},
      {&white, {Point_2D(0, 10), Point_2D(50, 10), Point_2D(50, 10), Point_2D(100, 60)}},
      {&red, {Point_2D(0, 20), Point_2D(100, 20)}},
      {&red, {Point_2D(0, 30), Point_2D(100, 30)}},
      {&white, {Point_2D(0, 40), Point_2D(100, 40)}},
      {&bent, {Point_2D(0, 50), Point_2D(100, 50)}},
  };
  mr::Grid_renderer::Grid_sequences q(factory);
  for (const auto& line : lines)
    q.add_to_buffer(line.second, *line.first);
  ASSERT_EQ(q.line_sequences().size(), 1u);
  const auto& got = q.line_sequences().begin()->second->vertices();

  // One by one, as a sequence is filled without gathering.
  const auto first = std::make_shared<Wexo_ostrel::Geometry::Polyline>();
  first->add_path(lines[0].second.data(), 2, true);
  mr::Sequence_z_order order;
  order.secondary = 2;
  auto want = factory->create_line_sequence(white.line_symbol(), first, order, 0,
                                            mr::Line_connector_mode::as_symbol);
  ASSERT_TRUE(want);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    Wexo_ostrel::Geometry::Polyline one;
    one.add_path(lines[i].second.data(), int(lines[i].second.size()), true);
    const auto& symbol = lines[i].first->line_symbol();
    want->add_lines_without_connectors(factory->line_glyph(*symbol), one, symbol->color(),
                                       factory->resolution());
  }
  EXPECT_EQ(got.words(), want->vertices().words());
  EXPECT_GT(got.vertex_count(), 6 * 6);
}

TEST(Grid_renderer, lines_and_labels_of_one_pulse_are_capped)
{
  auto probe = std::make_shared<Probe>();
  grid_test::Bound_level level(probe, 3857);
  auto factory =
      probe->lines_buffer()->create_sequence_factory(mr::Sequence_factory_mode::all, -1, 10);
  mr::Grid_renderer::Grid_sequences q(factory);
  Style s;
  for (int i = 0; i < mr::Grid_renderer::max_lines_per_pulse + 5; ++i)
    q.add_to_buffer(Point_2D(0, i), Point_2D(100, i), s);
  EXPECT_EQ(q.line_count(), mr::Grid_renderer::max_lines_per_pulse);
  EXPECT_TRUE(q.capped());
}

} // namespace
