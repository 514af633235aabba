// A canvas drawable bound to a running map, with canvas layers that fill
// red boxes, record every load, and can be held at the start of a load or
// made to throw there; views of any size and resolution.
#pragma once

#include "map_renderer/canvas_drawable.h"
#include "map_renderer/display_properties.h"

#include "../map_test_support.h"
#include "canvas_test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace canvas_test {

namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;

// Holds loads until opened; counts the loads that reached it.
class Gate {
public:
  void pass()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
  }
  void open()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool wait_for_arrivals(int n)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, gavlin_test::wait_limit, [&] { return arrived_ >= n; });
  }
  int arrived()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrived_;
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int arrived_ = 0;
  bool open_ = false;
};

class Box_layer : public mr::Canvas_layer {
public:
  using Layer::set_spatial_reference_;
  explicit Box_layer(bool simplified = true)
  {
    set_simplified_load_(simplified);
    set_initialized_(true);
    symbol->set_color({255, 0, 0, 255});
  }

  // The single-bitmap path.
  void load_items_for_display_(Item::Queue& queue,
                               const std::shared_ptr<Render_properties>& request,
                               const std::vector<Envelope_2D>& envelopes) override
  {
    record(envelopes);
    if (on_load)
      on_load();
    for (const auto& box : boxes) {
      auto item = queue.get_next_available_item();
      item->geometry = polygon(box);
      item->symbol = symbol;
      queue.post_item(item);
    }
    (void)request;
  }
  // The item-queue path: items carry the drawing's first anchor and clip.
  void load_items_for_display_(Item::Queue& queue,
                               const std::shared_ptr<Render_properties>& request) override
  {
    std::vector<Envelope_2D> envelopes;
    for (const auto& piece : request->wrapped_pieces)
      envelopes.push_back(piece.first);
    record(envelopes);
    if (on_load)
      on_load();
    for (const auto& box : boxes) {
      if (before_item)
        before_item();
      auto item = queue.get_next_available_item();
      item->geometry = polygon(box);
      item->symbol = symbol;
      item->world_anchor = request->wrapped_pieces.front().second;
      item->clip_envelope = request->wrapped_pieces.front().first;
      queue.post_item(item);
    }
    if (after_items)
      after_items();
  }

  std::vector<std::vector<Envelope_2D>> loads()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return loads_;
  }

  static std::shared_ptr<Wexo_ostrel::Geometry::Polygon> polygon(const Envelope_2D& e)
  {
    return std::make_shared<Wexo_ostrel::Geometry::Polygon>(
        make_path<Wexo_ostrel::Geometry::Polygon>(
            {{{e.xmin, e.ymin}, {e.xmax, e.ymin}, {e.xmax, e.ymax}, {e.xmin, e.ymax}}}));
  }

  std::vector<Envelope_2D> boxes{Envelope_2D(-5000, -5000, 5000, 5000)};
  std::shared_ptr<mr::Symbol_2D> symbol =
      mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_fill);
  std::function<void()> on_load;
  // The item-queue path only: before each item, and after the items
  // before the stream ends.
  std::function<void()> before_item, after_items;

private:
  void record(const std::vector<Envelope_2D>& envelopes)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loads_.push_back(envelopes);
  }

  std::mutex mutex_;
  std::vector<std::vector<Envelope_2D>> loads_;
};

// A square view of `pixels` at `resolution` map units a pixel (scale equal
// to the resolution), centred on the point.
inline std::shared_ptr<mr::Display_properties> view_at(double x, double y, double resolution,
                                                       int pixels = 512)
{
  return mr::Display_properties::create(1.0 / 96, Point_2D(x, y), resolution, 0, pixels, pixels,
                                        96);
}

// What the drawable draws for a view: the view snapped to 256-pixel chunks.
inline Envelope_2D quantized(const mr::Display_properties& view)
{
  Point_2D low, high;
  view.query_north_aligned_visible_bounds(low, high);
  return mr::Image_drawable::quantize_envelope(Envelope_2D(low.x, low.y, high.x, high.y),
                                               view.units_per_pixel())
      .first;
}

class Drawable_on_map : public testing::Test {
protected:
  void SetUp() override { drawable->bind_drawable_to_map_(running.map); }
  void TearDown() override
  {
    // A test that failed while loads were held must not hang here.
    gate.open();
    drawable->unbind_drawable_from_map_();
    drawable.reset();
  }

  std::shared_ptr<Box_layer> add(bool simplified = true)
  {
    auto layer = std::make_shared<Box_layer>(simplified);
    running.map->add_layer(layer);
    EXPECT_TRUE(layer->lock_map_binding_());
    drawable->attach_layer(layer);
    return layer;
  }
  void prepare(const std::shared_ptr<mr::Display_properties>& view)
  {
    std::shared_ptr<mr::Drawable::Render_properties> unused;
    drawable->prepare(unused, view);
  }
  // A new drawable waits for the resolution to settle: its first view
  // takes two pulses.
  void start(const std::shared_ptr<mr::Display_properties>& view)
  {
    prepare(view);
    prepare(view);
  }
  // Until no drawing is waiting or being drawn and no task runs.
  testing::AssertionResult settle()
  {
    return gavlin_test::wait_until("the drawable to settle", [this] {
      return !drawable->processing_() && drawable->running_tasks() == 0;
    });
  }

  Gate gate;
  map_renderer_test::Running_map running;
  std::shared_ptr<mr::Canvas_drawable> drawable = mr::Canvas_drawable::create();
};

} // namespace canvas_test
