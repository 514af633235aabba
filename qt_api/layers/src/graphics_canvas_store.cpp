// The static rendering mode's records over the core's canvas graphics
// layer. Every operation edits the record, as the application's Graphic
// does, and the record's observer hands the change to the core graphic; so
// both ways of editing take one road. The core layer takes the records'
// ids: a batch gets consecutive ones from the counter every container
// shares.
#include "graphics_canvas_store.h"

#include <algorithm>

#include "common/exception.h"
#include "geometry/multi_path.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_layer.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cm = Wexo_ostrel::Common;
namespace geo = Wexo_ostrel::Geometry;

using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

// The attribute name that sync_ carries over from the core graphic when the record has none of
// that name.
const std::string latest_mark = "latest";

mr::Graphic_attributes core_attributes_of(const Container_graphic::Attributes& attributes)
{
  mr::Graphic_attributes out;
  for (const auto& [name, value] : attributes)
    out.emplace(name, value);
  return out;
}

} // namespace

// The records' observer. Records may outlive the store, so they reach it
// through this link, which the store cuts as it goes. Its mutex is the
// store's own: one lock for changes from either side keeps one order.
class Graphics_canvas_store::Watch : public Container_graphic::Observer {
public:
  explicit Watch(Graphics_canvas_store* store) : store_(store) {}
  void record_changed(Container_graphic& record) override
  {
    // The mutex is recursive because store methods such as un_select_all_graphics hold it while
    // they edit records, and each edit comes back here on the same thread. After cut the pointer
    // is null, and the change stays in the record alone.
    Lock lock(mutex);
    if (store_)
      store_->sync_(record);
  }
  // Taking the lock waits for a sync running on another thread; once this returns, no record can
  // reach the store any more.
  void cut()
  {
    Lock lock(mutex);
    store_ = nullptr;
  }

  std::recursive_mutex mutex;

private:
  // Null once cut; read and written under the mutex after construction.
  Graphics_canvas_store* store_;
};

Graphics_canvas_store::Graphics_canvas_store(std::shared_ptr<mr::Layer::Spatial_reference_status_callback> callback)
    : core_(mr::Graphics_canvas_layer::create(std::move(callback))), watch_(std::make_shared<Watch>(this))
{
}

Graphics_canvas_store::~Graphics_canvas_store()
{
  // The link is cut before the records are released, so a change made meanwhile on another thread
  // finds no store. The records keep their ids here, unlike in remove_all_graphics.
  watch_->cut();
  Lock lock(watch_->mutex);
  for (const auto& entry : graphics_)
    entry.second.record->set_observer({});
}

std::shared_ptr<mr::Layer> Graphics_canvas_store::core_layer() const { return core_; }

std::shared_ptr<mr::Canvas_layer> Graphics_canvas_store::canvas_layer() const { return core_; }

void Graphics_canvas_store::initialize(const std::shared_ptr<mr::Spatial_reference>& sr,
                                       const std::vector<std::shared_ptr<mr::Spatial_reference>>* supported,
                                       const geo::Envelope_2D* extent)
{
  // Only the first initialization counts: a later call is ignored, even with another spatial
  // reference or extent.
  if (!core_->is_initialized())
    core_->initialize(sr, supported, extent);
}

void Graphics_canvas_store::set_redraw_pacing(double first_seconds, double second_seconds)
{
  core_->first_pacing_timer_().set_duration(first_seconds);
  core_->second_pacing_timer_().set_duration(second_seconds);
}

void Graphics_canvas_store::set_renderer(const std::shared_ptr<mr::Renderer>& renderer)
{
  core_->set_renderer(renderer);
}

std::shared_ptr<mr::Renderer> Graphics_canvas_store::renderer() const { return core_->renderer(); }

bool Graphics_canvas_store::has_renderer() const { return core_->has_renderer(); }

// Builds a new core graphic from the record's present state. It has no entry in the store yet:
// add_graphics lets the core layer assign the id, while replace_graphic reuses the old one.
std::shared_ptr<mr::Graphic_2D> Graphics_canvas_store::core_graphic_of(const Container_graphic& record)
{
  auto core = mr::Graphic_2D::create(record.symbol(), record.geometry());
  core->set_draw_index(record.draw_index());
  core->set_visible(record.visible());
  core->set_selected(record.selected());
  core->set_attributes(core_attributes_of(record.get_attributes()));
  return core;
}

// Reads graphics_ without locking, so the caller must hold the lock. The returned shared pointer
// keeps the record alive even if its entry is erased afterwards.
Graphics_canvas_store::Graphic_ptr Graphics_canvas_store::find_(int id) const
{
  const auto it = graphics_.find(id);
  if (it == graphics_.end())
    throw cm::Not_found_exception("No graphic with this id", cm::component_map_renderer);
  return it->second.record;
}

// Compares the record with its core graphic and passes on what differs. It does not need to be
// told which property changed, so replace_graphic can call it too.
void Graphics_canvas_store::sync_(Container_graphic& record)
{
  Lock lock(watch_->mutex);
  const int id = record.id();
  const auto it = graphics_.find(id);
  // The pointer check matters as well as the id: if record A had id 7 and was replaced by B, a
  // late change from A must not overwrite what B shows under 7.
  if (it == graphics_.end() || it->second.record.get() != &record)
    return;
  const mr::Graphic_2D& core = *it->second.core;
  // The core graphic changes only here, so it is read without the layer's
  // lock; each call below redraws what it changes.
  if (const auto geometry = record.geometry(); geometry != core.geometry())
    core_->set_geometry(id, geometry);
  // Like the geometry above, the symbol is compared by pointer: a new object with equal content
  // counts as a change, while one edited in place does not.
  if (const auto symbol = record.symbol(); symbol != core.symbol())
    core_->set_symbol(id, symbol);
  if (record.draw_index() != core.draw_index())
    core_->set_graphic_draw_index(id, record.draw_index());
  if (record.visible() != core.visible())
    core_->set_graphic_visibility(id, record.visible());
  // Selection is asked of the core layer by id, not of the core graphic, because the layer can
  // hold an id selected across a replacement.
  if (record.selected() != core_->is_graphic_selected(id))
    core_->select_graphic(id, record.selected());
  // The temporal engine's mark is the core's own.
  mr::Graphic_attributes attributes = core_attributes_of(record.get_attributes());
  // A value the record itself has under this name wins; otherwise the core's value is added to the
  // set handed over below.
  if (!attributes.count(latest_mark) && core_->has_attribute(id, latest_mark))
    attributes.emplace(latest_mark, core_->get_attribute(id, latest_mark));
  // Attributes are not compared first: the whole set goes to the core at each sync, even when only
  // the geometry changed.
  core_->set_attributes(id, attributes, mr::Graphics_container::symbology_may_change, true);
}

// A batch of one, so the first id is the graphic's id; a null graphic gives -1.
int Graphics_canvas_store::add_graphic(const Graphic_ptr& graphic)
{
  if (!graphic)
    return -1;
  int first = -1, last = -1;
  add_graphics({graphic}, first, last);
  return first;
}

// Null entries are skipped and take no id. If the next id is 10, the batch {a, null, b} gives a 10
// and b 11, with first_id 10 and last_id 11. Both ids stay -1 when there is nothing to add.
void Graphics_canvas_store::add_graphics(const std::vector<Graphic_ptr>& graphics, int& first_id, int& last_id)
{
  first_id = last_id = -1;
  std::vector<Graphic_ptr> records;
  std::vector<std::shared_ptr<mr::Graphic>> cores;
  records.reserve(graphics.size());
  cores.reserve(graphics.size());
  for (const auto& g : graphics) {
    if (!g)
      continue;
    // Both lists grow together, so records[i] and cores[i] belong to the same graphic; the loop
    // below relies on that.
    records.push_back(g);
    cores.push_back(core_graphic_of(*g));
  }
  if (records.empty())
    return;
  // Held from the core's add until every record has its entry, so that other calls taking this
  // lock never meet a half-registered batch.
  Lock lock(watch_->mutex);
  core_->add_graphics(cores, first_id, last_id);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int id = cores[i]->id();
    // A core graphic still at -1 was not given an id, so its record gets no entry and no observer.
    if (id == -1)
      continue;
    // The observer is attached last: by then the record has both its id and its entry, which sync_
    // needs to recognize it.
    records[i]->set_id(id);
    graphics_[id] = Entry{records[i], std::static_pointer_cast<mr::Graphic_2D>(cores[i])};
    records[i]->set_observer(watch_);
  }
}

int Graphics_canvas_store::graphics_count() const
{
  Lock lock(watch_->mutex);
  return static_cast<int>(graphics_.size());
}

std::vector<int> Graphics_canvas_store::get_graphics_ids() const
{
  Lock lock(watch_->mutex);
  std::vector<int> ids;
  ids.reserve(graphics_.size());
  for (const auto& entry : graphics_)
    ids.push_back(entry.first);
  return ids;
}

// The lock is released on return, while the shared pointer keeps the record alive. The accessors
// below that take one id go through here, so an unknown id throws Not_found_exception from them,
// and their edits reach the core through the record's observer.
Graphics_canvas_store::Graphic_ptr Graphics_canvas_store::graphic(int id) const
{
  Lock lock(watch_->mutex);
  return find_(id);
}

// Needs the lock held, and leaves the core layer to the caller. The observer goes first, so that
// resetting the id cannot reach the store; the entry goes last, because the iterator is used until
// then.
void Graphics_canvas_store::forget_(int id)
{
  const auto it = graphics_.find(id);
  if (it == graphics_.end())
    return;
  it->second.record->set_observer({});
  it->second.record->set_id(-1);
  graphics_.erase(it);
}

void Graphics_canvas_store::replace_graphic(int id, const Graphic_ptr& graphic)
{
  if (!graphic)
    throw cm::Invalid_argument_exception("Null graphic", cm::component_map_renderer);
  Lock lock(watch_->mutex);
  // Looked up before anything changes, so an unknown id throws with the core and the entries
  // untouched. The copy also keeps the old record alive when its entry is overwritten.
  const Graphic_ptr old = find_(id);
  auto core = core_graphic_of(*graphic);
  core_->replace_graphic(id, core);
  // The old record is released before the new one is set up. With this order a record may even
  // replace itself: it loses its id and observer here and gets both back below.
  old->set_observer({});
  old->set_id(-1);
  graphic->set_id(id);
  graphics_[id] = Entry{graphic, core};
  graphic->set_observer(watch_);
  // A selected id stays selected in the core; the record says otherwise.
  sync_(*graphic);
}

void Graphics_canvas_store::remove_graphic(int id)
{
  Lock lock(watch_->mutex);
  // Called only for its exception: an unknown id throws before the core is asked to remove
  // anything.
  find_(id);
  core_->remove_graphic(id);
  forget_(id);
}

void Graphics_canvas_store::remove_graphics(const std::vector<int>& ids)
{
  Lock lock(watch_->mutex);
  std::vector<int> known;
  known.reserve(ids.size());
  // Unknown and repeated ids are dropped, not reported, unlike in remove_graphic. With graphics 3
  // and 5 present, {5, 9, 5, 3} becomes {5, 3}. The search through known is linear, so the cost
  // grows with the square of the batch.
  for (int id : ids)
    if (graphics_.count(id) && std::find(known.begin(), known.end(), id) == known.end())
      known.push_back(id);
  if (known.empty())
    return;
  // One core call removes the whole batch; the records are let go only after it returns.
  core_->remove_graphics(known);
  for (int id : known)
    forget_(id);
}

void Graphics_canvas_store::remove_all_graphics()
{
  Lock lock(watch_->mutex);
  core_->remove_all_graphics();
  // forget_ is not used here because it erases from the map, which would invalidate the iterator
  // of this loop.
  for (const auto& entry : graphics_) {
    entry.second.record->set_observer({});
    entry.second.record->set_id(-1);
  }
  graphics_.clear();
}

// Answered from the record, not from the core graphic, as are the other getters that take an id.
bool Graphics_canvas_store::is_graphic_visible(int id) const { return graphic(id)->visible(); }

void Graphics_canvas_store::set_graphic_visibility(int id, bool visible) { graphic(id)->set_visible(visible); }

int Graphics_canvas_store::graphic_draw_index(int id) const { return graphic(id)->draw_index(); }

void Graphics_canvas_store::set_graphic_draw_index(int id, int index) { graphic(id)->set_draw_index(index); }

std::optional<int> Graphics_canvas_store::highest_draw_index_in_use() const
{
  return core_->highest_draw_index_in_use();
}

std::optional<int> Graphics_canvas_store::lowest_draw_index_in_use() const { return core_->lowest_draw_index_in_use(); }

std::shared_ptr<mr::Symbol> Graphics_canvas_store::selection_symbol() const { return core_->selection_symbol(); }

void Graphics_canvas_store::set_selection_symbol(const std::shared_ptr<mr::Symbol>& symbol)
{
  core_->set_selection_symbol(symbol);
}

bool Graphics_canvas_store::is_graphic_selected(int id) const { return graphic(id)->selected(); }

void Graphics_canvas_store::select_graphic(int id, bool selected) { graphic(id)->set_selected(selected); }

void Graphics_canvas_store::select_graphics(const std::vector<int>& ids, bool selected)
{
  Lock lock(watch_->mutex);
  // All or nothing: an unknown id leaves the selection as it was.
  std::vector<Graphic_ptr> found;
  found.reserve(ids.size());
  for (int id : ids)
    found.push_back(find_(id));
  // The lock is still held, so no graphic found above can be removed through the store before its
  // selection is set.
  for (const auto& g : found)
    g->set_selected(selected);
}

std::vector<int> Graphics_canvas_store::get_selected_graphic_ids() const
{
  Lock lock(watch_->mutex);
  std::vector<int> ids;
  for (const auto& entry : graphics_)
    if (entry.second.record->selected())
      ids.push_back(entry.first);
  return ids;
}

void Graphics_canvas_store::un_select_all_graphics()
{
  Lock lock(watch_->mutex);
  // Records that are not selected are left alone and cause no sync. sync_ never adds or erases
  // entries, so the iteration stays valid while the observer calls back.
  for (const auto& entry : graphics_)
    if (entry.second.record->selected())
      entry.second.record->set_selected(false);
}

void Graphics_canvas_store::move_graphic(int id, double x, double y) { graphic(id)->move_to(x, y); }

void Graphics_canvas_store::set_attribute(int id, const std::string& name, const mr::Variant& value)
{
  graphic(id)->set_attribute(name, value);
}

Container_graphic::Attributes Graphics_canvas_store::get_attributes(int id) const
{
  return graphic(id)->get_attributes();
}

bool Graphics_canvas_store::has_attribute(int id, const std::string& name) const
{
  return graphic(id)->has_attribute(name);
}

void Graphics_canvas_store::remove_attribute(int id, const std::string& name) { graphic(id)->remove_attribute(name); }

void Graphics_canvas_store::remove_attributes(int id, const std::set<std::string>& names)
{
  // Fetched once, so an unknown id throws even when names is empty. Each name is then removed as a
  // change of its own, without the lock held across the loop.
  const Graphic_ptr g = graphic(id);
  for (const auto& name : names)
    g->remove_attribute(name);
}

std::shared_ptr<mr::Symbol> Graphics_canvas_store::query_symbol(int id) const { return graphic(id)->symbol(); }

void Graphics_canvas_store::set_symbol(int id, const std::shared_ptr<mr::Symbol>& symbol)
{
  graphic(id)->set_symbol(symbol);
}

std::shared_ptr<geo::Geometry> Graphics_canvas_store::get_geometry(int id) const { return graphic(id)->geometry(); }

void Graphics_canvas_store::set_geometry(int id, const std::shared_ptr<geo::Geometry>& geometry)
{
  graphic(id)->set_geometry(geometry);
}

void Graphics_canvas_store::hit_test(const std::shared_ptr<geo::Multi_path>& area, unsigned max_results,
                                     Hit_callback callback)
{
  std::vector<std::int64_t> ids;
  try {
    ids = core_->hit_test(area, max_results);
  } catch (const cm::Internal_error_exception&) {
    // Not bound to a map: nothing is shown, so nothing is hit.
  }
  // Called on the caller's thread, with an empty list when nothing was hit, and without the
  // store's lock held, so it may use the store. An exception of another kind leaves the method
  // before this line.
  callback(ids);
}

int Graphics_canvas_store::marker_anchor_mode() const
{
  Lock lock(watch_->mutex);
  return marker_anchor_mode_;
}

// The mode is kept in the store alone; neither this nor its getter passes it to the core layer.
void Graphics_canvas_store::set_marker_anchor_mode(int mode)
{
  Lock lock(watch_->mutex);
  marker_anchor_mode_ = mode;
}

} // namespace Gavlin
