// The two ways a canvas layer's items reach the drawing: Item_queue hands
// them from a loader thread to a drawing thread and recycles them through a
// bounded pool; Item_draw_queue draws each item as it is posted, on the
// loader's own thread, cut to the drawing's clip and its world copies.
#pragma once

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/canvas_layer.h"

#include "common/message_queue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Symbol_resource_bind;
class Vector_pipeline;

class Item_queue : public Canvas_layer::Item::Queue {
public:
  static constexpr int pool_size = 20;

  class Cache {
  public:
    Cache();
    // Empties the item and gives it back to the pool.
    void add_item(const std::shared_ptr<Canvas_layer::Item>& item);
    // Gives the items back at once, waking a waiting loader once; leaves
    // `items` empty.
    void add_items(std::vector<std::shared_ptr<Canvas_layer::Item>>& items);
    // With auto-grow on, an empty pool makes a new item instead of waiting.
    void set_auto_grow(bool on);
    // The item given back last; waits while the pool is empty and auto-grow
    // is off.
    std::shared_ptr<Canvas_layer::Item> take();
    // As take, but null where take would wait.
    std::shared_ptr<Canvas_layer::Item> try_take();

  private:
    std::mutex mutex_;
    std::deque<std::shared_ptr<Canvas_layer::Item>> free_items_;
    bool auto_grow_ = false;
    std::mutex available_mutex_;
    std::condition_variable available_cv_;
    bool items_available_ = false;
  };

  // Items reach `messages` in batches of post_batch: handing each over
  // alone wakes the drawing thread once per item, and on a busy core the
  // two threads then take turns item by item. A batch goes out early with
  // the end of the stream (an item without geometry) and whenever the
  // loader would otherwise wait for the pool.
  static constexpr std::size_t post_batch = 16;

  void post_item(const std::shared_ptr<Canvas_layer::Item>& item) override;
  std::shared_ptr<Canvas_layer::Item> get_next_available_item() override;

  Cache cache;
  Common::Message_queue messages;

private:
  void flush_();

  std::mutex pending_mutex_;
  std::vector<std::shared_ptr<Common::Message_queue::Message>> pending_;
};

class Item_draw_queue : public Canvas_layer::Item::Queue {
public:
  // The clip and the fringe in map units; scale: map units per point at
  // the reference scale.
  Item_draw_queue(std::shared_ptr<Canvas_layer> layer,
                  std::shared_ptr<Canvas_layer::Render_properties> drawing,
                  std::shared_ptr<Canvas_draw_helper> helper, const Geometry::Envelope_2D& clip,
                  const Geometry::Envelope_2D& fringe, double scale);

  void post_item(const std::shared_ptr<Canvas_layer::Item>& item) override;
  std::shared_ptr<Canvas_layer::Item> get_next_available_item() override;

  bool drew() const { return drew_; }
  // How the fills of items with the symbol are highlighted: a fill whose
  // outline shows is highlighted by the outline alone.
  static bool fill_highlight(const Symbol& symbol);

  static constexpr const char* null_symbol_name = "__slss_null__";

private:
  std::shared_ptr<Canvas_layer::Item> item_;
  std::shared_ptr<Canvas_layer> layer_;
  std::shared_ptr<Canvas_layer::Render_properties> drawing_;
  std::shared_ptr<Canvas_draw_helper> helper_;
  Geometry::Envelope_2D clip_;
  Geometry::Envelope_2D fringe_;
  double scale_;
  Geometry::Envelope_2D outer_envelope_;
  Geometry::Envelope_2D clip_envelope_;
  std::shared_ptr<Symbol> current_symbol_;
  Geometry::Envelope_2D symbol_envelope_;
  Symbol_2D::Cim_list cim_list_;
  float current_rotation_ = 0;
  std::vector<std::shared_ptr<Geometry::Geometry>> geometries_;
  bool fill_highlight_ = false;
  bool drew_ = false;
  // Set when the layer is on a map and takes symbol resources.
  // The layer as the binder of its pictures (sharing the layer's owner).
  std::shared_ptr<Symbol_resource_bind> symbol_binder_;
  std::shared_ptr<Vector_pipeline> vector_pipeline_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
