// The item pool between a loader and a drawing thread, and the queue that
// draws items as they are posted. The pool hands out the item given back
// last (still warm in the cache) and waits, rather than allocating, once
// its items are all out, unless auto-grow is on; items cross to the
// drawing thread in batches, so that the two threads do not take turns
// item by item on a busy core. The drawing queue keeps
// the symbol's drawing form while consecutive items share symbol and
// rotation, and draws every world copy of an item that meets the clip.
#include "map_renderer/item_queues.h"

#include "map_renderer/clip_to_envelope.h"
#include "map_renderer/map.h"
#include "map_renderer/symbol_resource_bind.h"
#include "map_renderer/vector_pipeline.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Item = Canvas_layer::Item;
using Geometry::Envelope_2D;

Item_queue::Cache::Cache()
{
  for (int i = 0; i < pool_size; ++i)
    free_items_.push_back(std::make_shared<Item>());
  items_available_ = true;
}

void Item_queue::Cache::add_item(const std::shared_ptr<Item>& item)
{
  if (!item)
    return;
  item->clear();
  std::lock_guard<std::mutex> lock(mutex_);
  free_items_.push_back(item);
  {
    std::lock_guard<std::mutex> available(available_mutex_);
    items_available_ = true;
  }
  available_cv_.notify_one();
}

void Item_queue::Cache::add_items(std::vector<std::shared_ptr<Item>>& items)
{
  if (items.empty())
    return;
  for (const auto& item : items)
    if (item)
      item->clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& item : items)
      if (item)
        free_items_.push_back(std::move(item));
    std::lock_guard<std::mutex> available(available_mutex_);
    items_available_ = true;
  }
  items.clear();
  available_cv_.notify_one();
}

void Item_queue::Cache::set_auto_grow(bool on)
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto_grow_ = on;
  if (on) {
    {
      std::lock_guard<std::mutex> available(available_mutex_);
      items_available_ = true;
    }
    available_cv_.notify_one();
  }
}

std::shared_ptr<Item> Item_queue::Cache::take()
{
  std::unique_lock<std::mutex> lock(mutex_);
  while (free_items_.empty()) {
    if (auto_grow_)
      return std::make_shared<Item>();
    // Cleared under the pool's lock, so a give-back after this point is
    // never missed.
    {
      std::lock_guard<std::mutex> available(available_mutex_);
      items_available_ = false;
    }
    lock.unlock();
    {
      std::unique_lock<std::mutex> available(available_mutex_);
      available_cv_.wait(available, [this] { return items_available_; });
    }
    lock.lock();
  }
  std::shared_ptr<Item> item = std::move(free_items_.back());
  free_items_.pop_back();
  return item;
}

std::shared_ptr<Item> Item_queue::Cache::try_take()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (free_items_.empty())
    return auto_grow_ ? std::make_shared<Item>() : nullptr;
  std::shared_ptr<Item> item = std::move(free_items_.back());
  free_items_.pop_back();
  return item;
}

void Item_queue::post_item(const std::shared_ptr<Item>& item)
{
  std::lock_guard<std::mutex> lock(pending_mutex_);
  pending_.push_back(item);
  if (!item || !item->geometry || pending_.size() >= post_batch) {
    messages.post_messages(std::move(pending_), 2);
    pending_.clear();
  }
}

void Item_queue::flush_()
{
  std::lock_guard<std::mutex> lock(pending_mutex_);
  messages.post_messages(std::move(pending_), 2);
  pending_.clear();
}

std::shared_ptr<Item> Item_queue::get_next_available_item()
{
  if (std::shared_ptr<Item> item = cache.try_take())
    return item;
  // The items held back may be the very ones the drawing must give back.
  flush_();
  return cache.take();
}

namespace {

// The envelope grown by a fringe around the origin.
Envelope_2D grown_by(const Envelope_2D& e, const Envelope_2D& fringe)
{
  if (e.is_empty() || fringe.is_empty())
    return e;
  return {e.xmin - fringe.xmax, e.ymin - fringe.ymax, e.xmax - fringe.xmin, e.ymax - fringe.ymin};
}

bool outline_shows(const Fill_symbol& fill)
{
  const auto& outline = fill.outline();
  return outline && outline->width_points() > 0 && outline->color().a != 0;
}

} // namespace

bool Item_draw_queue::fill_highlight(const Symbol& symbol)
{
  const std::int32_t kind = symbol.kind();
  constexpr std::int32_t cim_bits = 8448;
  if ((kind & cim_bits) == cim_bits)
    return false; // no symbol of the model is classified for highlighting here
  if (kind & Symbol::composite_bit)
    return false; // composites are not built yet: nothing to walk
  if (kind & Symbol::fill_bit) {
    auto* fill = dynamic_cast<const Fill_symbol*>(&symbol);
    return fill && !outline_shows(*fill);
  }
  return false;
}

Item_draw_queue::Item_draw_queue(std::shared_ptr<Canvas_layer> layer,
                                 std::shared_ptr<Canvas_layer::Render_properties> drawing,
                                 std::shared_ptr<Canvas_draw_helper> helper,
                                 const Envelope_2D& clip, const Envelope_2D& fringe, double scale)
    : item_(std::make_shared<Item>()), layer_(std::move(layer)), drawing_(std::move(drawing)),
      helper_(std::move(helper)), clip_(clip), fringe_(fringe), scale_(scale)
{
  Envelope_2D outer = clip_;
  if (!outer.is_empty())
    outer.inflate(1.5, 1.5);
  outer_envelope_ = grown_by(outer, fringe_);
  clip_envelope_ = grown_by(clip_, fringe_);
  if (layer_) {
    auto* binder = dynamic_cast<Symbol_resource_bind*>(layer_.get());
    if (std::shared_ptr<Map> map = layer_->map(); map && binder) {
      symbol_binder_ = std::shared_ptr<Symbol_resource_bind>(layer_, binder);
      vector_pipeline_ = map->vector_pipeline();
    }
  }
}

std::shared_ptr<Item> Item_draw_queue::get_next_available_item()
{
  item_->clear();
  return item_;
}

void Item_draw_queue::post_item(const std::shared_ptr<Item>& item)
{
  if (!item || !item->geometry || !item->symbol || (drawing_ && drawing_->canceled()))
    return;
  auto* drawable = dynamic_cast<const Symbol_2D*>(item->symbol.get());
  if (!drawable)
    return;
  if (item->symbol != current_symbol_) {
    symbol_envelope_ = item->symbol->get_inflate_envelope();
    if (!symbol_envelope_.is_empty())
      symbol_envelope_ = {symbol_envelope_.xmin * scale_, symbol_envelope_.ymin * scale_,
                          symbol_envelope_.xmax * scale_, symbol_envelope_.ymax * scale_};
    fill_highlight_ = fill_highlight(*item->symbol);
    if (vector_pipeline_)
      vector_pipeline_->bind_symbol_resources(item->symbol, symbol_binder_);
    cim_list_.clear();
    drawable->push_symbols(cim_list_, item->rotation, Symbol_2D::use_draw);
    current_symbol_ = item->symbol;
    current_rotation_ = item->rotation;
  } else if (item->rotation != current_rotation_) {
    cim_list_.clear();
    drawable->push_symbols(cim_list_, item->rotation, Symbol_2D::use_draw);
    current_rotation_ = item->rotation;
  }
  geometries_.clear();
  const double wrap = drawing_ ? drawing_->wrap_around_width : 0.0;
  if (!normalize_geometry(geometries_, item->geometry, wrap, clip_, symbol_envelope_))
    return;
  helper_->m_highlight_fills = fill_highlight_;
  helper_->m_selected = item->selected;
  for (const auto& copy : geometries_) {
    std::shared_ptr<Geometry::Geometry> g = copy;
    if (g->get_geometry_type() != Geometry::Geometry::enum_point) {
      Envelope_2D e;
      g->query_envelope(e);
      const bool inside = !outer_envelope_.is_empty() && e.xmin >= outer_envelope_.xmin &&
                          e.ymin >= outer_envelope_.ymin && e.xmax <= outer_envelope_.xmax &&
                          e.ymax <= outer_envelope_.ymax;
      if (!inside)
        g = clip_to_envelope(g, clip_envelope_);
      // Nothing of this copy inside: the item's other copies still are.
      if (!g || g->is_empty())
        continue;
    }
    for (const auto& [cim, overrides] : cim_list_) {
      if (drawing_ && drawing_->canceled())
        return;
      helper_->m_null_symbol = cim && cim->m_name == null_symbol_name;
      helper_->draw(cim, g, overrides);
    }
    drew_ = true;
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
