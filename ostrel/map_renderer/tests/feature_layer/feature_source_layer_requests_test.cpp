// When the feature source layer asks the application for rows: a table of
// view sequences with the callbacks and pending flags each step must give.
#include "feature_layer_support.h"
#include "wait_until.h"

#include "map_renderer/display_properties.h"

#include "common/pending_engine_tasks.h"
#include "task_schedulers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace feature_layer_test {
namespace {

class Recording_requests : public Feature_source_layer::Request_data_callback {
public:
  struct Call {
    std::vector<std::int64_t> ids;
    geo::Envelope_2D envelope;
    double scale;
  };
  void on_request_data(const std::deque<std::int64_t>& ids, const geo::Envelope_2D& envelope,
                       double scale) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back({std::vector<std::int64_t>(ids.begin(), ids.end()), envelope, scale});
    changed_.notify_all();
  }
  // The calls once there are n of them (or after the time).
  std::vector<Call> wait_for(std::size_t n,
                             std::chrono::milliseconds time = gavlin_test::wait_limit)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, time, [&] { return calls_.size() >= n; });
    return calls_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
};

// A 64 x 48 window in metres at 96 pixels per inch.
std::shared_ptr<mr::Display_properties> view(double x, double y, double units_per_pixel)
{
  auto display = mr::Display_properties::create(39.37, geo::Point_2D(x, y), 1, 0, 64, 48, 96);
  display->set_units_per_pixel(units_per_pixel);
  display->center_at(geo::Point_2D(x, y));
  return display;
}

struct Layer_with_rows {
  Layer_with_rows()
  {
    places.import({{1, 100, 100, ""}, {2, 1000, 240, ""}});
    layer->initialize(places.source, nullptr);
  }
  // The last request task ends before the schedulers go (tasks an earlier
  // test left pending count before it).
  ~Layer_with_rows()
  {
    EXPECT_TRUE(gavlin_test::wait_until("the request tasks to end", [this] {
      return Wexo_ostrel::Common::pending_engine_tasks() <= tasks_before;
    }));
  }
  const int tasks_before = Wexo_ostrel::Common::pending_engine_tasks();
  // Without a map here the test keeps the task schedulers itself, which a
  // map keeps while it lives.
  gavlin_test::Task_schedulers schedulers;
  Places places;
  std::shared_ptr<Feature_source_layer> layer = Feature_source_layer::create(nullptr);
};

TEST(Feature_source_layer_requests, without_callback_nothing_happens)
{
  Layer_with_rows rows;
  rows.layer->request_data_(view(320, 240, 10));
  EXPECT_FALSE(rows.layer->request_pending());
  EXPECT_FALSE(rows.layer->request_data_callback());
}

TEST(Feature_source_layer_requests, view_sequences)
{
  struct Step {
    const char* what;
    double x, y, units_per_pixel;
    int animating = 0;
    bool interacting = false;
    bool visible = true;
    double minimum_scale = 0; // 0: no limit
    bool requests;
    bool pending;
  } steps[] = {
      {"first check at rest", 320, 240, 10, 0, false, true, 0, true, false},
      {"zoom in, not past the ratio", 320, 240, 8, 0, false, true, 0, false, false},
      {"pan inside the requested area", 330, 245, 8, 0, false, true, 0, false, false},
      {"back to the requested scale", 320, 240, 10, 0, false, true, 0, false, false},
      {"zoom in past the ratio: first check", 320, 240, 4, 0, false, true, 0, false, true},
      {"zoom in past the ratio: second check", 320, 240, 4, 0, false, true, 0, true, false},
      {"pan out at a steady scale", 1000, 240, 4, 0, false, true, 0, true, false},
      {"animating", 2000, 240, 4, 1, false, true, 0, false, true},
      {"at rest inside again: pending asks", 1000, 240, 4, 0, false, true, 0, true, false},
      {"interacting", 3000, 240, 4, 0, true, true, 0, false, true},
      {"out of scale range", 1000, 240, 4, 0, false, true, 1000, false, true},
      {"invisible", 1000, 240, 4, 0, false, false, 0, false, true},
      {"visible and in range", 1000, 240, 4, 0, false, true, 0, true, false},
  };
  Layer_with_rows rows;
  auto callback = std::make_shared<Recording_requests>();
  callback->zoom_ratio = 0.5;
  rows.layer->set_request_data_callback(callback);
  std::size_t expected = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    rows.layer->set_visible(s.visible);
    rows.layer->set_minimum_scale(s.minimum_scale);
    auto display = view(s.x, s.y, s.units_per_pixel);
    display->change_animating(s.animating);
    display->set_interacting(s.interacting);
    rows.layer->request_data_(display);
    if (s.requests)
      ++expected;
    EXPECT_EQ(callback->wait_for(expected).size(), expected);
    EXPECT_EQ(rows.layer->request_pending(), s.pending);
  }
  const auto calls = callback->wait_for(expected);
  ASSERT_EQ(calls.size(), 5u);
  // The first request covers the view and lists the row the cache holds
  // there; the pan lists the other one.
  EXPECT_EQ(calls[0].envelope, geo::Envelope_2D(0, 0, 640, 480));
  EXPECT_EQ(calls[0].ids, std::vector<std::int64_t>{1});
  EXPECT_EQ(calls[2].ids, std::vector<std::int64_t>{2});
  EXPECT_NEAR(calls[1].scale / calls[0].scale, 0.4, 1e-12);
}

TEST(Feature_source_layer_requests, the_envelope_factor_scales_the_request)
{
  Layer_with_rows rows;
  auto callback = std::make_shared<Recording_requests>();
  callback->envelope_factor = 2;
  rows.layer->set_request_data_callback(callback);
  rows.layer->request_data_(view(320, 240, 10));
  const auto calls = callback->wait_for(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].envelope, geo::Envelope_2D(0, 0, 1280, 960));
  EXPECT_EQ(calls[0].ids, (std::vector<std::int64_t>{1, 2}));
}

} // namespace
} // namespace feature_layer_test

namespace feature_layer_test {
namespace {

TEST(Feature_source_layer_requests, the_map_pulse_asks_with_the_symbols_reach)
{
  Layer_on_map m({{1, 100, 100, ""}, {2, 1000, 1000, ""}});
  auto callback = std::make_shared<Recording_requests>();
  m.layer->set_request_data_callback(callback);
  m.running.map->on_pulse_();
  const auto calls = callback->wait_for(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ids, std::vector<std::int64_t>{1});
  // The view grown by the symbols' reach in map units.
  const geo::Envelope_2D symbols = m.layer->renderer()->get_symbol_envelope();
  const double f = m.layer->get_fringe_scale_();
  EXPECT_NEAR(calls[0].envelope.xmin, 0 - symbols.xmax * f, 1e-9);
  EXPECT_NEAR(calls[0].envelope.ymax, 480 - symbols.ymin * f, 1e-9);
  // The view is still inside the requested area: that pulse asks for
  // nothing. A view moved out at the same scale then asks, and its request
  // is the next one that arrives, not a second one for the first view.
  m.running.map->on_pulse_();
  m.running.map->set_extent(geo::Envelope_2D(5000, 0, 5640, 480));
  m.running.map->on_pulse_();
  const auto after = callback->wait_for(2);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_GT(after[1].envelope.xmin, calls[0].envelope.xmax);
}

} // namespace
} // namespace feature_layer_test
