// Hit tests of the canvas graphics layer: the order and count of results,
// what is never reported, the layer states that answer nothing, the symbol
// scale of a reference scale, shapes beyond the window, queued requests
// completed on the pulse (also when one of a batch fails), and grids of
// points, lines and polygons whose expected hits GEOS computes: a graphic
// is hit when its geometry, buffered by its symbol's reach in map units,
// intersects the shape.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in graphics_canvas_layer_hit_test_test.cpp.
#include <gtest/gtest.h>

#include "graphics_canvas_layer_hit_test_fixture.h"

namespace {

using namespace graphics_canvas_test;

using geo::Envelope_2D;

using geo::Point_2D;

// Waits for a request's callback.
struct Completion {
  mr::Hit_testable::Callback callback()
  {
    return [this](const std::shared_ptr<mr::Hit_testable::Hit_test_request>& r) {
      results = r->results;
      done.set_value();
    };
  }
  bool wait() { return future.wait_for(gavlin_test::wait_limit) == std::future_status::ready; }
  std::promise<void> done;
  std::future<void> future = done.get_future();
  Ids results;
};

TEST(Graphics_canvas_layer_hit_test_concurrency, queued_requests_complete_on_the_pulse)
{
  Hit_map m;
  auto& layer = *m.layer;
  const Point_2D spot = m.to_map(100, 75);
  const int a = layer.add_graphic(point_graphic(spot.x, spot.y, disc(10), 1));
  const int b = layer.add_graphic(point_graphic(spot.x, spot.y, disc(10), 2));

  Completion one, all, cancelled;
  layer.hit_test(m.box_at(spot), one.callback(), 1);
  layer.hit_test(m.box_at(spot), all.callback(), 0);
  layer.hit_test(m.box_at(spot), cancelled.callback(), 0)->canceled = true;
  m.running.map->on_pulse_();
  ASSERT_TRUE(one.wait() && all.wait() && cancelled.wait());
  EXPECT_EQ(one.results, Ids{b});
  EXPECT_EQ(all.results, (Ids{b, a}));
  EXPECT_TRUE(cancelled.results.empty());

  // Out of the scale range: completed empty on the next pulse.
  Completion out;
  layer.hit_test(m.box_at(spot), out.callback(), 0);
  layer.set_minimum_scale(m.display->scale() / 2);
  m.running.map->on_pulse_();
  ASSERT_TRUE(out.wait());
  EXPECT_TRUE(out.results.empty());
  layer.set_minimum_scale(0);

  // Showing or hiding the layer completes what waits, empty.
  Completion hidden;
  layer.hit_test(m.box_at(spot), hidden.callback(), 0);
  layer.set_visible(false);
  ASSERT_TRUE(hidden.wait());
  EXPECT_TRUE(hidden.results.empty());
  layer.set_visible(true);

  // Unbinding does too.
  Completion unbound;
  layer.hit_test(m.box_at(spot), unbound.callback(), 0);
  m.running.map->remove_layer(m.running.map->layer_count() - 1);
  ASSERT_TRUE(unbound.wait());
  EXPECT_TRUE(unbound.results.empty());
}

// Throws for graphics marked "broken", gives its marker to the others.
class Failing_renderer : public mr::Renderer {
public:
  Failing_renderer() : Renderer(mr::Renderer_type::simple) {}
  std::shared_ptr<mr::Symbol> get_symbol(const std::shared_ptr<mr::Graphic_base>& g) const override
  {
    if (!g->get_attribute("broken").is_empty())
      throw Wexo_ostrel::Common::Internal_error_exception(
          "broken", Wexo_ostrel::Common::component_map_renderer);
    return symbol_;
  }
  void from_JSON(const std::string&) override {}
  void from_JSON(Wexo_ostrel::Common::JSON_parser&) override {}
  std::string to_JSON() const override { return "{}"; }
  std::shared_ptr<mr::Renderer> clone() const override { return nullptr; }
  Envelope_2D get_symbol_envelope() const override { return symbol_->get_inflate_envelope(); }
  const std::shared_ptr<mr::Symbol>&
  get_symbol(const Wexo_ostrel::Geodatabase::Cursor&,
             const std::unordered_set<std::string>&) const override
  {
    return symbol_;
  }
  void get_symbols_(std::list<std::shared_ptr<mr::Symbol>>&) const override {}
  void query_symbols_(std::list<std::shared_ptr<mr::Symbol>>&) override {}

private:
  std::shared_ptr<mr::Symbol> symbol_ = disc(10);
};

TEST(Graphics_canvas_layer_hit_test_concurrency, a_failing_test_leaves_the_batch_completed)
{
  Hit_map m;
  auto& layer = *m.layer;
  const Point_2D broken_spot = m.to_map(50, 75), spot = m.to_map(150, 75);
  auto broken = point_graphic(broken_spot.x, broken_spot.y);
  broken->set_attribute("broken", mr::Variant(true));
  layer.add_graphic(broken);
  const int id = layer.add_graphic(point_graphic(spot.x, spot.y));
  layer.set_renderer(std::make_shared<Failing_renderer>());
  Completion failing, next;
  layer.hit_test(m.box_at(broken_spot), failing.callback(), 0);
  // Stops at its first hit, above the broken graphic.
  layer.hit_test(m.box_at(spot), next.callback(), 1);
  m.running.map->on_pulse_();
  ASSERT_TRUE(failing.wait()) << "the failed request is still completed";
  ASSERT_TRUE(next.wait());
  EXPECT_TRUE(failing.results.empty());
  EXPECT_EQ(next.results, Ids{id});
}

} // namespace
