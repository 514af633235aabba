// The temporal renderer engine on the canvas graphics layer: which graphic
// of a track is latest and carries the mark, how the mark moves as
// observations come and go, what takes part, the areas redrawn, and the
// track lines a drawing pass puts below the observations.
#include <gtest/gtest.h>

#include "../canvas/graphics_canvas_support.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/temporal_observation_layer.h"
#include "map_renderer/temporal_renderer_engine.h"

namespace {

using namespace graphics_canvas_test;
using geo::Envelope_2D;

bool is_latest(const std::shared_ptr<mr::Graphic>& g)
{
  return mr::Temporal_renderer::is_latest_mark(g->get_attribute("latest"));
}

std::shared_ptr<mr::Simple_renderer> renderer_of(std::shared_ptr<mr::Symbol> symbol)
{
  auto r = mr::Simple_renderer::create();
  r->set_symbol(symbol);
  return r;
}

// A canvas layer whose temporal renderer reads "t" and "track".
struct Tracks_on_map : Layer_on_map {
  explicit Tracks_on_map(bool with_track_lines = true)
  {
    renderer->set_track_id_field("track");
    renderer->set_observation_renderer(renderer_of(observation_symbol));
    renderer->set_latest_observation_renderer(renderer_of(latest_symbol));
    if (with_track_lines)
      renderer->set_track_renderer(renderer_of(line_symbol));
    layer->set_start_time_field("t");
    layer->set_time_aware(true);
    layer->set_renderer(renderer);
  }
  std::shared_ptr<mr::Graphic_2D> observe(double x, double y, long long t, mr::Variant track)
  {
    auto g = point_graphic(x, y);
    g->set_attribute("t", mr::Variant(t));
    g->set_attribute("track", track);
    layer->add_graphic(g);
    return g;
  }
  std::vector<std::shared_ptr<mr::Canvas_layer::Item>> draw()
  {
    Keeping_queue queue;
    layer->load_items_for_display_(queue, nullptr, {});
    return queue.posted;
  }

  std::shared_ptr<mr::Symbol> observation_symbol = square(4);
  std::shared_ptr<mr::Symbol> latest_symbol = square(9);
  std::shared_ptr<mr::Symbol> line_symbol = mr::Simple_line_symbol::create();
  std::shared_ptr<mr::Temporal_renderer> renderer = mr::Temporal_renderer::create();
};

TEST(Temporal_renderer_engine, the_mark_follows_the_latest_observation)
{
  Tracks_on_map m;
  auto first = m.observe(10, 10, 100, mr::Variant("a"));
  EXPECT_TRUE(is_latest(first));
  // Equal start times: the greater id is latest.
  auto same_time = m.observe(20, 20, 100, mr::Variant("a"));
  EXPECT_TRUE(is_latest(same_time));
  EXPECT_FALSE(is_latest(first)) << "the mark comes off the one that stops being latest";
  auto newer = m.observe(30, 30, 200, mr::Variant("a"));
  EXPECT_TRUE(is_latest(newer));
  EXPECT_FALSE(is_latest(same_time));
  // An older observation leaves the latest where it was.
  auto older = m.observe(40, 40, 50, mr::Variant("a"));
  EXPECT_FALSE(is_latest(older));
  EXPECT_TRUE(is_latest(newer));
  // Removing the latest promotes the one before it.
  m.layer->remove_graphic(newer->id());
  EXPECT_TRUE(is_latest(same_time));
  // Another track has a latest of its own; a number names a track too.
  auto other = m.observe(50, 50, 10, mr::Variant(7));
  EXPECT_TRUE(is_latest(other));
  EXPECT_TRUE(is_latest(same_time));

  // Drawn with the latest renderer's symbol, the others with the
  // observation symbol.
  for (const auto& item : m.draw()) {
    if (item->geometry->get_geometry_type() == geo::Geometry::enum_polyline)
      continue;
    const bool latest_place =
        item->geometry == same_time->geometry() || item->geometry == other->geometry();
    EXPECT_EQ(item->symbol, latest_place ? m.latest_symbol : m.observation_symbol);
  }
}

// The engine's pass on a change runs after the change let the layer go: a
// renderer set meanwhile (by another thread, or by a listener told first)
// ends the old engine's part, and its late pass leaves the marks alone.
TEST(Temporal_renderer_engine, an_engine_whose_renderer_was_replaced_leaves_the_marks)
{
  Tracks_on_map m;
  auto a = m.observe(10, 10, 100, mr::Variant("a"));
  ASSERT_TRUE(is_latest(a));
  auto late = mr::Temporal_renderer_engine::create(m.layer, m.renderer);
  m.layer->set_renderer(renderer_of(square(4)));
  ASSERT_TRUE(is_latest(a)) << "replacing the renderer keeps the marks";
  auto b = point_graphic(20, 20);
  b->set_attribute("t", mr::Variant(200));
  b->set_attribute("track", mr::Variant("b"));
  m.layer->add_graphic(b);
  late->on_temporal_graphics_added({b->id()});
  EXPECT_TRUE(is_latest(a));
}

TEST(Temporal_renderer_engine, what_takes_part)
{
  Tracks_on_map m;
  auto track_a = m.observe(10, 10, 100, mr::Variant("a"));
  // Neither time nor track: no part, no mark.
  auto loose = point_graphic(20, 20);
  m.layer->add_graphic(loose);
  EXPECT_FALSE(loose->get_attributes_const_ref().count("latest"));
  // Hidden, or outside the map's window: not an observation.
  auto hidden = point_graphic(30, 30);
  hidden->set_attribute("t", mr::Variant(500));
  hidden->set_attribute("track", mr::Variant("a"));
  hidden->set_visible(false);
  m.layer->add_graphic(hidden);
  EXPECT_FALSE(is_latest(hidden));
  EXPECT_TRUE(is_latest(track_a));
  m.running.map->set_time_extent(mr::Time_extent{0, 150});
  m.running.map->on_pulse_();
  auto too_late = m.observe(40, 40, 300, mr::Variant("a"));
  EXPECT_FALSE(is_latest(too_late));
  EXPECT_TRUE(is_latest(track_a));
}

TEST(Temporal_renderer_engine, a_renderer_that_is_not_temporal_marks_nothing)
{
  Layer_on_map m;
  m.layer->set_start_time_field("t");
  m.layer->set_time_aware(true);
  m.layer->set_renderer(renderer_of(square(4)));
  auto g = point_graphic(10, 10);
  g->set_attribute("t", mr::Variant(100));
  g->set_attribute("track", mr::Variant("a"));
  m.layer->add_graphic(g);
  Keeping_queue queue;
  m.layer->load_items_for_display_(queue, nullptr, {});
  EXPECT_EQ(queue.posted.size(), 1u);
  EXPECT_FALSE(g->get_attributes_const_ref().count("latest"));
}

TEST(Temporal_renderer_engine, one_new_observation_redraws_its_track_neighbours_and_the_old_latest)
{
  Tracks_on_map m;
  auto early = m.observe(100, 100, 100, mr::Variant("a"));
  auto late = m.observe(400, 100, 300, mr::Variant("a"));
  auto far = m.observe(600, 400, 50, mr::Variant("b"));
  m.layer->take_update_envelope_();
  // Between the two in time: both neighbours redrawn, nothing of track b.
  auto middle = m.observe(250, 300, 200, mr::Variant("a"));
  Envelope_2D area = m.layer->take_update_envelope_();
  EXPECT_TRUE(area.contains(geo::Point_2D(100, 100)));
  EXPECT_TRUE(area.contains(geo::Point_2D(250, 300)));
  EXPECT_TRUE(area.contains(geo::Point_2D(400, 100)));
  EXPECT_FALSE(area.contains(geo::Point_2D(600, 400)));
  // The newest: the old latest (its mark goes) is redrawn too.
  auto newest = m.observe(300, 50, 400, mr::Variant("a"));
  area = m.layer->take_update_envelope_();
  EXPECT_TRUE(area.contains(geo::Point_2D(400, 100)));
  EXPECT_TRUE(is_latest(newest));
  EXPECT_FALSE(is_latest(late));
  (void)early, (void)far, (void)middle;
}

TEST(Temporal_renderer_engine, track_lines_are_drawn_below_the_observations)
{
  Tracks_on_map m;
  m.observe(10, 10, 300, mr::Variant("a"));
  m.observe(0, 0, 100, mr::Variant("a"));
  // A track that starts with a polygon: the line starts at its first point.
  auto area = std::make_shared<geo::Polygon>();
  area->start_path(0, 0);
  area->line_to(0, 5);
  area->line_to(5, 5);
  auto polygon = mr::Graphic_2D::create(nullptr, area);
  polygon->set_attribute("t", mr::Variant(10));
  polygon->set_attribute("track", mr::Variant("b"));
  m.layer->add_graphic(polygon);
  m.observe(100, 100, 20, mr::Variant("b"));
  m.observe(200, 100, 30, mr::Variant("b"));
  // Polygons only: a line without vertices, which draws nothing.
  auto lone = mr::Graphic_2D::create(nullptr, area);
  lone->set_attribute("t", mr::Variant(10));
  lone->set_attribute("track", mr::Variant("c"));
  m.layer->add_graphic(lone);

  const auto items = m.draw();
  ASSERT_EQ(items.size(), 2u + 6u) << "two lines, then every observation";
  std::vector<int> vertices;
  for (int i = 0; i < 2; ++i) {
    auto line = std::dynamic_pointer_cast<geo::Polyline>(items[i]->geometry);
    ASSERT_TRUE(line) << i;
    EXPECT_EQ(items[i]->symbol, m.line_symbol);
    vertices.push_back(line->get_point_count());
  }
  EXPECT_EQ(vertices, (std::vector<int>{2, 2})) << "tracks a and b in id order";
  EXPECT_NE(items[2]->symbol, m.line_symbol);
  auto a_line = std::dynamic_pointer_cast<geo::Polyline>(items[0]->geometry);
  EXPECT_EQ(a_line->get_xy(0), geo::Point_2D(0, 0)) << "ordered by time";
  EXPECT_EQ(a_line->get_xy(1), geo::Point_2D(10, 10));
}

TEST(Temporal_renderer_engine, without_a_track_renderer_no_line_but_latest_observations)
{
  Tracks_on_map m(false);
  m.observe(0, 0, 100, mr::Variant("a"));
  auto latest = m.observe(10, 10, 200, mr::Variant("a"));
  const auto items = m.draw();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(is_latest(latest));
  EXPECT_EQ(items[1]->symbol, m.latest_symbol);
}

TEST(Temporal_renderer_engine, a_batch_of_observations_is_grouped_once)
{
  Tracks_on_map m;
  std::vector<std::shared_ptr<mr::Graphic>> batch;
  for (int i = 0; i < 1000; ++i) {
    auto g = point_graphic(i, i);
    g->set_attribute("t", mr::Variant(static_cast<long long>(i)));
    g->set_attribute("track", mr::Variant(std::to_string(i % 10)));
    batch.push_back(g);
  }
  int first = 0, last = 0;
  m.layer->add_graphics(batch, first, last);
  int marked = 0;
  for (const auto& g : batch)
    marked += is_latest(g);
  EXPECT_EQ(marked, 10);
  for (int i = 990; i < 1000; ++i)
    EXPECT_TRUE(is_latest(batch[i])) << i;
  m.layer->remove_all_graphics();
  EXPECT_TRUE(m.layer->latest_observations_().empty());
}

} // namespace

namespace {

// A layer that keeps its track lines between passes, as a GPU layer does:
// its graphics by id, told every changed line.
class Line_keeping_layer : public mr::Layer, public mr::Temporal_observation_layer {
public:
  void run_observation_pass_(const std::function<void()>& pass) override { pass(); }
  std::shared_ptr<mr::Renderer> observation_renderer_() const override { return renderer; }
  std::string observation_start_field_() const override { return "t"; }
  std::string observation_end_field_() const override { return ""; }
  std::int64_t observation_time_offset_() const override { return 0; }
  mr::Time_extent observation_time_extent_() const override { return {}; }
  void visit_observations_(const Visitor& visit) const override
  {
    for (const auto& [id, g] : graphics)
      visit(g);
  }
  bool observation_shown_(const mr::Graphic& g, const mr::Time_extent&) const override
  {
    return g.visible();
  }
  std::shared_ptr<mr::Graphic> find_observation_(int id) const override
  {
    const auto it = graphics.find(id);
    return it == graphics.end() ? nullptr : it->second;
  }
  void redraw_observations_(const std::vector<std::shared_ptr<mr::Graphic>>&) override {}
  void redraw_all_observations_() override {}
  Graphic_set& latest_observations_() override { return latest; }
  bool keeps_track_lines_() const override { return true; }
  void track_line_changed_(const std::string& track,
                           const std::shared_ptr<mr::Graphic>& line) override
  {
    if (line)
      lines[track] = line;
    else
      lines.erase(track);
  }

  int add(double x, long long t, const std::string& track)
  {
    auto g = point_graphic(x, 0);
    g->set_attribute("t", mr::Variant(t));
    g->set_attribute("track", mr::Variant(track));
    g->set_id(next_id);
    graphics[next_id] = g;
    return next_id++;
  }

  std::shared_ptr<mr::Temporal_renderer> renderer = mr::Temporal_renderer::create();
  std::map<int, std::shared_ptr<mr::Graphic>> graphics;
  std::map<std::string, std::shared_ptr<mr::Graphic>> lines;
  Graphic_set latest;
  int next_id = 1;
};

TEST(Temporal_renderer_engine, kept_track_lines_follow_their_tracks_and_go_with_them)
{
  auto layer = std::make_shared<Line_keeping_layer>();
  layer->renderer->set_track_id_field("track");
  layer->renderer->set_track_renderer(renderer_of(mr::Simple_line_symbol::create()));
  auto engine = mr::Temporal_renderer_engine::create(layer, layer->renderer);
  const int a1 = layer->add(0, 1, "a");
  const int a2 = layer->add(10, 2, "a");
  const int b1 = layer->add(50, 1, "b");
  engine->on_temporal_graphics_added({a1, a2, b1});
  ASSERT_EQ(layer->lines.size(), 2u);
  const auto a_line = layer->lines.at("a");
  EXPECT_EQ(std::dynamic_pointer_cast<geo::Polyline>(a_line->geometry())->get_point_count(), 2);
  EXPECT_EQ(a_line->id(), -1) << "lines are no graphics of the layer";
  EXPECT_TRUE(is_latest(layer->graphics.at(a2)));

  // The line is kept and given the new path.
  const int a3 = layer->add(20, 3, "a");
  engine->on_temporal_graphics_added({a3});
  EXPECT_EQ(layer->lines.at("a"), a_line);
  EXPECT_EQ(std::dynamic_pointer_cast<geo::Polyline>(a_line->geometry())->get_point_count(), 3);
  EXPECT_FALSE(is_latest(layer->graphics.at(a2)));

  // A track whose last observation went loses its line.
  layer->graphics.erase(b1);
  engine->on_temporal_graphics_removed({b1});
  EXPECT_EQ(layer->lines.count("b"), 0u);
  // Hidden observations count as gone.
  for (int id : {a1, a2, a3})
    layer->graphics.at(id)->set_visible(false);
  engine->on_temporal_graphics_updated({a1});
  EXPECT_TRUE(layer->lines.empty());
  EXPECT_TRUE(layer->latest.empty());
}

TEST(Temporal_renderer_engine, a_layer_that_does_not_host_the_engine_has_its_changes_recorded)
{
  auto plain = std::make_shared<mr::Layer>();
  auto engine = mr::Temporal_renderer_engine::create(plain, mr::Temporal_renderer::create());
  engine->on_temporal_graphics_added({1, 2});
  engine->on_temporal_graphics_removed({2});
  const auto pending = engine->take_pending();
  EXPECT_EQ(pending.added, (std::vector<int>{1, 2}));
  EXPECT_EQ(pending.removed, std::vector<int>{2});
}

} // namespace
