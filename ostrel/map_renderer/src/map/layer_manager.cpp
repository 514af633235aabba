// Building the map's drawables from its layers, the snapshot copy and the
// look-ups over nested groups. Every item in any manager's drawables holds
// one map-binding lock on its drawable, taken when the item is added or
// copied and given back when it is cleared.
#include "map_renderer/map_layer_manager.h"

#include <cmath>

#include "map_renderer/canvas_drawable.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/renderer_settings.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// A null layer counts as no group, so the walks below can pass list entries on without a check of
// their own.
bool is_group(const std::shared_ptr<Layer>& layer)
{
  return layer && layer->type() == Layer::Type::group;
}

// Gives null for a leaf, a null entry, or a layer that reports the group type but isn't a
// Group_layer. Callers use that null as the sign that there is nothing to descend into.
std::shared_ptr<Group_layer> as_group(const std::shared_ptr<Layer>& layer)
{
  return is_group(layer) ? std::dynamic_pointer_cast<Group_layer>(layer) : nullptr;
}

// Calls f on a group before its members, depth first. Null entries reach f as well, so a callback
// has to accept a null layer.
void visit(const std::shared_ptr<Layer>& layer,
           const std::function<void(const std::shared_ptr<Layer>&)>& f, bool recursive)
{
  f(layer);
  if (!recursive)
    return;
  if (auto g = as_group(layer))
    for (const auto& member : g->get_layers())
      visit(member, f, true);
}

} // namespace

// Scoped form of the lock: the destructor gives back what the constructor took, so a loop body can
// leave early without unbalancing the count. The shared pointer keeps the drawable alive in
// between, and a null drawable makes both ends do nothing.
Drawable::Layer_to_map_binding_locker::Layer_to_map_binding_locker(
    std::shared_ptr<Drawable> drawable)
    : drawable_(std::move(drawable))
{
  if (drawable_)
    drawable_->lock_drawable_to_map_binding_();
}

Drawable::Layer_to_map_binding_locker::~Layer_to_map_binding_locker()
{
  if (drawable_)
    drawable_->unlock_drawable_to_map_binding_();
}

std::shared_ptr<Map::Layer_manager> Map::Layer_manager::create(const std::shared_ptr<Map>& map)
{
  return std::make_shared<Layer_manager>(map);
}

Map::Layer_manager::~Layer_manager()
{
  // Dropped first, so that clear_drawables finds no view and doesn't mark one as changed while the
  // manager goes away.
  display_properties_.reset();
  clear_drawables();
}

void Map::Layer_manager::for_each_layer(const std::function<void(const std::shared_ptr<Layer>&)>& f,
                                        bool recursive) const
{
  for (const auto& layer : layers_)
    visit(layer, f, recursive);
}

// Appends at the end, and the list order is the drawing order. The manager holds the map weakly,
// so the binding gets null once the map has expired. Render properties start empty and are filled
// in by the pulse.
void Map::Layer_manager::add_drawable(const std::shared_ptr<Drawable>& drawable)
{
  if (!drawable)
    return;
  drawable->bind_drawable_to_map_(map_.lock());
  drawables_.push_back(Drawable_item{drawable, nullptr});
}

// Merges neighbouring canvas layers into one drawable where their break flags, rendering mode and
// resolution allow it, and otherwise starts a new one.
void Map::Layer_manager::add_canvas_layer_to_drawables_(const std::shared_ptr<Canvas_layer>& c)
{
  if (!c)
    return;
  const float e = c->render_pixels_per_inch();
  std::shared_ptr<Canvas_drawable> d;
  // Looks at the last drawable alone, which keeps the layer order: canvas, tile, canvas gives
  // three drawables, because the cast of the tile layer at the back yields null.
  if ((c->drawable_break() & Canvas_layer::break_before) == 0 && !drawables_.empty())
    d = std::dynamic_pointer_cast<Canvas_drawable>(drawables_.back().drawable);
  if (d) {
    const auto& members = d->layers();
    const bool break_after =
        !members.empty() && (members.back()->drawable_break() & Canvas_layer::break_after);
    // A drawable can be without members when the layer it was made for failed its map-binding
    // lock. Such a drawable accepts a layer that doesn't render continuously.
    const bool continuity =
        members.empty() ? !c->continuous_rendering()
                        : members.front()->continuous_rendering() == c->continuous_rendering();
    const float r = d->render_pixels_per_inch();
    // A negative or NaN value counts as not yet fixed and fits any layer, and 0 stands for the
    // general setting. With that setting at 96, a drawable at 0 takes a layer at 96, while one at
    // 96 refuses a layer at 192.
    const bool resolution =
        r < 0.0f || std::isnan(r) || r == e || (r == 0.0f && e == pixels_per_inch());
    if (break_after || !continuity || !resolution)
      d.reset();
  }
  if (!d) {
    d = Canvas_drawable::create();
    add_drawable(d);
  }
  // Only a layer still bound to a live map is drawn; the lock taken here is
  // the drawable's, given back when the drawable goes.
  if (!c->lock_map_binding_())
    return;
  if (d->render_pixels_per_inch() != e)
    d->set_render_pixels_per_inch(e);
  d->attach_layer(c);
  c->set_changed(true);
}

// Flattens groups into the one list, so canvas layers from different groups can share a drawable.
// A tile layer, a group of canvases A and B, then canvas C can end as two drawables: the tile
// layer and one canvas drawable with A, B and C.
void Map::Layer_manager::populate_drawables_(const std::vector<std::shared_ptr<Layer>>& layers)
{
  for (const auto& layer : layers) {
    if (!layer)
      continue;
    switch (layer->type()) {
    case Layer::Type::group:
      if (auto g = as_group(layer))
        populate_drawables_(g->get_layers());
      break;
    case Layer::Type::canvas:
      add_canvas_layer_to_drawables_(std::dynamic_pointer_cast<Canvas_layer>(layer));
      break;
    default:
      // Tile layers and every other drawable layer: their own drawable.
      add_drawable(std::dynamic_pointer_cast<Drawable>(layer));
      break;
    }
  }
}

// Groups are copied, while leaf layers and drawables are shared with the live manager. Both
// failure returns come before the first lock is taken, so a half-made snapshot has none to give
// back.
std::shared_ptr<Map::Layer_manager> Map::Layer_manager::copy() const
{
  auto snapshot = std::make_shared<Layer_manager>(map_);
  if (!display_properties_)
    return nullptr;
  snapshot->display_properties_ = display_properties_->copy();
  if (!snapshot->display_properties_)
    return nullptr;
  snapshot->layers_.reserve(layers_.size());
  for (const auto& layer : layers_) {
    auto g = as_group(layer);
    snapshot->layers_.push_back(g ? std::shared_ptr<Layer>(g->copy()) : layer);
  }
  // Leaves room for the grid, location, label and sketch layers, which the pulse appends to the
  // snapshot.
  snapshot->drawables_.reserve(drawables_.size() + 4);
  for (const auto& item : drawables_) {
    // The copied item needs a lock of its own, because the snapshot's destructor clears its list
    // and gives one back per item, independently of the live manager.
    if (item.drawable)
      item.drawable->lock_drawable_to_map_binding_();
    snapshot->drawables_.push_back(item);
  }
  return snapshot;
}

// An empty list is also the signal for a rebuild: the next pulse that gets that far populates it
// again, and the changed view makes it publish the result.
void Map::Layer_manager::clear_drawables()
{
  for (const auto& item : drawables_)
    if (item.drawable)
      item.drawable->unbind_drawable_from_map_();
  drawables_.clear();
  if (display_properties_)
    display_properties_->set_view_changed(true);
}

namespace {

// Depth first; empty groups are passed over.
std::shared_ptr<Layer> first_leaf(const std::vector<std::shared_ptr<Layer>>& layers)
{
  for (const auto& layer : layers) {
    if (!layer)
      continue;
    auto g = as_group(layer);
    if (!g)
      return layer;
    if (auto leaf = first_leaf(g->get_layers()))
      return leaf;
  }
  return nullptr;
}

} // namespace

std::shared_ptr<Layer> Map::Layer_manager::get_first_non_group_layer() const
{
  return first_leaf(layers_);
}

std::shared_ptr<Layer>
Map::Layer_manager::get_first_non_group_layer_(const std::shared_ptr<Group_layer>& group)
{
  // A null group gives null, the same answer as a group without any leaf.
  return group ? first_leaf(group->get_layers()) : nullptr;
}

// Tests a layer before its members, so a group can be found by its own id and the first match in
// depth-first order wins. On failure out is left as it was.
bool Map::Layer_manager::find_layer_by_id_(const std::vector<std::shared_ptr<Layer>>& layers,
                                           int id, std::shared_ptr<Layer>& out)
{
  for (const auto& layer : layers) {
    if (!layer)
      continue;
    if (layer->id() == id) {
      out = layer;
      return true;
    }
    if (auto g = as_group(layer))
      if (find_layer_by_id_(g->get_layers(), id, out))
        return true;
  }
  return false;
}

// Stops as soon as out holds as many entries as there are ids, so out should start empty. With ids
// 3 and 7 the walk ends once both are found; an id that no layer has costs a walk over the whole
// tree. For a duplicate id, emplace keeps the first layer.
void Map::Layer_manager::find_layers_by_ids_(const std::vector<std::shared_ptr<Layer>>& layers,
                                             const std::set<int>& ids,
                                             std::map<int, std::shared_ptr<Layer>>& out)
{
  for (const auto& layer : layers) {
    if (out.size() >= ids.size())
      return;
    if (!layer)
      continue;
    if (ids.count(layer->id()))
      out.emplace(layer->id(), layer);
    if (out.size() < ids.size())
      if (auto g = as_group(layer))
        find_layers_by_ids_(g->get_layers(), ids, out);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
