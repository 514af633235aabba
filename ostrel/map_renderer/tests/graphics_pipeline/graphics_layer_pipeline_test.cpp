// The GPU graphics layer bound to a map: binding builds what was added
// before, unbinding empties the queue and rebinding builds again; a
// batch's null entries leave every graphic around them its own build; queued
// work is merged per graphic and dropped with the graphic; the changes that
// rebuild many graphics rebuild only those they concern; removing an
// attribute the renderer reads rebuilds its graphic; prepare keeps
// sequences through map motion and rebuilds after it, rebuilds everything
// when wrap-around toggles and filters by the time extent. Builds are
// counted by the layer.
#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "common/exception.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/graphics_pipeline/unique_value_renderer.h"
#include "map_renderer/renderer.h"
#include "map_renderer/resource_request_manager.h"
#include "map_renderer/symbol.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"
#include "../map_test_support.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using map_renderer_test::Running_map;
using Graphics = std::vector<std::shared_ptr<mr::Graphic>>;

// Reaches the queue directly, to ask for two kinds of work in one go.
class Probe_layer : public mr::Graphics_layer {
public:
  Probe_layer() : Graphics_layer(nullptr) {}
  void queue(const std::shared_ptr<mr::Graphic>& g,
             std::initializer_list<Sequence_update_type> types)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto type : types)
      create_or_replace_sequences_for_graphic_async_(g, type);
  }
};

std::shared_ptr<mr::Graphic_2D> marker_at(double x, double y)
{
  return mr::Graphic_2D::create(mr::Simple_marker_symbol::create(
                                    mr::Simple_marker_symbol::Style::square, 6, {255, 0, 0, 255}),
                                std::make_shared<geo::Point>(x, y));
}

std::shared_ptr<mr::Graphic_2D> line_across(double y)
{
  auto line = std::make_shared<geo::Polyline>();
  line->start_path(50, y);
  line->line_to(600, y);
  return mr::Graphic_2D::create(
      mr::Simple_line_symbol::create({0, 0, 255, 255}, 3, mr::Simple_line_symbol::Style::solid),
      line);
}

testing::AssertionResult wait_until_built(mr::Graphics_layer& layer)
{
  return gavlin_test::wait_until("the layer's builds", [&] { return !layer.processing_(); });
}

struct Bound_layer {
  explicit Bound_layer(std::shared_ptr<mr::Graphics_layer> l = mr::Graphics_layer::create(nullptr))
      : layer(std::move(l))
  {
    layer->initialize(nullptr, nullptr, nullptr);
  }
  void bind() { EXPECT_TRUE(running.map->add_layer(layer)); }
  // The layer sits after the map's own drawing layer. An unbind asked for
  // while the update task holds the binding runs when the task lets go.
  void unbind()
  {
    running.map->remove_layer(1);
    EXPECT_TRUE(
        gavlin_test::wait_until("the layer to be unbound", [this] { return !layer->is_bound(); }));
  }
  std::uint64_t full() const { return layer->build_counts().full; }
  std::uint64_t refreshed() const { return layer->build_counts().scale_dependent; }

  Running_map running;
  std::shared_ptr<mr::Graphics_layer> layer;
};

std::shared_ptr<mr::Display_properties> view(double units_per_pixel, bool wrap = false)
{
  // 96 pixels per inch and a map unit of one inch: the scale is 96 times
  // the units per pixel... as far as the layer is concerned only the units
  // per pixel and the flags matter.
  auto dp = mr::Display_properties::create(1.0 / 96.0, {320, 240}, 96.0, 0.0, 64, 48, 96);
  dp->set_units_per_pixel(units_per_pixel);
  dp->set_wrap_around_boundary(wrap ? 360.0 : 0.0);
  dp->set_wrap_around(wrap);
  dp->compute_world_origin();
  return dp;
}

bool prepare(mr::Graphics_layer& layer, const std::shared_ptr<mr::Display_properties>& dp)
{
  std::shared_ptr<mr::Drawable::Render_properties> rp;
  return layer.prepare(rp, dp);
}

TEST(Graphics_layer_bound, graphics_added_before_binding_are_built_once_bound)
{
  Bound_layer b;
  auto a = marker_at(100, 100), c = marker_at(200, 200);
  const int ia = b.layer->add_graphic(a), ic = b.layer->add_graphic(c);
  EXPECT_FALSE(b.layer->processing_()) << "nothing is queued while unbound";
  b.bind();
  EXPECT_EQ(a->id(), ia);
  EXPECT_EQ(c->id(), ic);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_TRUE(a->has_sequences());
  EXPECT_TRUE(c->has_sequences());
  EXPECT_EQ(b.full(), 2u);

  // The default mode draws through a plain buffer that uploads at most
  // every 40 ms.
  auto buffer = b.layer->graphic_buffer();
  ASSERT_TRUE(buffer);
  EXPECT_FALSE(std::dynamic_pointer_cast<mr::Immediate_graphic_buffer>(buffer));
  EXPECT_DOUBLE_EQ(buffer->update_interval_ms(), 40.0);
  Bound_layer other(mr::Graphics_layer::create(nullptr, 2));
  other.bind();
  EXPECT_TRUE(
      std::dynamic_pointer_cast<mr::Immediate_graphic_buffer>(other.layer->graphic_buffer()));
}

TEST(Graphics_layer_bound, unbinding_empties_the_queue_and_rebinding_builds_again)
{
  Bound_layer b;
  b.bind();
  Graphics many;
  for (int i = 0; i < 500; ++i)
    many.push_back(marker_at(10 + i, 10 + i % 400));
  int first = 0, last = 0;
  b.layer->add_graphics(many, first, last);
  b.unbind();
  EXPECT_FALSE(b.layer->processing_());
  EXPECT_EQ(b.layer->pending_sequence_updates(), 0u);
  EXPECT_FALSE(b.layer->graphic_buffer());
  const auto built_before = b.full();

  b.bind();
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built_before + 500);
  for (const auto& g : many)
    ASSERT_TRUE(static_cast<mr::Graphic_2D&>(*g).has_sequences());
}

TEST(Graphics_layer_bound, work_asked_twice_is_done_once_in_full)
{
  auto probe = std::make_shared<Probe_layer>();
  Bound_layer b(probe);
  b.bind();
  auto g = line_across(100);
  b.layer->add_graphic(g);
  ASSERT_TRUE(wait_until_built(*b.layer));
  const auto full = b.full(), refreshed = b.refreshed();
  using L = mr::Graphics_layer;
  probe->queue(g, {L::refresh_scale_dependent, L::create_or_replace});
  ASSERT_TRUE(wait_until_built(*b.layer));
  probe->queue(g, {L::create_or_replace, L::refresh_scale_dependent});
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), full + 2);
  EXPECT_EQ(b.refreshed(), refreshed);
}

// Null entries of a batch are skipped; the graphics around them are each
// stored with their own id and built, once, in both build modes.
TEST(Graphics_layer_bound, a_batch_with_gaps_builds_every_graphic_in_it)
{
  for (const int queued : {1, 0}) {
    SCOPED_TRACE(queued ? "queued builds" : "builds at once");
    Bound_layer b;
    b.layer->set_asynchronous_rebuild(queued);
    b.bind();
    const Graphics stored{marker_at(100, 100), line_across(200), marker_at(300, 150),
                          marker_at(400, 50)};
    const Graphics batch{nullptr, stored[0], nullptr,   stored[1], nullptr,
                         nullptr, stored[2], stored[3], nullptr};
    int first = 0, last = 0;
    b.layer->add_graphics(batch, first, last);
    ASSERT_EQ(last - first, 3);
    ASSERT_TRUE(wait_until_built(*b.layer));
    EXPECT_EQ(b.full(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const auto& g = static_cast<mr::Graphic_2D&>(*stored[i]);
      EXPECT_EQ(g.id(), first + static_cast<int>(i));
      EXPECT_TRUE(g.has_sequences()) << "graphic " << i;
      EXPECT_EQ(b.layer->get_geometry(g.id()), g.geometry()) << "graphic " << i;
    }
  }
}

// Throws for graphics marked "broken", as a dictionary renderer does for an
// attribute its labels cannot write; gives the others its marker.
class Failing_renderer : public mr::Renderer {
public:
  Failing_renderer() : Renderer(mr::Renderer_type::simple) {}
  std::shared_ptr<mr::Symbol> get_symbol(const std::shared_ptr<mr::Graphic_base>& g) const override
  {
    if (!g->get_attribute("broken").is_empty())
      throw Wexo_ostrel::Common::Conversion_failed_exception("Data type Unknown",
                                                             Wexo_ostrel::Common::component_common);
    return symbol_;
  }
  void from_JSON(const std::string&) override {}
  void from_JSON(Wexo_ostrel::Common::JSON_parser&) override {}
  std::string to_JSON() const override { return "{}"; }
  std::shared_ptr<mr::Renderer> clone() const override { return nullptr; }
  geo::Envelope_2D get_symbol_envelope() const override { return symbol_->get_inflate_envelope(); }
  const std::shared_ptr<mr::Symbol>&
  get_symbol(const Wexo_ostrel::Geodatabase::Cursor&,
             const std::unordered_set<std::string>&) const override
  {
    return symbol_;
  }
  void get_symbols_(std::list<std::shared_ptr<mr::Symbol>>&) const override {}
  void query_symbols_(std::list<std::shared_ptr<mr::Symbol>>&) override {}
  bool uses_attribute(const std::string& name) const override { return name == "broken"; }

private:
  std::shared_ptr<mr::Symbol> symbol_ =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 6, {0, 0, 0, 255});
};

// A graphic whose symbol cannot be made is left undrawn, once, with a log
// line: the graphics queued behind it, and those added later, are built.
TEST(Graphics_layer_bound, a_graphic_whose_symbol_fails_leaves_the_others_built)
{
  std::vector<std::string> lines;
  std::mutex lines_mutex;
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string& tag, const std::string& text) {
    std::lock_guard<std::mutex> lock(lines_mutex);
    lines.push_back(tag + ": " + text);
  });
  Bound_layer b;
  b.layer->set_renderer(std::make_shared<Failing_renderer>());
  const auto at = [](double x) {
    return mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(x, 100));
  };
  const Graphics before{at(100), at(200), at(300)};
  before[0]->set_attribute("broken", mr::Variant(true));
  for (const auto& g : before)
    b.layer->add_graphic(g);
  b.bind();
  ASSERT_TRUE(wait_until_built(*b.layer));
  const std::shared_ptr<mr::Graphic> later = at(400);
  b.layer->add_graphic(later);
  ASSERT_TRUE(wait_until_built(*b.layer));
  Wexo_ostrel::Platform::set_log_hook({});

  EXPECT_FALSE(static_cast<mr::Graphic_2D&>(*before[0]).has_sequences());
  for (const auto& g : Graphics{before[1], before[2], later})
    EXPECT_TRUE(static_cast<mr::Graphic_2D&>(*g).has_sequences()) << "graphic " << g->id();
  EXPECT_EQ(b.layer->pending_sequence_updates(), 0u);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Ostrel: Exception thrown in Graphics_layer::sequence_update_task_() - "
                       "\"Conversion failed exception\" @ \"Data type Unknown\""});
}

// A drawn graphic whose values its renderer comes to refuse is left
// undrawn as well, where the symbol drawn for its old values stayed; the
// values taken back draw it again.
TEST(Graphics_layer_bound, a_drawn_graphic_whose_symbol_then_fails_is_left_undrawn)
{
  std::vector<std::string> lines;
  std::mutex lines_mutex;
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string&, const std::string& text) {
    std::lock_guard<std::mutex> lock(lines_mutex);
    lines.push_back(text);
  });
  Bound_layer b;
  b.layer->set_renderer(std::make_shared<Failing_renderer>());
  const auto g = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(100, 100));
  const int id = b.layer->add_graphic(g);
  b.bind();
  ASSERT_TRUE(wait_until_built(*b.layer));
  ASSERT_TRUE(g->has_sequences());
  b.layer->set_attribute(id, "broken", mr::Variant(true),
                         mr::Graphics_container::symbology_may_change);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_FALSE(g->has_sequences());
  b.layer->remove_attribute(id, "broken");
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_TRUE(g->has_sequences());
  Wexo_ostrel::Platform::set_log_hook({});
  EXPECT_EQ(lines.size(), 1u);
}

TEST(Graphics_layer_bound, a_removed_graphic_is_never_built_afterwards)
{
  Bound_layer b;
  b.bind();
  Graphics many;
  for (int i = 0; i < 400; ++i)
    many.push_back(marker_at(10 + i, 100));
  int first = 0, last = 0;
  b.layer->add_graphics(many, first, last);
  std::vector<int> gone;
  for (int id = first + 200; id <= last; ++id)
    gone.push_back(id);
  b.layer->remove_graphics(gone);
  ASSERT_TRUE(wait_until_built(*b.layer));
  for (std::size_t i = 200; i < many.size(); ++i)
    ASSERT_FALSE(static_cast<mr::Graphic_2D&>(*many[i]).has_sequences()) << i;
  EXPECT_LE(b.full(), 400u);
}

TEST(Graphics_layer_bound, layer_wide_changes_rebuild_only_what_they_concern)
{
  Bound_layer b;
  b.bind();
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i)
    ids.push_back(b.layer->add_graphic(marker_at(100 + 50 * i, 200)));
  ASSERT_TRUE(wait_until_built(*b.layer));
  auto built = b.full();

  // A halo needs no rebuild for a marker; a selection symbol does, for the
  // selected graphics only.
  b.layer->select_graphic(ids[1], true);
  b.layer->select_graphic(ids[3], true);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built);
  b.layer->set_selection_symbol(
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::x, 9, {0, 255, 0, 255}));
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built + 2);

  built = b.full();
  b.layer->set_marker_anchor_mode(mr::Graphics_layer::marker_offset);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built + 5);
  b.layer->set_marker_anchor_mode(mr::Graphics_layer::marker_offset);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built + 5) << "the same mode again rebuilds nothing";
}

// The kinds of sequence a graphic is drawn with now.
std::vector<int> sequence_types(const mr::Graphic_2D& g)
{
  std::vector<int> types;
  if (g.multi_sequence())
    g.multi_sequence()->for_each(
        [&](const std::shared_ptr<mr::Sequence>& s) { types.push_back(s->type()); });
  return types;
}

TEST(Graphics_layer_bound, a_selected_graphic_is_built_from_the_selection_symbol)
{
  Bound_layer b;
  b.bind();
  auto a = marker_at(100, 200), c = marker_at(200, 200);
  const int ia = b.layer->add_graphic(a);
  b.layer->add_graphic(c);
  ASSERT_TRUE(wait_until_built(*b.layer));
  const std::vector<int> marker{mr::sequence_type_point};
  ASSERT_EQ(sequence_types(*a), marker);

  // A text as the selection symbol: what the selected graphic is built
  // from shows in the kind of its sequences.
  b.layer->set_selection_symbol(
      mr::Texture_font_symbol::create("Sel", {"DejaVu Sans", 10.0f, 16}, {}));
  b.layer->select_graphic(ia, true);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(sequence_types(*a), std::vector<int>{mr::sequence_type_text});
  EXPECT_EQ(sequence_types(*c), marker);

  b.layer->select_graphic(ia, false);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(sequence_types(*a), marker);
}

TEST(Graphics_layer_bound, a_late_picture_rebuilds_exactly_the_graphics_waiting_for_it)
{
  Bound_layer b;
  b.bind();
  const auto picture = [](const char* url) {
    auto symbol = mr::Picture_marker_symbol::create();
    symbol->set_url(url);
    return symbol;
  };
  // No picture can be fetched here: the graphics wait with placeholders.
  auto a = picture("http://127.0.0.1:9/a.png"), other = picture("http://127.0.0.1:9/b.png");
  b.layer->add_graphic(mr::Graphic_2D::create(a, std::make_shared<geo::Point>(10.0, 10.0)));
  b.layer->add_graphic(mr::Graphic_2D::create(a, std::make_shared<geo::Point>(20.0, 10.0)));
  b.layer->add_graphic(mr::Graphic_2D::create(other, std::make_shared<geo::Point>(30.0, 10.0)));
  b.layer->add_graphic(marker_at(40, 10));
  ASSERT_TRUE(wait_until_built(*b.layer));
  const auto built = b.full();
  ASSERT_EQ(built, 4u);

  b.layer->bind_to_symbol(a, nullptr);
  // The rebuild is queued from a task of its own: once the two graphics of
  // the picture are rebuilt and the layer is idle, nothing more may follow.
  ASSERT_TRUE(gavlin_test::wait_until("the picture's graphics rebuilt",
                                      [&] { return b.full() >= built + 2; }));
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built + 2);
}

// A map may go while the host has not answered for a picture its layer
// asked for (an application closing during a download): the map and its
// pipeline go with it, and nothing the waiting request holds keeps them.
TEST(Graphics_layer_bound, a_map_goes_while_a_picture_is_still_asked_for)
{
  struct Unanswered : mr::Resource_request_callback {
    void request_resource(const std::string&) override {}
  };
  const std::string url = "http://127.0.0.1:9/never.png";
  std::weak_ptr<mr::Map> map;
  std::weak_ptr<mr::Vector_pipeline> pipeline;
  std::weak_ptr<mr::Graphics_layer> layer;
  {
    Bound_layer b;
    b.running.map->initialize_resource_request_manager(std::make_shared<Unanswered>());
    b.bind();
    auto picture = mr::Picture_marker_symbol::create();
    picture->set_url(url);
    b.layer->add_graphic(mr::Graphic_2D::create(picture, std::make_shared<geo::Point>(10.0, 10.0)));
    ASSERT_TRUE(wait_until_built(*b.layer));
    ASSERT_TRUE(b.running.map->vector_pipeline()->resource_request_manager()->is_pending(url));
    map = b.running.map;
    pipeline = b.running.map->vector_pipeline();
    layer = b.layer;
  }
  // A worker of the map's may still be letting go of its last task; a
  // cycle through the waiting request would hold them for ever.
  EXPECT_TRUE(gavlin_test::wait_until("the map to go", [&] { return map.expired(); }));
  EXPECT_TRUE(pipeline.expired());
  EXPECT_TRUE(layer.expired());
}

TEST(Graphics_layer_bound, geometry_changes_move_points_and_rebuild_the_rest)
{
  Bound_layer b;
  b.bind();
  auto g = marker_at(100, 100);
  const int id = b.layer->add_graphic(g);
  ASSERT_TRUE(wait_until_built(*b.layer));
  const auto group = g->multi_sequence();
  const auto built = b.full();
  b.layer->set_geometry(id, std::make_shared<geo::Point>(150.0, 120.0));
  EXPECT_EQ(g->multi_sequence(), group) << "moved, not rebuilt";
  EXPECT_DOUBLE_EQ(static_cast<const geo::Point&>(*g->geometry()).get_x(), 150);

  auto line = std::make_shared<geo::Polyline>();
  line->start_path(0, 0);
  line->line_to(100, 100);
  b.layer->set_geometry(id, line);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built + 1);

  // Hints that the symbology stays never rebuild.
  b.layer->set_attribute(id, "kind", mr::Variant(3), mr::Graphics_container::symbology_unchanged);
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), built + 1);
}

// The renderer picks the symbol by "kind": removing it picks the default,
// so the graphic is rebuilt; removing what the renderer never reads is not.
TEST(Graphics_layer_bound, removing_an_attribute_the_renderer_reads_rebuilds_the_graphic)
{
  using Remove = std::function<void(mr::Graphics_layer&, int)>;
  const struct {
    const char* name;
    Remove remove;
    std::uint64_t rebuilds;
  } cases[] = {
      {"the key removed", [](mr::Graphics_layer& l, int id) { l.remove_attribute(id, "kind"); }, 1},
      {"the key among others",
       [](mr::Graphics_layer& l, int id) {
         l.remove_attributes(id, {"note", "kind"});
       },
       1},
      {"another removed", [](mr::Graphics_layer& l, int id) { l.remove_attribute(id, "note"); }, 0},
      {"others only",
       [](mr::Graphics_layer& l, int id) {
         l.remove_attributes(id, {"note", "x"});
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bound_layer b;
    auto renderer = mr::Unique_value_renderer::create();
    renderer->set_attribute_fields({"kind"});
    renderer->set_default_symbol(
        mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::x, 9, {0, 0, 0, 255}));
    mr::Unique_value_info info;
    info.values = {"a"};
    info.symbol = mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 6,
                                                   {255, 0, 0, 255});
    renderer->add_unique_value_info(info);
    b.layer->set_renderer(renderer);
    b.bind();
    auto g = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(100, 100));
    g->set_attribute("kind", mr::Variant(std::string("a")));
    g->set_attribute("note", mr::Variant(std::string("n")));
    const int id = b.layer->add_graphic(g);
    ASSERT_TRUE(wait_until_built(*b.layer));
    const auto built = b.full();
    c.remove(*b.layer, id);
    ASSERT_TRUE(wait_until_built(*b.layer));
    EXPECT_EQ(b.full(), built + c.rebuilds);
    EXPECT_TRUE(g->has_sequences());
  }
}

TEST(Graphics_layer_bound, moves_wrap_into_the_central_world)
{
  Bound_layer b;
  b.bind();
  auto g = marker_at(0, 0);
  const int id = b.layer->add_graphic(g);
  ASSERT_TRUE(wait_until_built(*b.layer));
  prepare(*b.layer, view(1.0, true));
  b.layer->move_graphic(id, 190, 5);
  EXPECT_DOUBLE_EQ(static_cast<const geo::Point&>(*g->geometry()).get_x(), -170);
  // The move queues a rebuild; a task still waiting when the program ends
  // is lost with its memory.
  ASSERT_TRUE(wait_until_built(*b.layer));
}

TEST(Graphics_layer_bound, hiding_the_layer_completes_waiting_hit_tests_with_nothing)
{
  Bound_layer b;
  b.bind();
  b.layer->add_graphic(marker_at(320, 240));
  std::promise<std::size_t> done;
  b.layer->hit_test(
      mr::Hit_testable::construct_circle(32, 24, 4),
      [&](const std::shared_ptr<mr::Hit_testable::Hit_test_request>& r) {
        done.set_value(r->results.size());
      },
      0);
  b.layer->set_visible(false);
  auto answer = done.get_future();
  ASSERT_EQ(answer.wait_for(gavlin_test::wait_limit), std::future_status::ready);
  EXPECT_EQ(answer.get(), 0u);
}

TEST(Graphics_layer_bound, prepare_out_of_range_only_consumes_the_redraw_flag)
{
  Bound_layer b;
  b.bind();
  b.layer->add_graphic(line_across(100));
  ASSERT_TRUE(wait_until_built(*b.layer));
  prepare(*b.layer, view(10.0));
  const auto full = b.full(), refreshed = b.refreshed();
  b.layer->set_maximum_scale(1e12);
  b.layer->set_changed(true);
  EXPECT_TRUE(prepare(*b.layer, view(20.0)));
  EXPECT_FALSE(prepare(*b.layer, view(40.0)));
  EXPECT_EQ(b.full(), full);
  EXPECT_EQ(b.refreshed(), refreshed);
}

TEST(Graphics_layer_bound, motion_keeps_sequences_until_it_ends)
{
  Bound_layer b;
  b.bind();
  // A selected line of several segments is drawn with joins, whose look
  // depends on the scale.
  auto line = line_across(100);
  static_cast<geo::Polyline&>(*line->geometry()).line_to(600, 300);
  line->set_selected(true);
  auto marker = marker_at(300, 300);
  b.layer->add_graphic(line);
  b.layer->add_graphic(marker);
  ASSERT_TRUE(wait_until_built(*b.layer));
  prepare(*b.layer, view(10.0));
  ASSERT_TRUE(wait_until_built(*b.layer));
  ASSERT_TRUE(line->has_scale_dependent_sequences());
  ASSERT_FALSE(marker->has_scale_dependent_sequences());
  const auto full = b.full(), refreshed = b.refreshed();

  // Zooming out by animation: three steps, nothing rebuilt on the way.
  for (double upp : {12.0, 14.0, 16.0}) {
    auto dp = view(upp);
    dp->change_animating(1);
    prepare(*b.layer, dp);
    EXPECT_FALSE(b.layer->processing_());
  }
  EXPECT_EQ(b.refreshed(), refreshed);
  // The end: the scale-dependent graphic alone, once.
  EXPECT_TRUE(prepare(*b.layer, view(16.0)));
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.refreshed(), refreshed + 1);
  EXPECT_EQ(b.full(), full);
  prepare(*b.layer, view(16.0));
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.refreshed(), refreshed + 1);

  // Turning wrap-around on rebuilds every graphic.
  prepare(*b.layer, view(16.0, true));
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_EQ(b.full(), full + 2);
}

// The vertices of a graphic's scale-dependent lines: map position, then
// offset in pixels, for each vertex.
std::vector<float> line_vertices(const mr::Graphic_2D& g)
{
  std::vector<float> out;
  if (!g.multi_sequence())
    return out;
  g.multi_sequence()->for_each([&](const std::shared_ptr<mr::Sequence>& m) {
    if (m->type() != mr::sequence_type_line || !m->scale_dependent())
      return;
    for (int i = 0, n = m->vertices().vertex_count(); i < n; ++i)
      for (int word = 0; word < 4; ++word)
        out.push_back(m->vertices().get_float(i, word));
  });
  return out;
}

bool offsets_in_pixels(const std::vector<float>& vertices)
{
  for (std::size_t i = 0; i + 3 < vertices.size(); i += 4)
    if (vertices[i + 2] != 0.0f || vertices[i + 3] != 0.0f)
      return true;
  return false;
}

// While the map zooms out by animation, line widths and joins would grow
// on screen with the pixels they are drawn in: their offsets go into map
// units once, on the first step. Zooming in leaves them as built.
TEST(Graphics_layer_bound, zooming_out_in_motion_puts_line_offsets_into_map_units_once)
{
  Bound_layer b;
  b.bind();
  auto line = line_across(100);
  static_cast<geo::Polyline&>(*line->geometry()).line_to(600, 300);
  line->set_selected(true);
  b.layer->add_graphic(line);
  ASSERT_TRUE(wait_until_built(*b.layer));
  prepare(*b.layer, view(10.0));
  ASSERT_TRUE(wait_until_built(*b.layer));
  ASSERT_TRUE(line->has_scale_dependent_sequences());
  const std::vector<float> built = line_vertices(*line);
  ASSERT_TRUE(offsets_in_pixels(built));

  auto moving = [](double upp) {
    auto dp = view(upp);
    dp->change_animating(1);
    return dp;
  };
  for (double upp : {8.0, 6.0}) {
    prepare(*b.layer, moving(upp));
    EXPECT_EQ(line_vertices(*line), built) << "zooming in to " << upp;
  }
  prepare(*b.layer, view(6.0));
  ASSERT_TRUE(wait_until_built(*b.layer));
  ASSERT_TRUE(offsets_in_pixels(line_vertices(*line)));

  prepare(*b.layer, moving(8.0));
  const std::vector<float> converted = line_vertices(*line);
  ASSERT_FALSE(converted.empty());
  EXPECT_FALSE(offsets_in_pixels(converted));
  for (double upp : {10.0, 12.0}) {
    prepare(*b.layer, moving(upp));
    EXPECT_EQ(line_vertices(*line), converted) << "zooming out to " << upp;
  }
  // The end of the motion builds them again for the new scale.
  prepare(*b.layer, view(12.0));
  ASSERT_TRUE(wait_until_built(*b.layer));
  EXPECT_TRUE(offsets_in_pixels(line_vertices(*line)));
}

TEST(Graphics_layer_bound, a_new_time_extent_hides_graphics_outside_it)
{
  Bound_layer b;
  b.layer->set_time_aware(true);
  b.layer->set_start_time_field("t");
  b.bind();
  auto early = marker_at(100, 100), late = marker_at(200, 200);
  early->set_attribute("t", mr::Variant(static_cast<long long>(1000)));
  late->set_attribute("t", mr::Variant(static_cast<long long>(5000)));
  b.layer->add_graphic(early);
  b.layer->add_graphic(late);
  ASSERT_TRUE(wait_until_built(*b.layer));
  auto dp = view(10.0);
  dp->set_time_extent({0, 2000});
  dp->set_time_extent_changed(true);
  EXPECT_TRUE(prepare(*b.layer, dp));
  EXPECT_TRUE(early->in_time_extent());
  EXPECT_FALSE(late->in_time_extent());
  EXPECT_FALSE(late->multi_sequence()->visible());
  EXPECT_TRUE(early->multi_sequence()->visible());
}

TEST(Graphics_layer_bound, ten_thousand_adds_return_before_they_are_built)
{
  Bound_layer b;
  b.bind();
  Graphics many;
  for (int i = 0; i < 10000; ++i)
    many.push_back(marker_at(i % 640, (i / 640) * 30));
  int first = 0, last = 0;
  const auto start = std::chrono::steady_clock::now();
  b.layer->add_graphics(many, first, last);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(last - first, 9999);
  // The build runs on the engine's workers: normally still going now, but a
  // caller thread descheduled on a loaded machine may find every batch
  // landed already (and then they are all there).
  const bool building = b.layer->processing_();
  EXPECT_TRUE(building || b.full() == 10000u);
  EXPECT_LT(took, std::chrono::seconds(5));
  // The map is told to draw as batches land (each batch asks for a frame;
  // on a fast machine they may all land before the first pulse).
  int redraws = 0;
  do
    redraws += prepare(*b.layer, view(10.0)) ? 1 : 0;
  while (b.layer->processing_());
  redraws += prepare(*b.layer, view(10.0)) ? 1 : 0;
  EXPECT_GT(redraws, 0);
  EXPECT_EQ(b.full(), 10000u);
}

} // namespace
