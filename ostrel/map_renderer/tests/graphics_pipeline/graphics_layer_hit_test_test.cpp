// Hit tests of the GPU graphics layer on the software rasteriser, with the
// map drawing the layer: one-result requests answered by GPU picking at the
// next draw, the others geometrically at the next pulse, both topmost first;
// masks for round shapes, what is never reported, cancelled and pending
// requests completed empty, shapes off screen or out to infinities, ids past the 24 bits a
// pick colour holds, and graphics with nothing to hit (a line between
// infinities, a marker of no finite size) beside those that have.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "graphics_layer_hit_test_fixture.h"

namespace {

using geo::Point_2D;

TEST_F(Graphics_layer_hit_test, both_paths_answer_topmost_first)
{
  const int low = add_disc(100, 75, 3);
  const int high = add_disc(100, 75, 5);
  const int later_low = add_disc(100, 75, 3);
  add_disc(30, 30, 9); // elsewhere
  frame();
  // One result: GPU picking; more: the geometric test. Equal draw indexes
  // put the higher id first.
  struct Case {
    unsigned count;
    Ids expected;
  } cases[] = {{1, {high}},
               {2, {high, later_low}},
               {0, {high, later_low, low}},
               {3, {high, later_low, low}}};
  for (const Case& c : cases) {
    EXPECT_EQ(queued(box(100, 75), c.count), c.expected) << "queued, count " << c.count;
    EXPECT_EQ(layer_->hit_test(box(100, 75), c.count), c.expected) << "at once, count " << c.count;
  }
  // Selection plays no part.
  layer_->select_graphic(high, true);
  layer_->set_selectable(false);
  EXPECT_EQ(queued(box(100, 75), 1), Ids{high});
  EXPECT_EQ(queued(box(100, 75), 2), (Ids{high, later_low}));
}

TEST_F(Graphics_layer_hit_test, fills_lines_and_markers_are_found_by_both_paths)
{
  // A fill over x 40 ... 160, y 30 ... 120 at the bottom, a line along
  // y = 75 from x 20 to 180 above it, a marker at (130, 75) on top.
  auto area = std::make_shared<geo::Polygon>();
  const Point_2D corners[] = {to_map(40, 120), to_map(40, 30), to_map(160, 30), to_map(160, 120)};
  area->start_path(corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i)
    area->line_to(corners[i].x, corners[i].y);
  auto fill_symbol = mr::Simple_fill_symbol::create();
  fill_symbol->set_color({200, 200, 0, 255});
  fill_symbol->set_outline(nullptr);
  auto fill = mr::Graphic_2D::create(fill_symbol, area);
  const int fill_id = layer_->add_graphic(fill);
  auto path = std::make_shared<geo::Polyline>();
  const Point_2D from = to_map(20, 75), to = to_map(180, 75);
  path->start_path(from.x, from.y);
  path->line_to(to.x, to.y);
  auto line = mr::Graphic_2D::create(
      mr::Simple_line_symbol::create({0, 0, 255, 255}, 3, mr::Simple_line_symbol::Style::solid),
      path);
  line->set_draw_index(1);
  const int line_id = layer_->add_graphic(line);
  const int marker_id = add_disc(130, 75, 2);
  frame();
  struct Case {
    double x, y;
    Ids expected;
  } cases[] = {{60, 50, {fill_id}},
               {60, 75, {line_id, fill_id}},
               {130, 75, {marker_id, line_id, fill_id}},
               {175, 75, {line_id}},
               {10, 10, {}}};
  for (const Case& c : cases) {
    const Ids top = c.expected.empty() ? Ids{} : Ids{c.expected.front()};
    EXPECT_EQ(queued(box(c.x, c.y), 1), top) << "GPU at " << c.x << ", " << c.y;
    EXPECT_EQ(queued(box(c.x, c.y), 0), c.expected) << "geometric at " << c.x << ", " << c.y;
  }
}

TEST_F(Graphics_layer_hit_test,
       the_gpu_answers_at_the_next_draw_the_geometric_test_at_the_next_pulse)
{
  const int id = add_disc(100, 75);
  frame();
  Answer gpu, geometric;
  layer_->hit_test(box(100, 75), gpu.callback(), 1);
  layer_->hit_test(box(100, 75), geometric.callback(), 2);
  running_.map->on_pulse_();
  EXPECT_EQ(geometric.get(), Ids{id});
  EXPECT_FALSE(gpu.ready()) << "a pulse alone does not pick";
  running_.map->draw(device_);
  EXPECT_EQ(gpu.get(), Ids{id});
}

TEST_F(Graphics_layer_hit_test, five_under_the_shape_give_the_top_three_or_all)
{
  Ids all;
  for (int i = 0; i < 5; ++i)
    all.insert(all.begin(), add_disc(100 + i, 75, i));
  frame();
  EXPECT_EQ(queued(box(100, 75, 10), 3), Ids(all.begin(), all.begin() + 3));
  EXPECT_EQ(queued(box(100, 75, 10), 0), all);
  EXPECT_EQ(queued(box(100, 75, 10), 1), Ids{all.front()});
}

TEST_F(Graphics_layer_hit_test, a_round_shape_leaves_out_the_corners_of_its_envelope)
{
  // Small discs just inside the corners of a 40-pixel box around (100, 75):
  // within the box, outside the circle it bounds.
  const int corner = add_disc(100 - 17, 75 - 17, 0, 3);
  frame();
  const auto circle = mr::Hit_testable::construct_circle(Point_2D(100, 75), 40);
  const auto square = mr::Hit_testable::construct_rect(Point_2D(100, 75), 40, 40);
  for (unsigned count : {1u, 2u}) {
    EXPECT_EQ(queued(circle, count), Ids{}) << count;
    EXPECT_EQ(queued(square, count), Ids{corner}) << count;
  }
  // A tiny shape over the disc is picked as it is.
  EXPECT_EQ(queued(box(100 - 17, 75 - 17, 2), 1), Ids{corner});
}

TEST_F(Graphics_layer_hit_test, hidden_bare_and_out_of_time_graphics_are_never_reported)
{
  const Point_2D spot = to_map(100, 75);
  auto hidden = mr::Graphic_2D::create(disc(10), std::make_shared<geo::Point>(spot.x, spot.y));
  hidden->set_visible(false);
  layer_->add_graphic(hidden);
  layer_->add_graphic(mr::Graphic_2D::create(disc(10), nullptr));
  const int bare = layer_->add_graphic(
      mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(spot.x, spot.y)));
  auto late = mr::Graphic_2D::create(disc(10), std::make_shared<geo::Point>(spot.x, spot.y));
  late->set_attribute("t", mr::Variant(500));
  const int late_id = layer_->add_graphic(late);
  frame();
  for (unsigned count : {1u, 0u})
    EXPECT_EQ(queued(box(100, 75), count), Ids{late_id}) << count;

  layer_->set_start_time_field("t");
  layer_->set_time_aware(true);
  running_.map->set_time_extent(mr::Time_extent{0, 100});
  // A pulse of the map's own thread that began before the change answers
  // geometric requests with the view it began with; one frame lets it end.
  frame();
  for (unsigned count : {1u, 0u})
    EXPECT_EQ(queued(box(100, 75), count), Ids{}) << count;

  // A renderer gives the bare graphic a symbol.
  layer_->set_renderer(mr::Simple_renderer::create());
  frame();
  for (unsigned count : {1u, 0u})
    EXPECT_EQ(queued(box(100, 75), count), Ids{bare}) << count;
}

// A geometric request is tested against the view of the first pulse after
// it was queued, however late the task of an earlier pulse runs.
TEST_F(Graphics_layer_hit_test, a_request_is_tested_against_a_view_copied_after_it_was_queued)
{
  const Point_2D spot = to_map(100, 75);
  auto late = mr::Graphic_2D::create(disc(10), std::make_shared<geo::Point>(spot.x, spot.y));
  late->set_attribute("t", mr::Variant(500));
  const int late_id = layer_->add_graphic(late);
  layer_->set_start_time_field("t");
  layer_->set_time_aware(true);
  frame();
  const std::shared_ptr<mr::Display_properties> showing = running_.map->copy_display_properties();
  showing->set_time_extent(mr::Time_extent{0, 1000});
  const std::shared_ptr<mr::Display_properties> hiding = showing->copy();
  hiding->set_time_extent(mr::Time_extent{0, 100});

  // Every worker of the scheduler waits, so both pulses' tasks run after
  // both requests are queued.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<pplx::task<void>> blockers;
  const auto scheduler = Wexo_ostrel::Common::pplx_extensions::normal_scheduler();
  for (int i = 0; i < 16; ++i)
    blockers.push_back(
        pplx::create_task([released] { released.wait(); }, pplx::task_options(scheduler)));
  Answer first, second;
  layer_->hit_test(box(100, 75), first.callback(), 0);
  layer_->prepare_hit_tests(showing);
  layer_->hit_test(box(100, 75), second.callback(), 0);
  layer_->prepare_hit_tests(hiding);
  release.set_value();
  EXPECT_EQ(first.get(), Ids{late_id});
  EXPECT_EQ(second.get(), Ids{});
  for (auto& b : blockers)
    b.wait();
}

TEST_F(Graphics_layer_hit_test, every_request_is_completed_once_even_unanswered)
{
  const int disc_id = add_disc(100, 75);
  // The map pulses on its own thread, so a geometric request may be
  // answered by a pulse before the layer is hidden or unbound; either way
  // it is completed once, with nothing or with the disc.
  const auto nothing_or_the_disc = [&](const Ids& ids) {
    return ids.empty() || ids == Ids{disc_id};
  };
  frame();
  // Cancelled before its test: still called back, with nothing.
  for (unsigned count : {1u, 2u}) {
    Answer answer;
    auto request = layer_->hit_test(box(100, 75), answer.callback(), count);
    request->canceled = true;
    frame();
    if (count == 1)
      EXPECT_EQ(answer.get(), Ids{});
    else
      EXPECT_PRED1(nothing_or_the_disc, answer.get());
  }
  // Hiding the layer completes what waits, without a pulse or a draw.
  {
    Answer gpu, geometric;
    layer_->hit_test(box(100, 75), gpu.callback(), 1);
    layer_->hit_test(box(100, 75), geometric.callback(), 0);
    layer_->set_visible(false);
    EXPECT_EQ(gpu.get(), Ids{});
    EXPECT_PRED1(nothing_or_the_disc, geometric.get());
    layer_->set_visible(true);
  }
  // So does a pulse out of the layer's scale range.
  {
    Answer gpu;
    layer_->hit_test(box(100, 75), gpu.callback(), 1);
    layer_->set_minimum_scale(display_->scale() / 2);
    running_.map->on_pulse_();
    EXPECT_EQ(gpu.get(), Ids{});
    layer_->set_minimum_scale(0);
  }
  // And unbinding.
  {
    Answer gpu, geometric;
    layer_->hit_test(box(100, 75), gpu.callback(), 1);
    layer_->hit_test(box(100, 75), geometric.callback(), 5);
    running_.map->remove_layer(1);
    EXPECT_EQ(gpu.get(), Ids{});
    EXPECT_PRED1(nothing_or_the_disc, geometric.get());
    // The render thread lets the buffer go.
    running_.map->draw(device_);
  }
  try {
    layer_->hit_test(box(100, 75), 1);
    FAIL() << "an unbound layer answered";
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Graphics layer is not bound to a map");
  }
  EXPECT_THROW(layer_->hit_test(
                   box(100, 75), [](const Request&) {}, 1),
               Wexo_ostrel::Common::Internal_error_exception);
}

TEST_F(Graphics_layer_hit_test, shapes_beyond_the_window_find_nothing_and_huge_ones_are_cut_to_it)
{
  const int id = add_disc(100, 75);
  frame();
  for (unsigned count : {1u, 2u}) {
    EXPECT_EQ(queued(box(5000, -4000, 20), count), Ids{}) << count;
    // A rectangle a million pixels wide around the window still finds what
    // the window shows.
    EXPECT_EQ(queued(mr::Hit_testable::construct_rect(Point_2D(100, 75), 1000000, 1000000), count),
              Ids{id})
        << count;
    EXPECT_EQ(queued(mr::Hit_testable::construct_circle(Point_2D(100, 75), 1000000), count),
              Ids{id})
        << count;
  }
}

// Once ids have gone past 24 bits, two graphics may share a pick colour.
// The pick must name the graphic actually drawn under the shape.
TEST_F(Graphics_layer_hit_test, ids_past_the_pick_colour_range_name_the_graphic_under_the_shape)
{
  const int elsewhere = add_disc(30, 30);
  const int low_bits = elsewhere & 0xFFFFFF;
  // The next id has the same lowest 24 bits as the first one: the counter
  // moves to the next block of 2^24 ids past the first one's, wherever an
  // earlier test (or an earlier run of this one in the same process) left it.
  auto& counter = mr::Graphics_container::ms_graphic_id;
  counter.store((elsewhere | 0xFFFFFF) + 1 + low_bits);
  const int under = add_disc(100, 75);
  ASSERT_EQ(under & 0xFFFFFF, low_bits);
  // And one past the range whose colour is its own.
  const int alone = add_disc(160, 40);
  frame();
  EXPECT_EQ(queued(box(100, 75), 1), Ids{under});
  EXPECT_EQ(layer_->hit_test(box(100, 75), 1), Ids{under});
  EXPECT_EQ(queued(box(30, 30), 1), Ids{elsewhere});
  EXPECT_EQ(queued(box(160, 40), 1), Ids{alone});
}

// Overlapping discs of many sizes and draw indexes, small boxes thrown
// over them: both paths find what lies under the box, topmost first, as the
// discs' own circles say (boxes near a disc's edge are left out).
TEST_F(Graphics_layer_hit_test, both_paths_agree_with_the_discs_under_random_boxes)
{
  struct Disc {
    double x, y, radius; // screen pixels
    int draw_index;
    int id;
  };
  std::vector<Disc> discs;
  std::mt19937 random(140);
  std::uniform_real_distribution<double> sx(10, 190), sy(10, 140);
  std::uniform_int_distribution<int> size(6, 24), index(0, 3);
  const double pixels_per_point = double(mr::pixels_per_inch()) / mr::points_conversion_factor();
  for (int i = 0; i < 60; ++i) {
    Disc d{std::round(sx(random)), std::round(sy(random)), 0, index(random), 0};
    const int points = size(random);
    d.radius = points * pixels_per_point / 2;
    d.id = add_disc(d.x, d.y, d.draw_index, points);
    discs.push_back(d);
  }
  frame();
  int tested = 0;
  for (int trial = 0; trial < 400 && tested < 60; ++trial) {
    const double x = std::round(sx(random)), y = std::round(sy(random));
    // The box is 4 x 4 pixels around (x, y); a disc is under it when its
    // circle reaches the box.
    bool tie = false;
    std::vector<const Disc*> under;
    for (const Disc& d : discs) {
      const double dx = std::max(std::fabs(d.x - x) - 2, 0.0),
                   dy = std::max(std::fabs(d.y - y) - 2, 0.0);
      const double gap = std::hypot(dx, dy) - d.radius;
      if (std::fabs(gap) < 2.5)
        tie = true;
      if (gap < 0)
        under.push_back(&d);
    }
    if (tie)
      continue;
    ++tested;
    std::sort(under.begin(), under.end(), [](const Disc* a, const Disc* b) {
      return a->draw_index != b->draw_index ? a->draw_index > b->draw_index : a->id > b->id;
    });
    Ids all;
    for (const Disc* d : under)
      all.push_back(d->id);
    const Ids top = all.empty() ? Ids{} : Ids{all.front()};
    EXPECT_EQ(queued(box(x, y), 1), top) << "GPU at " << x << ", " << y;
    EXPECT_EQ(layer_->hit_test(box(x, y), 1), top) << "GPU at once at " << x << ", " << y;
    EXPECT_EQ(layer_->hit_test(box(x, y), 0), all) << "geometric at " << x << ", " << y;
  }
  EXPECT_GE(tested, 30);
}

} // namespace

// A line between infinities is cut to nothing: it is never reported, and
// the graphics beside it still are, at once and queued.
TEST_F(Graphics_layer_hit_test, a_line_between_infinities_hides_nothing_beside_it)
{
  const double inf = std::numeric_limits<double>::infinity();
  const int disc_id = add_disc(100, 75);
  const Point_2D centre = to_map(100, 75);
  struct Case {
    const char* name;
    Point_2D from, to;
  } cases[] = {{"level", {-inf, centre.y}, {inf, centre.y}},
               {"rising", {-inf, centre.y - 50}, {inf, centre.y + 50}}};
  for (const Case& c : cases) {
    auto path = std::make_shared<geo::Polyline>();
    path->start_path(c.from.x, c.from.y);
    path->line_to(c.to.x, c.to.y);
    auto line = mr::Graphic_2D::create(
        mr::Simple_line_symbol::create({0, 0, 255, 255}, 3, mr::Simple_line_symbol::Style::solid),
        path);
    line->set_draw_index(1);
    const int line_id = layer_->add_graphic(line);
    frame();
    Ids at_once;
    EXPECT_NO_THROW(at_once = layer_->hit_test(box(100, 75), 0)) << c.name;
    EXPECT_EQ(at_once, Ids{disc_id}) << c.name;
    EXPECT_EQ(queued(box(100, 75), 0), Ids{disc_id}) << c.name;
    layer_->remove_graphic(line_id);
  }
}

// A marker of no finite size has no shape to hit; the disc beside it is
// still found, at once and queued.
TEST_F(Graphics_layer_hit_test, a_marker_of_no_finite_size_hides_nothing_beside_it)
{
  const int disc_id = add_disc(100, 75);
  for (const float size :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    auto marker = disc(10);
    marker->set_width(size);
    marker->set_height(size);
    const Point_2D p = to_map(100, 75);
    auto g = mr::Graphic_2D::create(marker, std::make_shared<geo::Point>(p.x, p.y));
    g->set_draw_index(1);
    const int marker_id = layer_->add_graphic(g);
    frame();
    Ids at_once;
    EXPECT_NO_THROW(at_once = layer_->hit_test(box(100, 75), 0)) << size;
    EXPECT_EQ(at_once, Ids{disc_id}) << size;
    EXPECT_EQ(queued(box(100, 75), 0), Ids{disc_id}) << size;
    layer_->remove_graphic(marker_id);
  }
}

// A hit shape of the caller's own that the clip cannot cut to the window
// is the caller's error to see: both paths refuse it.
TEST_F(Graphics_layer_hit_test, a_shape_out_to_infinities_is_refused)
{
  const double inf = std::numeric_limits<double>::infinity();
  add_disc(100, 75);
  frame();
  struct Case {
    const char* name;
    std::vector<Point_2D> points;
  } cases[] = {{"level", {{-inf, 75}, {100, 75}, {inf, 76}}}, {"rising", {{-inf, 70}, {inf, 80}}}};
  for (const Case& c : cases) {
    auto shape = std::make_shared<geo::Polyline>();
    shape->start_path(c.points[0].x, c.points[0].y);
    for (size_t i = 1; i < c.points.size(); ++i)
      shape->line_to(c.points[i].x, c.points[i].y);
    for (const unsigned count : {0u, 1u})
      EXPECT_THROW(layer_->hit_test(shape, count), Wexo_ostrel::Common::Invalid_argument_exception)
          << c.name << ", count " << count;
  }
}
