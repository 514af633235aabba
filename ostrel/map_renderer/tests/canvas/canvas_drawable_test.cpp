// Canvas drawable: what a pulse redraws (whole view, uncovered strips, the
// areas layers asked for, nothing while zooming), drawings merged in
// flight, failures logged, and single-layer drawing into a caller's bitmap.
#include "canvas_drawable_support.h"

#include "common/exception.h"
#include "platform/system_log.h"

#include <atomic>
#include <stdexcept>

namespace {

using namespace canvas_test;
using Wexo_ostrel::Platform::set_log_hook;

TEST(Canvas_drawable, chopping_keeps_the_uncovered_strips_wider_than_64_pixels)
{
  const Envelope_2D old_image(0, 0, 512, 512);
  struct Case {
    const char* what;
    Envelope_2D view;
    std::vector<Envelope_2D> strips;
  } cases[] = {
      {"unmoved", old_image, {}},
      {"256 right", {256, 0, 768, 512}, {{512, 0, 768, 512}}},
      {"256 up and left", {-256, 256, 256, 768}, {{-256, 512, 256, 768}, {-256, 256, 0, 512}}},
      {"64 right: too narrow", {64, 0, 576, 512}, {}},
      {"65 right", {65, 0, 577, 512}, {{512, 0, 577, 512}}},
      {"left the old image", {460, 0, 972, 512}, {{460, 0, 972, 512}}},
      {"no old image", {0, 0, 512, 512}, {{0, 0, 512, 512}}},
  };
  for (const Case& c : cases) {
    const Envelope_2D e = std::string(c.what) == "no old image" ? Envelope_2D() : old_image;
    const auto strips = mr::Canvas_drawable::chop_enevelope_(c.view, e, 1.0);
    ASSERT_EQ(strips.size(), c.strips.size()) << c.what;
    for (std::size_t i = 0; i < strips.size(); ++i)
      EXPECT_EQ(strips[i], c.strips[i]) << c.what << " strip " << i;
  }
}

TEST_F(Drawable_on_map, no_layer_or_no_visible_layer_clears_the_image)
{
  auto blank = std::make_shared<SkBitmap>(make_bitmap(256, 256));
  ASSERT_TRUE(drawable->set_image(blank, Envelope_2D(0, 0, 256, 256), 1.0));
  prepare(view_at(0, 0, 1));
  EXPECT_FALSE(drawable->has_image());

  auto layer = add();
  layer->set_visible(false);
  ASSERT_TRUE(drawable->set_image(blank, Envelope_2D(0, 0, 256, 256), 1.0));
  prepare(view_at(0, 0, 1));
  EXPECT_FALSE(drawable->has_image());
  EXPECT_TRUE(layer->loads().empty());
}

TEST_F(Drawable_on_map, a_pan_loads_only_the_uncovered_strip_and_a_zoom_waits_for_the_resolution)
{
  auto layer = add();
  auto first = view_at(0, 0, 1);
  start(first);
  ASSERT_TRUE(settle());
  ASSERT_EQ(layer->loads().size(), 1u);
  const Envelope_2D q = quantized(*first);
  ASSERT_EQ(layer->loads()[0].size(), 1u);
  EXPECT_TRUE(layer->loads()[0][0].contains(q));
  EXPECT_FALSE(drawable->chunks().empty());

  // 300 units right: the new view reaches one chunk column past the old
  // image; only that column is loaded (grown by a pixel of fringe).
  auto panned = view_at(300, 0, 1);
  prepare(panned);
  ASSERT_TRUE(settle());
  ASSERT_EQ(layer->loads().size(), 2u);
  const Envelope_2D q2 = quantized(*panned);
  ASSERT_EQ(layer->loads()[1].size(), 1u);
  const Envelope_2D strip = layer->loads()[1][0];
  EXPECT_NEAR(strip.xmin, q.xmax, 2);
  EXPECT_NEAR(strip.xmax, q2.xmax, 2);
  EXPECT_NEAR(strip.ymin, q2.ymin, 2);

  // Zooming in: nothing is drawn while the resolution changes, the layer
  // waits, and the first pulse at a settled resolution draws it whole.
  prepare(view_at(300, 0, 0.5));
  ASSERT_TRUE(settle());
  EXPECT_EQ(layer->loads().size(), 2u);
  EXPECT_TRUE(layer->deferred_redraw_());
  auto settled = view_at(300, 0, 0.5);
  settled->set_view_changed(false);
  prepare(settled);
  ASSERT_TRUE(settle());
  ASSERT_EQ(layer->loads().size(), 3u);
  EXPECT_TRUE(layer->loads()[2][0].contains(quantized(*settled)));
  EXPECT_FALSE(layer->deferred_redraw_());
}

TEST_F(Drawable_on_map, update_envelopes_add_regions_until_they_cover_three_quarters)
{
  auto layer = add();
  auto view = view_at(0, 0, 1, 1024);
  start(view);
  ASSERT_TRUE(settle());
  const Envelope_2D q = quantized(*view);
  ASSERT_EQ(layer->loads().size(), 1u);

  struct Case {
    const char* what;
    Envelope_2D update;
    int loads;  // loads added
    bool whole; // loaded the whole view
  } cases[] = {
      {"one chunk", {10, 10, 20, 20}, 1, false},
      {"outside the view less 64 pixels", {q.xmax + 10, 0, q.xmax + 20, 10}, 0, false},
      {"most of the view", {q.xmin, q.ymin, q.xmax - 200, q.ymax}, 1, true},
  };
  for (const Case& c : cases) {
    const std::size_t before = layer->loads().size();
    layer->update(c.update);
    auto same_view = view_at(0, 0, 1, 1024);
    same_view->set_view_changed(false);
    prepare(same_view);
    ASSERT_TRUE(settle()) << c.what;
    const auto loads = layer->loads();
    ASSERT_EQ(loads.size(), before + c.loads) << c.what;
    if (c.loads == 0)
      continue;
    const Envelope_2D loaded = loads.back().front();
    EXPECT_EQ(loaded.contains(q), c.whole) << c.what;
    if (!c.whole) {
      EXPECT_TRUE(loaded.contains(c.update)) << c.what;
    }
  }
}

TEST_F(Drawable_on_map, an_update_is_repeated_in_every_world_copy_the_view_shows)
{
  auto layer = add();
  // A world 2048 units wide seen 4096 units wide: an update near x = 0
  // shows in two copies.
  auto make_view = [] {
    auto v = view_at(0, 0, 1, 4096);
    v->set_wrap_around(true);
    v->set_wrap_around_boundary(2048);
    return v;
  };
  start(make_view());
  ASSERT_TRUE(settle());
  layer->update(Envelope_2D(10, 10, 20, 20));
  auto unmoved = make_view();
  unmoved->set_view_changed(false);
  prepare(unmoved);
  ASSERT_TRUE(settle());
  layer->update(Envelope_2D(10, 10, 20, 20));
  const std::size_t before = layer->loads().size();
  auto again = make_view();
  again->set_view_changed(false);
  prepare(again);
  ASSERT_TRUE(settle());
  const auto loads = layer->loads();
  // Every copy of the update is a region of its own.
  std::size_t pieces = 0;
  for (std::size_t i = before; i < loads.size(); ++i)
    pieces += loads[i].size();
  EXPECT_GE(pieces, 2u);
}

TEST_F(Drawable_on_map, a_broken_world_width_still_draws_the_update)
{
  auto layer = add();
  for (double width : {1e-300, double(NAN)}) {
    auto make_view = [width] {
      auto v = view_at(0, 0, 1, 1024);
      v->set_wrap_around(true);
      v->set_wrap_around_boundary(width);
      return v;
    };
    start(make_view());
    ASSERT_TRUE(settle());
    const std::size_t before = layer->loads().size();
    layer->update(Envelope_2D(10, 10, 20, 20));
    auto unmoved = make_view();
    unmoved->set_view_changed(false);
    prepare(unmoved);
    ASSERT_TRUE(settle()) << width;
    EXPECT_GT(layer->loads().size(), before) << width;
  }
}

TEST_F(Drawable_on_map, no_drawing_without_the_map)
{
  auto layer = add();
  drawable->unbind_drawable_from_map_();
  start(view_at(0, 0, 1));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(layer->loads().empty());
  EXPECT_TRUE(drawable->drawings().empty());
  drawable->bind_drawable_to_map_(running.map);
}

TEST_F(Drawable_on_map, prepare_reports_a_changed_image_once)
{
  // The drawing is held until the pulses that start it are over: a drawing
  // that ends within the pulse that started it is reported by that pulse.
  auto layer = add();
  layer->on_load = [this] { gate.pass(); };
  start(view_at(0, 0, 1));
  ASSERT_TRUE(gate.wait_for_arrivals(1));
  std::shared_ptr<mr::Drawable::Render_properties> unused;
  auto unmoved = view_at(0, 0, 1);
  unmoved->set_view_changed(false);
  EXPECT_FALSE(drawable->prepare(unused, unmoved)) << "nothing changed while drawing";
  gate.open();
  ASSERT_TRUE(settle());
  // The finished drawing's image is reported by the next pulse, and by no
  // later one.
  int reported = 0;
  for (int i = 0; i < 5; ++i)
    reported += drawable->prepare(unused, unmoved) ? 1 << i : 0;
  EXPECT_EQ(reported, 1);
  // A changed modifier marks the drawable dirty, reported once.
  drawable->set_brightness(0.5f);
  EXPECT_TRUE(drawable->prepare(unused, unmoved));
  EXPECT_FALSE(drawable->prepare(unused, unmoved));
}

// Drawing into a caller's bitmap, by both ways of loading.
TEST_F(Drawable_on_map, draw_image_draws_one_visible_layer_into_the_bitmap)
{
  struct Case {
    const char* what;
    bool simplified;
    bool visible;
    float opacity;
    bool drawn;
  } cases[] = {
      {"simplified", true, true, 1, true},
      {"item queue", false, true, 1, true},
      {"hidden", true, false, 1, false},
      {"transparent", false, true, 0, false},
  };
  for (const Case& c : cases) {
    auto layer = std::make_shared<Box_layer>(c.simplified);
    layer->set_visible(c.visible);
    layer->set_opacity(c.opacity);
    auto bitmap = std::make_shared<SkBitmap>(make_bitmap(64, 64));
    EXPECT_EQ(drawable->draw_image(bitmap, layer, view_at(0, 0, 1, 64)), c.drawn) << c.what;
    EXPECT_EQ(pixel(*bitmap, 32, 32)[3] != 0, c.drawn) << c.what;
  }
}

// The loader runs in a task of its own; when it throws, the stream still
// ends and the caller gets its answer instead of waiting for ever.
TEST_F(Drawable_on_map, draw_image_returns_when_the_loader_throws)
{
  std::atomic<int> logged{0};
  set_log_hook([&](int, const std::string&, const std::string& message) {
    logged += message == "Exception thrown - \"disk gone\"";
  });
  auto layer = std::make_shared<Box_layer>(false);
  layer->on_load = [] { throw std::runtime_error("disk gone"); };
  auto bitmap = std::make_shared<SkBitmap>(make_bitmap(64, 64));
  EXPECT_FALSE(drawable->draw_image(bitmap, layer, view_at(0, 0, 1, 64)));
  EXPECT_TRUE(
      gavlin_test::wait_until("the loader's exception to be logged", [&] { return logged > 0; }));
  set_log_hook(nullptr);
  EXPECT_EQ(logged, 1);
  EXPECT_EQ(count_alpha(*bitmap), 0);
}

// Failures inside a task are logged with their kind and cancel the
// drawing; the map goes on.
TEST_F(Drawable_on_map, failures_in_a_draw_task_are_logged_and_cancel_the_drawing)
{
  std::mutex log_mutex;
  std::vector<std::string> log;
  set_log_hook([&](int priority, const std::string& tag, const std::string& message) {
    std::lock_guard<std::mutex> lock(log_mutex);
    if (priority == 6 && tag == "Ostrel")
      log.push_back(message);
  });
  struct Case {
    std::function<void()> fail;
    const char* logged;
  } cases[] = {
      {[] { throw Wexo_ostrel::Common::Invalid_argument_exception("Bad item.", 11); },
       "Exception thrown - Invalid argument"},
      {[] { throw std::runtime_error("disk gone"); }, "Exception thrown - \"disk gone\""},
      {[] { throw 42; }, "Unknown exception thrown in Canvas_drawable::draw_layer_()."},
  };
  auto simplified = add(true);
  auto queued = add(false);
  for (const auto& layer : {simplified, queued}) {
    for (const Case& c : cases) {
      simplified->on_load = nullptr;
      queued->on_load = nullptr;
      layer->on_load = c.fail;
      {
        std::lock_guard<std::mutex> lock(log_mutex);
        log.clear();
      }
      start(view_at(0, 0, 1));
      // A loader that throws still ends its stream: nothing waits for ever.
      ASSERT_TRUE(settle()) << c.logged;
      const auto drawings = drawable->drawings();
      std::lock_guard<std::mutex> lock(log_mutex);
      ASSERT_EQ(log.size(), 1u) << c.logged;
      EXPECT_EQ(log[0], c.logged);
      for (const auto& d : drawings)
        EXPECT_TRUE(d->canceled());
      // The next pulse draws again.
      layer->set_changed(true);
    }
  }
  set_log_hook(nullptr);
}

TEST_F(Drawable_on_map, a_view_without_pixels_draws_nothing)
{
  auto layer = add();
  std::vector<std::string> log;
  set_log_hook(
      [&](int, const std::string&, const std::string& message) { log.push_back(message); });
  // A view without pixels has nothing to draw: no task, no failure.
  start(view_at(0, 0, 1, 0));
  ASSERT_TRUE(settle());
  set_log_hook(nullptr);
  EXPECT_TRUE(layer->loads().empty());
  EXPECT_TRUE(log.empty());
}

} // namespace
