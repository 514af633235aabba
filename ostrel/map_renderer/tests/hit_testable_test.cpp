// Hit testing: the standard test shapes, their Skia path forms, the request
// queue's running and completion (every taken request completed, whatever
// fails), and a feature layer double answering on the map's pulse.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/pplx_extensions.h"
#include "hit_testable_fixture.h"

namespace {

namespace geo = Wexo_ostrel::Geometry;

// Reads the vertices of one path in stored order. get_xy takes an index that runs over the whole
// shape, so the path's start is added to i. The closing vertex is not repeated: a rectangle gives
// four points.
std::vector<geo::Point_2D> ring_of(const geo::Multi_path& shape, int path = 0)
{
  std::vector<geo::Point_2D> points;
  for (int i = 0; i < shape.get_path_size(path); ++i)
    points.push_back(shape.get_xy(shape.get_path_start(path) + i));
  return points;
}

// Exposes the static shape helpers, which are for layers.
struct Shapes : mr::Hit_testable {
  using Hit_testable::ht_geometry_to_sk_path_;
  using Hit_testable::sk_path_to_ht_geometry_;
};

TEST(Hit_test_shapes, circle_vertex_count_keeps_chords_near_four_pixels)
{
  // The expected counts are the circumference divided by four, rounded up to a power of two and
  // held at 128. Size 10 gives 7.9 and so 8 vertices, size 12 gives 9.4 and so 16. Size 164 gives
  // 128.8 but stays at 128, so chords of larger circles grow longer than four pixels.
  struct Case {
    unsigned size;
    int vertices;
  } cases[] = {{8, 8},   {10, 8},    {12, 16},   {20, 16},   {40, 32},
               {80, 64}, {160, 128}, {164, 128}, {1000, 128}};
  for (const Case& c : cases) {
    const auto circle = mr::Hit_testable::construct_circle(100, 50, c.size);
    ASSERT_EQ(circle->get_path_count(), 1) << c.size;
    EXPECT_TRUE(circle->is_closed_path(0)) << c.size;
    const auto ring = ring_of(*circle);
    ASSERT_EQ(int(ring.size()), c.vertices) << c.size;
    // The size passed in is the diameter, so every vertex must lie half of it from the centre. The
    // ring starts at angle zero, directly to the right of the centre.
    const double r = c.size / 2.0;
    EXPECT_EQ(ring[0], geo::Point_2D(100 + r, 50)) << c.size;
    // Decreasing angle: the second vertex lies below the centre line.
    EXPECT_LT(ring[1].y, 50.0) << c.size;
    for (const auto& p : ring)
      EXPECT_NEAR(std::hypot(p.x - 100, p.y - 50), r, 1e-5 * r) << c.size;
  }
}

TEST(Hit_test_shapes, rectangle_ring_order)
{
  // The arguments are the centre, the width and the height: x runs from 10 - 2 to 10 + 2 and y
  // from 20 - 3 to 20 + 3. The ring starts at the smallest x and y and goes along y first.
  const auto rect = mr::Hit_testable::construct_rect(10, 20, 4, 6);
  const std::vector<geo::Point_2D> expected = {{8, 17}, {8, 23}, {12, 23}, {12, 17}};
  EXPECT_EQ(ring_of(*rect), expected);
  EXPECT_TRUE(rect->is_closed_path(0));
  // Odd sizes give half pixels.
  const auto odd = mr::Hit_testable::construct_rect(geo::Point_2D(0, 0), 3, 1);
  EXPECT_EQ(ring_of(*odd)[0], geo::Point_2D(-1.5, -0.5));
}

TEST(Hit_test_shapes, skia_paths_become_one_ring_and_back)
{
  SkPath two_triangles;
  two_triangles.moveTo(0, 0);
  two_triangles.lineTo(4, 0);
  two_triangles.lineTo(0, 4);
  two_triangles.close();
  two_triangles.moveTo(10, 10);
  two_triangles.lineTo(14, 10);
  two_triangles.lineTo(10, 14);
  two_triangles.close();
  const auto ring = Shapes::sk_path_to_ht_geometry_(two_triangles);
  ASSERT_EQ(ring->get_path_count(), 1);
  // Closing a contour adds no repeated vertex, so two triangles give 3 + 3 points. Vertex 3 is
  // therefore the start of the second triangle, joined straight on to the first.
  EXPECT_EQ(ring->get_path_size(0), 6);
  EXPECT_EQ(ring_of(*ring)[3], geo::Point_2D(10, 10));

  SkPath segment;
  segment.moveTo(0, 0);
  segment.lineTo(5, 5);
  // Two points enclose no area, so the result is an empty shape. It is not null, as the call on it
  // shows.
  EXPECT_TRUE(Shapes::sk_path_to_ht_geometry_(segment)->is_empty());

  // Parts of two vertices or fewer are left out of the Skia path.
  auto shape = std::make_shared<geo::Polygon>();
  shape->start_path(0, 0);
  shape->line_to(1, 1);
  shape->start_path(0, 0);
  shape->line_to(8, 0);
  shape->line_to(8, 8);
  shape->close_all_paths();
  const SkPath path = Shapes::ht_geometry_to_sk_path_(shape);
  // The two-vertex part is dropped, which leaves the triangle's three points. Point 1 is then (8,
  // 0); had the first part been kept, it would be (1, 1).
  EXPECT_EQ(path.countPoints(), 3);
  EXPECT_EQ(path.getPoint(1).fX, 8.0f);
  EXPECT_TRUE(Shapes::ht_geometry_to_sk_path_(nullptr).isEmpty());
}

// A queue of requests whose callbacks log the order of completion.
struct Queue_fixture {
  // The callback keeps the bare log pointer, so the log must outlive the request's completion. The
  // request is both queued and returned, which lets a test cancel it or read its results later.
  std::shared_ptr<Details> add(std::vector<int>* log, int tag, unsigned max_results = 0)
  {
    auto r = std::make_shared<Details>(
        mr::Hit_testable::construct_rect(0, 0, 2, 2),
        [log, tag](const std::shared_ptr<Request>&) {
          if (log)
            log->push_back(tag);
        },
        max_results);
    requests.push(r);
    return r;
  }
  mr::Hit_testable::Hit_test_requests requests;
};

TEST(Hit_test_requests, canceled_requests_are_completed_but_not_run)
{
  Queue_fixture q;
  int runs = 0;
  q.requests.execute_all([&](std::shared_ptr<Details>&) { ++runs; }, false);
  EXPECT_EQ(runs, 0); // empty queue

  std::vector<int> completed;
  auto first = q.add(&completed, 1);
  auto second = q.add(&completed, 2, 5);
  // The request is cancelled after it was queued, so the flag has to be looked at when the queue
  // is run, not when the request is pushed.
  first->canceled = true;
  // With false as the last argument the callbacks have run by the time the call returns, so the
  // log and results can be checked without waiting.
  q.requests.execute_all(
      [&](std::shared_ptr<Details>& r) {
        ++runs;
        r->results = {7, 9};
      },
      false);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(completed, (std::vector<int>{1, 2}));
  EXPECT_TRUE(first->results.empty());
  EXPECT_EQ(second->results, (std::vector<std::int64_t>{7, 9}));
  EXPECT_EQ(first->max_results(), 0xFFFFFFFFu); // 0: no limit
  EXPECT_EQ(second->max_results(), 5u);
  EXPECT_EQ(q.requests.pending(), 0u);
}

// A requester waits for its callback: a failing run, an empty run function
// or an empty callback must not strand the other taken requests.
TEST(Hit_test_requests, every_taken_request_is_completed_whatever_fails)
{
  {
    Queue_fixture q;
    std::vector<int> completed;
    q.add(&completed, 1);
    q.add(&completed, 2);
    q.add(&completed, 3);
    int runs = 0;
    EXPECT_THROW(q.requests.execute_all(
                     [&](std::shared_ptr<Details>&) {
                       if (++runs == 1)
                         throw std::runtime_error("layer failed");
                     },
                     false),
                 std::runtime_error);
    // The first run threw, yet the other two were still run and all three callbacks were called.
    // The exception reached the caller only after that.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(completed, (std::vector<int>{1, 2, 3}));
  }
  {
    Queue_fixture q;
    std::vector<int> completed;
    q.add(&completed, 1);
    q.add(&completed, 2);
    // An empty run function means that there is nothing to compute. It must not be called, and the
    // requests complete with the results they have.
    q.requests.execute_all(mr::Hit_testable::Run_function(), false);
    q.requests.execute_all(false); // nothing left
    EXPECT_EQ(completed, (std::vector<int>{1, 2}));
  }
  {
    Queue_fixture q;
    std::vector<int> completed;
    // This request has nobody to notify. Calling an empty std::function would throw
    // std::bad_function_call, so the queue has to pass over it and go on to the next request.
    q.requests.push(std::make_shared<Details>(nullptr, mr::Hit_testable::Callback(), 1));
    q.add(&completed, 2);
    EXPECT_NO_THROW(q.requests.execute_all(false));
    EXPECT_EQ(completed, (std::vector<int>{2}));
  }
  {
    // A throwing callback: the rest still complete, then it is rethrown.
    Queue_fixture q;
    std::vector<int> completed;
    q.requests.push(std::make_shared<Details>(
        nullptr, [](const std::shared_ptr<Request>&) { throw std::logic_error("host failed"); },
        1));
    q.add(&completed, 2);
    EXPECT_THROW(q.requests.execute_all(false), std::logic_error);
    EXPECT_EQ(completed, (std::vector<int>{2}));
  }
}

TEST(Hit_test_requests, callback_may_queue_a_request_for_the_next_call)
{
  Queue_fixture q;
  std::vector<int> completed;
  q.requests.push(std::make_shared<Details>(
      nullptr,
      [&](const std::shared_ptr<Request>&) {
        completed.push_back(1);
        // The callback pushes to the queue that is completing it, so the queue must accept a push
        // at that moment. The new request is not part of the batch already taken and stays pending
        // until the next call.
        q.add(&completed, 2);
      },
      1));
  q.requests.execute_all(false);
  EXPECT_EQ(completed, (std::vector<int>{1}));
  EXPECT_EQ(q.requests.pending(), 1u);
  q.requests.execute_all(false);
  EXPECT_EQ(completed, (std::vector<int>{1, 2}));
}

TEST(Hit_test_requests, without_schedulers_asynchronous_completion_happens_at_once)
{
  // While a map an earlier test left ending holds the schedulers, the
  // completion would go to a task that writes into this test's stack after
  // it returned: wait for them to go first, and fail plainly if they stay.
  for (int waited = 0;
       Wexo_ostrel::Common::pplx_extensions::normal_scheduler_if_set_up() && waited < 10000;
       ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The wait above gives up after 10000 sleeps of a millisecond, at least ten seconds in all, so
  // schedulers that stay make the test fail here instead of hanging.
  ASSERT_FALSE(Wexo_ostrel::Common::pplx_extensions::normal_scheduler_if_set_up())
      << "a map of an earlier test still holds the schedulers";
  Queue_fixture q;
  std::vector<int> completed;
  q.add(&completed, 1);
  // Asynchronous completion is asked for, but with no scheduler to take the task the callback runs
  // inside this call. That is why the log can be read on the next line.
  q.requests.execute_all(true);
  EXPECT_EQ(completed, (std::vector<int>{1}));
}

// A feature layer as feature layers behave: features are map envelopes, a
// test finds those the test shape meets in the view, top first.
class Feature_layer_double : public mr::Canvas_layer, public mr::Hit_testable {
public:
  Feature_layer_double()
  {
    set_initialized_(true);
    set_simplified_load_(true);
  }

  using Hit_testable::hit_test;
  // Only queues the request. It is answered later, by prepare_hit_tests on the map's pulse, or
  // with no results when the layer is hidden, made fully transparent or unbound.
  std::shared_ptr<Request> hit_test(const std::shared_ptr<geo::Multi_path>& shape,
                                    Callback callback, unsigned max_results) override
  {
    require_bound_();
    auto request = std::make_shared<Details>(shape, std::move(callback), max_results);
    hit_test_requests_().push(request);
    return request;
  }
  // Answers on the caller's thread without touching the queue: the request lives on the stack and
  // has no callback. The bound check must come first, because the display properties are
  // dereferenced right after it.
  std::vector<std::int64_t> hit_test(const std::shared_ptr<geo::Multi_path>& shape,
                                     unsigned max_results) override
  {
    require_bound_();
    Details request(shape, nullptr, max_results);
    return find_(request, *get_display_properties_());
  }
  void prepare_hit_tests(const std::shared_ptr<mr::Display_properties>& dp) override
  {
    // Leaves before the view is copied, so a pulse with nothing queued costs little.
    if (hit_test_requests_().pending() == 0)
      return;
    // Out of its scale range the layer finds nothing, but the requesters still wait for their
    // callbacks. The requests are completed without a run function, so their results stay empty.
    if (is_out_of_scale_range(dp->scale())) {
      hit_test_requests_().execute_all(true);
      return;
    }
    // One copy of the view serves the whole batch, so the requests in it are all tested against
    // the same state of the map. Capturing it by reference is fine because the run is over before
    // this method returns.
    const auto view = dp->copy();
    hit_test_requests_().execute_all(
        [&](std::shared_ptr<Details>& r) { r->results = find_(*r, *view); }, false);
  }

  std::vector<std::pair<std::int64_t, geo::Envelope_2D>> features;

protected:
  void on_visibility_changed_() override
  {
    // A layer can vanish by its own state or by its group's, and either opacity being zero makes
    // the product zero. Queued requests are then completed unrun.
    if (!is_visible() || !group_visible() || opacity() * group_opacity() <= 0.0f)
      hit_test_requests_().execute_all(true);
  }
  void on_unbind_from_map_() override { hit_test_requests_().execute_all(true); }

private:
  // Having display properties is taken as the sign of being bound. Throwing before anything is
  // queued means that no request is left waiting on a layer without a map.
  void require_bound_()
  {
    if (!get_display_properties_())
      throw Wexo_ostrel::Common::Internal_error_exception(
          "Graphics layer is not bound to a map", Wexo_ostrel::Common::component_map_renderer);
  }
  // Turns the first path of the test shape into a map envelope and compares it with the feature
  // envelopes, so the test is one of bounding boxes, not of exact outlines. The shape must not be
  // null.
  std::vector<std::int64_t> find_(const Details& r, const mr::Display_properties& dp) const
  {
    geo::Envelope_2D area;
    for (const auto& p : ring_of(*r.geometry()))
      area.merge(dp.display_to_map(p));
    std::vector<std::int64_t> found;
    // The last feature in the list is the topmost, so walking backwards gives the results top
    // first, and a limit on their number keeps the upper ones.
    for (auto f = features.rbegin(); f != features.rend(); ++f) {
      // A request cancelled halfway returns nothing, not the part found so far.
      if (r.canceled)
        return {};
      if (found.size() >= r.max_results())
        break;
      if (f->second.is_intersecting(area))
        found.push_back(f->first);
    }
    return found;
  }
};

struct Feature_layer_on_map : ::testing::Test {
  void SetUp() override
  {
    // Three overlapping features near the view's centre (320, 240).
    layer->features = {{1, {300, 220, 340, 260}},
                       {2, {310, 230, 330, 250}},
                       {3, {0, 0, 10, 10}},
                       {4, {315, 235, 325, 245}}};
    // The layer joins the map and one pulse passes before each test body, so requests made by a
    // test are answered by a later pulse.
    running.map->add_layer(layer);
    running.map->on_pulse_();
  }
  // The view is 64 x 48 pixels, so its centre pixel is (32, 24).
  std::shared_ptr<Request> ask(std::vector<int>* log, int tag, unsigned max_results = 0)
  {
    return layer->hit_test(
        mr::Hit_testable::construct_circle(32, 24, 2),
        [log, tag](const std::shared_ptr<Request>&) { log->push_back(tag); }, max_results);
  }
  map_renderer_test::Running_map running;
  std::shared_ptr<Feature_layer_double> layer = std::make_shared<Feature_layer_double>();
};

TEST_F(Feature_layer_on_map, queued_tests_complete_on_the_pulse)
{
  std::vector<int> log;
  auto all = ask(&log, 1);
  auto two = ask(&log, 2, 2);
  auto canceled = ask(&log, 3);
  canceled->canceled = true;
  EXPECT_TRUE(log.empty()); // waits for the pulse
  running.map->on_pulse_();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  // The circle at the view's centre meets features 1, 2 and 4 but not 3, which lies in a corner.
  // Read from the top that is 4, 2, 1, and the limit of two cuts it to 4, 2.
  EXPECT_EQ(all->results, (std::vector<std::int64_t>{4, 2, 1}));
  EXPECT_EQ(two->results, (std::vector<std::int64_t>{4, 2}));
  EXPECT_TRUE(canceled->results.empty());

  // At once, on the caller's thread.
  EXPECT_EQ(layer->hit_test(mr::Hit_testable::construct_rect(0, 0, 2, 2), 0),
            (std::vector<std::int64_t>{3}));
  // The overload for Skia paths must give the same answer as the rectangle at the same corner.
  SkPath corner;
  corner.moveTo(0, 0);
  corner.lineTo(1, 0);
  corner.lineTo(0, 1);
  corner.close();
  EXPECT_EQ(layer->hit_test(corner, 1), (std::vector<std::int64_t>{3}));
}

TEST_F(Feature_layer_on_map, no_requester_waits_for_a_hidden_or_unbound_layer)
{
  std::promise<void> hidden_done, removed_done;
  int hidden_calls = 0;
  auto hidden = layer->hit_test(
      mr::Hit_testable::construct_circle(32, 24, 2),
      [&](const std::shared_ptr<Request>& r) {
        EXPECT_TRUE(r->results.empty());
        // A second set_value on a promise would throw. Counting the calls lets a request completed
        // twice show up in the check of hidden_calls at the end instead.
        if (++hidden_calls == 1)
          hidden_done.set_value();
      },
      0);
  layer->set_visible(false);
  // Completion may run on a task, so the test waits for it before it shows the layer again.
  hidden_done.get_future().wait();
  layer->set_visible(true);

  layer->hit_test(
      mr::Hit_testable::construct_circle(32, 24, 2),
      [&](const std::shared_ptr<Request>&) { removed_done.set_value(); }, 0);
  running.map->remove_layer(1);
  running.map->on_pulse_();
  removed_done.get_future().wait();
  // The unbinding completed the second request and must not have completed the first one again.
  EXPECT_EQ(hidden_calls, 1);

  auto unbound = std::make_shared<Feature_layer_double>();
  try {
    unbound->hit_test(mr::Hit_testable::construct_circle(0, 0, 8), 0);
    FAIL() << "an unbound layer must refuse";
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Graphics layer is not bound to a map");
  }
  // The queueing overload refuses as well, at the call itself, since its callback would have no
  // pulse to wait for.
  EXPECT_THROW(unbound->hit_test(mr::Hit_testable::construct_circle(0, 0, 8), nullptr, 0),
               Wexo_ostrel::Common::Internal_error_exception);
}

TEST_F(Feature_layer_on_map, out_of_scale_range_completes_unrun)
{
  std::promise<std::size_t> done;
  layer->hit_test(
      mr::Hit_testable::construct_circle(32, 24, 2),
      [&](const std::shared_ptr<Request>& r) { done.set_value(r->results.size()); }, 0);
  // The limit is set to twice the current scale, so the map is zoomed in further than the layer
  // allows. The request was queued while the layer was still in range.
  layer->set_maximum_scale(running.map->get_scale() * 2);
  running.map->on_pulse_();
  EXPECT_EQ(done.get_future().get(), 0u); // completed on a task, unrun
}

TEST(Graphics_layer_empty_hit_test, queued_requests_are_completed_with_nothing_found)
{
  map_renderer_test::Running_map running;
  auto gps = running.map->GPS_layer();
  ASSERT_NE(gps, nullptr);
  std::promise<std::size_t> done;
  // A layer with nothing to find still has to answer: the queued request completes through its
  // callback with an empty list, and the direct overload below returns an empty list too.
  auto request = gps->hit_test(
      mr::Hit_testable::construct_circle(32, 24, 8),
      [&](const std::shared_ptr<Request>& r) { done.set_value(r->results.size()); }, 0);
  running.map->on_pulse_();
  EXPECT_EQ(done.get_future().get(), 0u);
  EXPECT_TRUE(gps->hit_test(mr::Hit_testable::construct_circle(32, 24, 8), 0).empty());
}

} // namespace
