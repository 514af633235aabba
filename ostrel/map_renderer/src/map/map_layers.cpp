// The map's operations on its layers, special layers and screen overlays.
// Binding runs outside the state mutex (a group binding its members asks
// the map to rebuild its drawables, which takes that mutex); every change
// of the list only clears the drawables, which the next pulse rebuilds.
#include <stdexcept>

#include "common/exception.h"
#include "labeling/label_engine.h"
#include "map_renderer/canvas_layer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/label_layer.h"
#include "map_renderer/map.h"
#include "map_renderer/map_layer_manager.h"
#include "map_renderer/map_screen_overlay.h"
#include "map_renderer/renderer_settings.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Canvas content is not rendered above this resolution unless a layer asks.
constexpr float canvas_render_ppi_cap = 240.0f;

} // namespace

// A null layer skips the binding but still reaches the wrap-around step below. The map must
// already be owned by a shared_ptr, because the layer is handed shared_from_this().
void Map::bind_layer_(const std::shared_ptr<Layer>& layer)
{
  if (layer) {
    // The cap is for canvas layers that set no resolution of their own. On a 320 ppi map a layer
    // reporting 0 gets 240, while one that asked for 300 keeps it.
    if (pixels_per_inch() > canvas_render_ppi_cap && layer->type() == Layer::Type::canvas &&
        layer->render_pixels_per_inch() <= 0.0f)
      layer->set_render_pixels_per_inch(canvas_render_ppi_cap);
    // A layer that is not a Layer_2D throws here, before insert_layer has touched the list.
    auto l2 = std::dynamic_pointer_cast<Layer_2D>(layer);
    if (!l2)
      throw Common::Invalid_argument_exception("Layer type can not be added to a 2D map",
                                               Common::component_map_renderer);
    l2->bind_to_map_(shared_from_this());
  }
  // The pulse reads the state under the state mutex.
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  // Wrap-around already in force drops back to pending when a layer arrives; the off state is left
  // alone.
  if (wrap_around_state_ == wrap_in_force)
    wrap_around_state_ = wrap_pending;
}

// An index of -1 appends; 0 up to the layer count inserts before that position. The mutex is taken
// twice, with the binding between the two locked steps.
bool Map::insert_layer(const std::shared_ptr<Layer>& layer, int index)
{
  {
    // The range is checked before binding, so a bad index throws while the layer is still unbound.
    std::lock_guard<Common::Mutex> lock(state_mutex_);
    const int count = static_cast<int>(layer_manager_->layers().size());
    if (index < -1 || index > count)
      throw std::out_of_range("layer index out of range");
  }
  bind_layer_(layer);
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  auto& layers = layer_manager_->layers();
  // The count is read again because the earlier one may be stale. If index 3 was accepted for
  // three layers and one went away meanwhile, the count is now 2 and the layer goes in at 2, the
  // end.
  const int count = static_cast<int>(layers.size());
  // The list may have shrunk while the layer was being bound.
  const int at = index < 0 || index > count ? count : index;
  const bool appended = at == count;
  layers.insert(layers.begin() + at, layer);
  layer_manager_->clear_drawables();
  return appended ? static_cast<int>(layers.size()) == at + 1 : true;
}

void Map::remove_layer(int index)
{
  std::shared_ptr<Layer> removed;
  // Both pointers are declared outside the locked block, so whatever they are the last owner of is
  // destroyed after the mutex is released.
  std::shared_ptr<Layer_manager> unpublished;
  {
    std::lock_guard<Common::Mutex> lock(state_mutex_);
    auto& layers = layer_manager_->layers();
    // A bad index must change nothing, the published picture included.
    if (index < 0 || index >= static_cast<int>(layers.size()))
      throw std::out_of_range("layer index out of range");
    unpublished = take_published_snapshot_();
    if (!layers[index])
      return;
    // This copy keeps the layer alive past the erase, since it still has to be unbound.
    removed = layers[index];
    layers.erase(layers.begin() + index);
    layer_manager_->clear_drawables();
  }
  unpublished.reset();
  // The cast gives null for anything that is not a Layer_2D, and the unbinding is then skipped.
  if (auto l2 = std::dynamic_pointer_cast<Layer_2D>(removed))
    l2->unbind_from_map_(false);
}

// The target is the position the layer has once the move is done. With A, B, C, D, moving 0 to 2
// first leaves B, C, D and then gives B, C, A, D.
bool Map::move_layer(int from, int to)
{
  // Equal indices count as a move already done: the list is not looked at and the drawables are
  // kept.
  if (from == to)
    return true;
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  auto& layers = layer_manager_->layers();
  const int count = static_cast<int>(layers.size());
  if (from < 0 || to < 0 || from >= count || to >= count || !layers[from])
    return false;
  // The erase drops the list's reference, so the layer is held here until it is inserted again.
  // Since the target is below the old count, it is at most the end of the shortened list.
  std::shared_ptr<Layer> layer = layers[from];
  layers.erase(layers.begin() + from);
  layer_manager_->clear_drawables();
  layers.insert(layers.begin() + to, std::move(layer));
  layer_manager_->clear_drawables();
  return true;
}

int Map::layer_count() const
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  return static_cast<int>(layer_manager_->layers().size());
}

// An index outside the list gives null here, where remove_layer throws.
std::shared_ptr<Layer> Map::layer_at(int index) const
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  const auto& layers = layer_manager_->layers();
  return index >= 0 && index < static_cast<int>(layers.size()) ? layers[index] : nullptr;
}

// The special layers are searched first, so one of them wins over a listed layer with the same id.
// Null means no match.
std::shared_ptr<Layer> Map::find_layer_by_id(int id) const
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  for (std::shared_ptr<Layer> special :
       {std::shared_ptr<Layer>(sketch_layer_), std::shared_ptr<Layer>(gps_layer_),
        std::shared_ptr<Layer>(grid_layer_), std::shared_ptr<Layer>(label_layer_)})
    if (special && special->id() == id)
      return special;
  std::shared_ptr<Layer> found;
  Layer_manager::find_layer_by_id_(layer_manager_->layers(), id, found);
  return found;
}

std::map<int, std::shared_ptr<Layer>> Map::find_layers_by_ids(const std::set<int>& ids) const
{
  std::map<int, std::shared_ptr<Layer>> found;
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  Layer_manager::find_layers_by_ids_(layer_manager_->layers(), ids, found);
  // The special layers are consulted only while ids are unaccounted for. For ids 3 and 7 with only
  // 3 in the list, one of two is found, so 7 is looked for among them. Here a listed layer wins,
  // as emplace keeps an existing entry.
  if (found.size() < ids.size())
    for (std::shared_ptr<Layer> special :
         {std::shared_ptr<Layer>(sketch_layer_), std::shared_ptr<Layer>(gps_layer_),
          std::shared_ptr<Layer>(grid_layer_), std::shared_ptr<Layer>(label_layer_)})
      if (special && ids.count(special->id()))
        found.emplace(special->id(), special);
  return found;
}

// The callback runs with the state mutex held and while the list is being iterated, so it must not
// add or remove layers. Empty slots are skipped, and special layers come after the listed ones.
void Map::for_all_layers_(const std::function<void(const std::shared_ptr<Layer>&)>& f)
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  for (const auto& layer : layer_manager_->layers())
    if (layer)
      f(layer);
  for (const std::shared_ptr<Layer>& special :
       {std::shared_ptr<Layer>(gps_layer_), std::shared_ptr<Layer>(sketch_layer_),
        std::shared_ptr<Layer>(grid_layer_), std::shared_ptr<Layer>(label_layer_)})
    if (special)
      f(special);
}

namespace {

// Creates the layer on first request and returns the same one from then on. Callers hold the state
// mutex, which keeps two threads from both filling the slot.
template <typename T>
std::shared_ptr<T> make_special_layer(std::shared_ptr<T>& slot, const std::shared_ptr<Map>& map)
{
  if (!slot) {
    slot = T::create(nullptr);
    slot->initialize(nullptr, nullptr, nullptr);
    slot->bind_to_map_(map);
  }
  return slot;
}

} // namespace

std::shared_ptr<Graphics_layer> Map::GPS_layer()
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  return make_special_layer(gps_layer_, shared_from_this());
}

std::shared_ptr<Graphics_layer> Map::sketch_layer()
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  return make_special_layer(sketch_layer_, shared_from_this());
}

std::shared_ptr<Label_layer> Map::label_layer()
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  // This must be read before make_special_layer fills the slot; afterwards it would be false even
  // on the first call.
  const bool made = !label_layer_;
  std::shared_ptr<Label_layer> layer = make_special_layer(label_layer_, shared_from_this());
  // Every labelled layer of the map registers with this layer's engine.
  if (made)
    set_label_engine_(layer->label_engine());
  return layer;
}

std::shared_ptr<Labeling::Label_engine<2>> Map::label_engine() const
{
  // The engine pointer has its own mutex, so reading it does not wait for the state mutex. The
  // returned copy keeps the engine alive if it is replaced later.
  std::lock_guard<std::mutex> lock(label_engine_mutex_);
  return label_engine_;
}

void Map::set_label_engine_(std::shared_ptr<Labeling::Label_engine<2>> engine)
{
  // label_layer gets here holding the state mutex, so the order is state mutex first, then this
  // one. Taking them the other way round elsewhere could deadlock.
  std::lock_guard<std::mutex> lock(label_engine_mutex_);
  label_engine_ = std::move(engine);
}

void Map::set_grid(const std::shared_ptr<Grid_layer>& grid)
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  // Setting the current grid again neither rebinds it nor asks for a redraw. Passing null empties
  // the slot and does ask for one.
  if (grid == grid_layer_)
    return;
  grid_layer_ = grid;
  if (grid)
    grid->bind_to_map_(shared_from_this());
  redraw_requested_ = true;
}

std::uint32_t Map::add_screen_overlay(const std::shared_ptr<Map_screen_overlay>& overlay)
{
  // All bits set is the answer for a null overlay, and nothing is stored.
  if (!overlay)
    return 0xFFFFFFFFu;
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  screen_overlays_.emplace(overlay->id(), overlay);
  return overlay->id();
}

std::shared_ptr<Map_screen_overlay> Map::get_screen_overlay(std::uint32_t id) const
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  auto it = screen_overlays_.find(id);
  return it == screen_overlays_.end() ? nullptr : it->second;
}

void Map::remove_screen_overlay(std::uint32_t id)
{
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  screen_overlays_.erase(id);
}

// Returns a copy of the list as it stands, so the caller can walk it without the mutex. After a
// layer change has cleared the drawables it stays empty until they are rebuilt.
std::vector<std::shared_ptr<Drawable>> Map::drawables() const
{
  std::vector<std::shared_ptr<Drawable>> out;
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  for (const auto& item : layer_manager_->drawables())
    out.push_back(item.drawable);
  return out;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
