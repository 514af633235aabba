// The core map's life cycle without drawing: creation defaults, the paused
// start, the pulse's publishing decisions, deferred GPU releases and the
// leak report, finalisation, and host callbacks made without the state
// mutex held.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fake_clock.h"
#include "hal/graphics_hardware_resource.h"
#include "map_renderer/pulse_loop.h"
#include "map_renderer/renderer_settings.h"
#include "map_test_support.h"
#include "platform/system_log.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using map_renderer_test::Counting_draw_request;
using map_renderer_test::Drawing_layer;
using map_renderer_test::Fake_clock;
using map_renderer_test::Installed_fake_clock;
using map_renderer_test::make_map;
using map_renderer_test::Running_map;

TEST(Map_lifecycle, CreationDefaultsForResolutionAndPoints)
{
  struct Case {
    float ppi, points;
    float expected_ppi, expected_points;
  };
  const Case cases[] = {{0.0f, 0.0f, 96.0f, 72.0f},
                        {-5.0f, -1.0f, 96.0f, 72.0f},
                        {std::nanf(""), 160.0f, 96.0f, 160.0f},
                        {120.7f, 160.0f, 120.7f, 160.0f}};
  for (const auto& c : cases) {
    auto map = mr::Map::create(nullptr, nullptr, c.ppi, c.points, false, false,
                               Wexo_ostrel::HAL::Frame_buffer::native, nullptr, {});
    ASSERT_TRUE(map);
    EXPECT_FLOAT_EQ(mr::pixels_per_inch(), c.expected_ppi) << c.ppi;
    EXPECT_FLOAT_EQ(mr::points_conversion_factor(), c.expected_points) << c.points;
    EXPECT_TRUE(map->is_paused());
  }
  // The map's own resolution is the whole number of pixels.
  auto map = make_map(nullptr, nullptr, 120.7f);
  auto layer = std::make_shared<Drawing_layer>(map_renderer_test::web_mercator());
  layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 64, 48));
  map->add_layer(layer);
  map->set_size(64, 48);
  map->un_pause(nullptr);
  map->on_pulse_();
  EXPECT_NEAR(map->get_scale(), 39.37 * 120, 1e-9);
  mr::set_pixels_per_inch(96.0f);
  mr::set_points_conversion_factor(72.0f);
}

TEST(Map_lifecycle, NothingHappensBeforeUnPause)
{
  // The location display's graphics wait in the GPS layer's buffer for
  // their first upload, which is held back for an interval after the
  // buffer's creation: with time standing still only this test's changes
  // make frames.
  Installed_fake_clock clock;
  auto draws = std::make_shared<Counting_draw_request>();
  auto map = make_map(draws);
  auto layer = std::make_shared<Drawing_layer>(map_renderer_test::web_mercator());
  layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 640, 480));
  map->add_layer(layer);
  map->set_size(64, 48);
  EXPECT_FALSE(map->on_pulse_());
  EXPECT_EQ(layer->prepares, 0);
  map->un_pause(nullptr);
  EXPECT_TRUE(map->on_pulse_());
  EXPECT_EQ(draws->requests, 1);
  EXPECT_EQ(layer->prepares, 1);
  // Nothing changed: nothing published, no request.
  EXPECT_FALSE(map->on_pulse_());
  EXPECT_EQ(draws->requests, 1);
  layer->needs_redraw = true;
  EXPECT_TRUE(map->on_pulse_());
  EXPECT_EQ(draws->requests, 2);
}

TEST(Map_lifecycle, AHeldBackUploadGetsAFrameWhenItsIntervalEnds)
{
  Installed_fake_clock clock;
  Running_map r;
  ASSERT_TRUE(r.first_pulse);
  clock->advance(0.030);
  EXPECT_FALSE(r.map->on_pulse_());
  EXPECT_EQ(r.draws->requests, 1);
  // The GPS layer's graphics are still not uploaded: once the interval has
  // passed the pulse publishes a frame for them, and keeps doing so until
  // one is drawn.
  clock->advance(0.015);
  EXPECT_TRUE(r.map->on_pulse_());
  EXPECT_TRUE(r.map->on_pulse_());
  EXPECT_EQ(r.draws->requests, 3);
}

class Resource : public Wexo_ostrel::HAL::Graphics_hardware_resource {
public:
  explicit Resource(std::string name) : name_(std::move(name)) {}
  void print(std::ostream& out) const override { out << name_ << "\n"; }

private:
  std::string name_;
};

TEST(Map_lifecycle, DeferredReleasesAndTheLeakReport)
{
  std::vector<std::string> logged;
  {
    auto map = make_map();
    auto held = std::make_shared<Resource>("texture 7");
    map->dispose_gpresource(nullptr);
    map->dispose_gpresource(std::make_shared<Resource>("buffer 3"));
    map->dispose_gpresource(held);
    // Paused: a pulse only says whether a release is waiting.
    EXPECT_TRUE(map->on_pulse_());
    map->draw(nullptr);
    EXPECT_EQ(map->pending_disposals(), 1u);
    EXPECT_TRUE(map->on_pulse_());
    Wexo_ostrel::Platform::set_log_hook(
        [&logged](int priority, const std::string& tag, const std::string& m) {
          if (priority == Wexo_ostrel::Platform::log_error && tag == "Ostrel")
            logged.push_back(m);
        });
  }
  Wexo_ostrel::Platform::set_log_hook(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Map instance, GPU resource leaks: \r\ntexture 7\n");
}

TEST(Map_lifecycle, FinalizeWaitsForTheRenderThreadOnce)
{
  auto unanswered = make_map();
  unanswered->finalize(); // no draw request callback: returns at once

  auto draws = std::make_shared<Counting_draw_request>();
  auto map = make_map(draws);
  map->un_pause(nullptr);
  std::atomic<bool> done{false};
  std::thread host([&] {
    map->finalize();
    done = true;
  });
  while (draws->requests == 0)
    std::this_thread::yield();
  EXPECT_FALSE(done);
  map->draw(nullptr); // the render thread's next frame does the work
  host.join();
  EXPECT_TRUE(done);
  EXPECT_TRUE(map->is_paused());
  map->finalize(); // already done: returns at once
  EXPECT_EQ(draws->requests, 1);
  map->un_pause(nullptr);
  EXPECT_FALSE(map->is_paused());
}

class Tracker : public mr::Map::Track_drawing_callback {
public:
  void drawing_finished() override { log += "f"; }
  void drawing_started() override { log += "s"; }
  std::string log;
};

TEST(Map_lifecycle, TrackDrawingReportsStartAndFinishOnce)
{
  Installed_fake_clock clock; // no held-back upload falls due meanwhile
  auto tracker = std::make_shared<Tracker>();
  auto map = mr::Map::create(nullptr, nullptr, 96, 72, false, false,
                             Wexo_ostrel::HAL::Frame_buffer::native, tracker, {});
  auto layer = std::make_shared<Drawing_layer>(map_renderer_test::web_mercator());
  layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 640, 480));
  map->add_layer(layer);
  map->set_size(64, 48);
  map->un_pause(nullptr);
  EXPECT_TRUE(map->on_pulse_());
  layer->needs_redraw = true;
  EXPECT_TRUE(map->on_pulse_());
  layer->needs_redraw = false;
  EXPECT_FALSE(map->on_pulse_());
  EXPECT_FALSE(map->on_pulse_());
  EXPECT_EQ(tracker->log, "sf");
}

// A layer of the group type whose status check is host code touching the map.
class Status_probe : public Drawing_layer {
public:
  Status_probe() : Drawing_layer(nullptr, Type::group) {}
  bool verify_spatial_reference(const std::shared_ptr<mr::Spatial_reference>&) override
  {
    if (auto m = map()) {
      const bool free = m->state_mutex().try_lock();
      if (free)
        m->state_mutex().unlock();
      state_mutex_was_free = free;
    }
    ++calls;
    return true;
  }
  std::atomic<int> calls{0};
  std::atomic<bool> state_mutex_was_free{false};
};

TEST(Map_lifecycle, LayerStatusChecksRunWithoutTheStateMutex)
{
  Running_map r;
  auto probe = std::make_shared<Status_probe>();
  r.map->add_layer(probe);
  r.map->on_pulse_();
  ASSERT_GT(probe->calls, 0);
  EXPECT_TRUE(probe->state_mutex_was_free);
}

TEST(Map_pulse, SleepsWhatIsLeftOfThePeriod)
{
  Fake_clock clock;
  std::atomic<bool> stop{false};
  const double durations[] = {0.005, 0.040, 0.016, 0.0};
  int n = 0;
  mr::run_pulse_loop(clock, 16, stop, [&] {
    clock.advance(durations[n]);
    if (++n == 4)
      stop = true;
  });
  // The first sleep precedes the first pulse; a 40 ms pulse is followed by
  // none, and so is one of exactly the period.
  EXPECT_EQ(clock.sleeps(), (std::vector<unsigned>{16, 11, 16}));
  EXPECT_FALSE(stop); // read and cleared by the loop
}

} // namespace

namespace {

TEST(Map_services, SelectionSizeIsStoredInEvenDevicePixelsAboveThree)
{
  mr::set_pixels_per_inch(96.0f);
  mr::set_points_conversion_factor(72.0f);
  struct Case {
    int points;
    int read_back; // points again, from the stored device pixels
  };
  // 2 pt: 2 px, too small, 4 px stay; 5 pt: 6 px; 4 pt: 5 px, made even.
  const Case cases[] = {{2, 3}, {5, 4}, {4, 4}, {3, 3}};
  for (const auto& c : cases) {
    mr::Map::set_selection_size(c.points);
    EXPECT_EQ(mr::Map::selection_size(), c.read_back) << c.points;
  }
}

} // namespace
