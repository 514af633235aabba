// Hit tests of the feature source layer on a running map whose view is
// (0, 0) ... (640, 480) at 10 map units a pixel: synchronous and queued
// forms, their order and limits, hidden rows, world copies, and queued
// tests completed when the layer cannot run them.
#include "feature_layer_support.h"
#include "wait_until.h"

#include "map_renderer/hit_testable.h"
#include "map_renderer/map.h"

#include "geometry/multi_path.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace feature_layer_test {
namespace {

// A 10-pixel square around the map point.
std::shared_ptr<geo::Multi_path> square_at(const mr::Map& map, double x, double y,
                                           unsigned size = 10)
{
  auto display = map.copy_display_properties();
  geo::Point_2D lo, hi;
  display->query_north_aligned_visible_bounds(lo, hi);
  const double upp = display->units_per_pixel();
  // Pixels count from the top left corner, so y is measured down from the upper bound. In a view
  // up to y = 480 at 10 units a pixel, the map point (101, 100) becomes pixel (10.1, 38).
  return mr::Hit_testable::construct_rect(geo::Point_2D((x - lo.x) / upp, (hi.y - y) / upp), size,
                                          size);
}

// Completions of queued requests.
class Completions {
public:
  // The callback keeps a bare pointer to this object, which must therefore outlive each request it
  // is given to.
  mr::Hit_testable::Callback callback()
  {
    return [this](const std::shared_ptr<mr::Hit_testable::Hit_test_request>& request) {
      std::lock_guard<std::mutex> lock(mutex_);
      results_.push_back(request->results);
      changed_.notify_all();
    };
  }
  std::vector<std::vector<std::int64_t>> wait_for(std::size_t n)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers requests that completed before the wait began. When the time limit
    // passes, the results so far are returned, perhaps fewer than n, so callers check the size
    // before they index.
    changed_.wait_for(lock, gavlin_test::wait_limit, [&] { return results_.size() >= n; });
    return results_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::int64_t>> results_;
};

// Rows 1 and 2 overlap at (100, 100); 3 is far away.
struct Hit_map : Layer_on_map {
  // A square of 10 pixels is 100 map units wide. Around x = 101 it reaches from 51 to 151 and so
  // takes in rows 1 and 2 but not row 3.
  Hit_map() : Layer_on_map({{1, 100, 100, ""}, {2, 102, 100, ""}, {3, 500, 400, ""}}) {}
  std::vector<std::int64_t> hits(unsigned maximum)
  {
    return layer->hit_test(square_at(*running.map, 101, 100), maximum);
  }
};

TEST(Feature_source_layer_hit_test, topmost_first_up_to_the_maximum)
{
  Hit_map m;
  // A maximum of 0 means no limit. Row 2 comes first because it lies on top of row 1, and a
  // maximum of 1 keeps just that one.
  EXPECT_EQ(m.hits(0), (std::vector<std::int64_t>{2, 1}));
  EXPECT_EQ(m.hits(1), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(m.layer->hit_test(square_at(*m.running.map, 300, 300), 0), std::vector<std::int64_t>{});
  m.layer->set_row_hidden(2, true);
  EXPECT_EQ(m.hits(0), (std::vector<std::int64_t>{1}));
  // Without a renderer the layer shows nothing, so there is nothing to hit, although row 1 is not
  // hidden.
  m.layer->set_renderer(nullptr);
  EXPECT_EQ(m.hits(0), std::vector<std::int64_t>{});
}

TEST(Feature_source_layer_hit_test, the_display_filter_applies)
{
  Hit_map m;
  m.layer->set_display_where("OBJECTID <> 2");
  EXPECT_EQ(m.hits(0), (std::vector<std::int64_t>{1}));
}

TEST(Feature_source_layer_hit_test, queued_tests_run_at_the_next_pulse)
{
  Hit_map m;
  Completions done;
  m.layer->hit_test(square_at(*m.running.map, 101, 100), done.callback(), 0);
  m.running.map->on_pulse_();
  const auto results = done.wait_for(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], (std::vector<std::int64_t>{2, 1}));
}

TEST(Feature_source_layer_hit_test, queued_tests_complete_without_hits_when_they_cannot_run)
{
  struct Case {
    const char* what;
    // Runs after the test has been queued and has to bring about its completion. Only the scale
    // case needs a pulse; removing or hiding the layer completes the request by itself.
    std::function<void(Hit_map&)> then;
  } cases[] = {
      {"out of scale range at the pulse",
       [](Hit_map& m) {
         m.layer->set_minimum_scale(1);
         m.running.map->on_pulse_();
       }},
      {"unbound",
       [](Hit_map& m) { m.running.map->remove_layer(m.running.map->layer_count() - 1); }},
      {"hidden", [](Hit_map& m) { m.layer->set_visible(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh map for each case, since each action leaves the layer unusable for the next one.
    Hit_map m;
    Completions done;
    m.layer->hit_test(square_at(*m.running.map, 101, 100), done.callback(), 0);
    c.then(m);
    const auto results = done.wait_for(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].empty());
  }
}

TEST(Feature_source_layer_hit_test, a_layer_that_dies_completes_its_queued_tests)
{
  // Declared outside the block because the callbacks run while the map and layer are being
  // destroyed at its end. No pulse runs in between, so both requests are still queued then.
  Completions done;
  {
    Hit_map m;
    m.layer->hit_test(square_at(*m.running.map, 101, 100), done.callback(), 0);
    m.layer->hit_test(square_at(*m.running.map, 101, 100), done.callback(), 0);
  }
  const auto results = done.wait_for(2);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].empty());
  EXPECT_TRUE(results[1].empty());
}

TEST(Feature_source_layer_hit_test, an_unbound_layer_refuses_both_forms)
{
  Places places;
  auto layer = Feature_source_layer::create(nullptr);
  layer->initialize(places.source, nullptr);
  const auto shape = mr::Hit_testable::construct_rect(10, 10, 10, 10);
  EXPECT_EQ(message_of([&] { layer->hit_test(shape, 0); }), "Graphics layer is not bound to a map");
  // The layer refuses before it queues anything, so an empty callback is enough here.
  EXPECT_EQ(message_of([&] { layer->hit_test(shape, mr::Hit_testable::Callback(), 0); }),
            "Graphics layer is not bound to a map");
}

TEST(Feature_source_layer_hit_test, both_world_copies_across_the_date_line)
{
  // A world from -1000 to 1000; row 5 at its eastern edge, row 6 at its
  // western edge, which shows east of the seam.
  auto sr = map_renderer_test::web_mercator();
  sr->pannable = true;
  // The world is 2000 units wide, so row 6 at -990 shows a second time at 1010, just east of the
  // seam at 1000.
  sr->pannable_extent = geo::Envelope_2D(-1000, -1000, 1000, 1000);
  Layer_on_map m({{5, 990, 100, ""}, {6, -990, 100, ""}}, sr);
  m.running.map->enable_wrap_around();
  m.running.map->set_map_anchor(1000, 240);
  m.running.map->on_pulse_();
  // Without wrap-around in force the second copy would not exist, and the hits below would prove
  // nothing.
  ASSERT_EQ(m.running.map->wrap_around_state(), mr::Map::wrap_in_force);
  const auto shape = square_at(*m.running.map, 1000, 100, 6);
  // Six pixels are 60 units, so the square spans 970 to 1030 and holds 990 and 1010. Row 5 comes
  // first although row 6 was imported later, so across copies the order does not simply follow the
  // rows.
  EXPECT_EQ(m.layer->hit_test(shape, 0), (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(m.layer->hit_test(shape, 1), (std::vector<std::int64_t>{5}));
}

} // namespace
} // namespace feature_layer_test
