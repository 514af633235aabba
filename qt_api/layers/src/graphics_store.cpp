// The records of the layers' graphics, by id, the process-wide id counter
// every container draws from, and the hand-over of the records to the core
// GPU graphics layer that draws them.
#include "graphics_store.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "common/exception.h"
#include "graphics_hit_test.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cm = Wexo_ostrel::Common;

std::atomic<int> Graphics_container::ms_graphic_id{1};

using Lock = std::lock_guard<std::mutex>;

// The core graphic of each record, brought up to date with its record
// before every frame. The core layer keeps graphics of its own (ids of the
// engine's counter); the application sees only the records and their ids.
// It also watches the records: a record edited directly (on its Graphic,
// not through the layer) marks the core layer changed, so that the map
// draws the next frame; several edits before it make one redraw.
class Graphics_core_mirror : public Container_graphic::Observer,
                             public std::enable_shared_from_this<Graphics_core_mirror> {
public:
  using Graphic_ptr = Graphics_container::Graphic_ptr;

public:
  void set_layer(const std::shared_ptr<mr::Layer>& layer) { layer_ = layer; }
  void record_changed(Container_graphic&) override
  {
    if (auto layer = layer_.lock())
      layer->set_changed(true);
  }

  void add(int id, const Graphic_ptr& record)
  {
    record->set_observer(weak_from_this());
    Lock lock(mutex_);
    Entry entry;
    entry.record = record;
    entries_[id] = std::move(entry);
  }
  void remove(int id)
  {
    Lock lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end())
      return;
    it->second.record->set_observer({});
    if (it->second.core_id > 0)
      removed_.push_back(it->second.core_id);
    entries_.erase(it);
  }
  // Whether the core graphic of that id is one made for a record.
  bool made(int core_id)
  {
    Lock lock(mutex_);
    for (const auto& entry : entries_)
      if (entry.second.core_id == core_id)
        return true;
    return false;
  }
  void clear()
  {
    Lock lock(mutex_);
    for (const auto& entry : entries_) {
      entry.second.record->set_observer({});
      if (entry.second.core_id > 0)
        removed_.push_back(entry.second.core_id);
    }
    entries_.clear();
  }

  // On the map's pulse, before the core layer prepares its frame.
  void sync(mr::Graphics_layer& core)
  {
    Lock lock(mutex_);
    if (!removed_.empty()) {
      std::vector<int> held;
      for (int id : removed_)
        if (core.has_graphic(id))
          held.push_back(id);
      removed_.clear();
      core.remove_graphics(held);
    }
    std::vector<std::shared_ptr<mr::Graphic>> fresh;
    std::vector<Entry*> fresh_entries;
    for (auto& item : entries_) {
      Entry& e = item.second;
      const std::uint64_t revision = e.record->revision();
      if (e.core_id > 0 && revision == e.revision)
        continue;
      e.revision = revision;
      if (e.core_id <= 0) {
        auto g = mr::Graphic_2D::create();
        fill_(*g, e);
        fresh.push_back(g);
        fresh_entries.push_back(&e);
      } else {
        update_(core, e);
      }
    }
    if (fresh.empty())
      return;
    int first = 0, last = 0;
    core.add_graphics(fresh, first, last);
    for (std::size_t i = 0; i < fresh.size(); ++i)
      fresh_entries[i]->core_id = fresh[i]->id();
  }

private:
  struct Entry {
    Graphic_ptr record;
    int core_id = -1;
    std::uint64_t revision = 0;
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry;
    std::shared_ptr<mr::Symbol> symbol;
  };

  static mr::Graphic_attributes attributes_of(const Container_graphic& record)
  {
    mr::Graphic_attributes out;
    record.read_attributes([&](const Container_graphic::Attributes& attributes) {
      for (const auto& a : attributes)
        out.emplace(a.first, a.second);
    });
    return out;
  }
  // The core moves its geometry in place: it gets a copy of the record's.
  static std::shared_ptr<Wexo_ostrel::Geometry::Geometry>
  copy_of(const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& geometry)
  {
    return geometry ? std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(geometry->clone()) : nullptr;
  }

  static void fill_(mr::Graphic_2D& g, Entry& e)
  {
    const Container_graphic& r = *e.record;
    e.geometry = r.geometry();
    e.symbol = r.symbol();
    g.set_geometry(copy_of(e.geometry));
    g.set_symbol(e.symbol);
    g.set_draw_index(r.draw_index());
    g.set_visible(r.visible());
    g.set_selected(r.selected());
    g.set_attributes(attributes_of(r));
  }

  static void update_(mr::Graphics_layer& core, Entry& e)
  {
    const Container_graphic& r = *e.record;
    const int id = e.core_id;
    const auto geometry = r.geometry();
    if (geometry != e.geometry) {
      e.geometry = geometry;
      core.set_geometry(id, copy_of(geometry));
    }
    const auto symbol = r.symbol();
    if (symbol != e.symbol) {
      e.symbol = symbol;
      core.set_symbol(id, symbol);
    }
    core.set_graphic_draw_index(id, r.draw_index());
    core.set_graphic_visibility(id, r.visible());
    if (core.is_graphic_selected(id) != r.selected())
      core.select_graphic(id, r.selected());
    core.set_attributes(id, attributes_of(r), mr::Graphics_container::symbology_may_change, true);
  }

  std::mutex mutex_;
  std::unordered_map<int, Entry> entries_;
  std::vector<int> removed_;
  std::weak_ptr<mr::Layer> layer_;
};

namespace {

// The core layer of a store: it takes the records' changes first thing in
// every prepare.
class Mirrored_layer : public mr::Graphics_layer {
public:
  Mirrored_layer(std::shared_ptr<Spatial_reference_status_callback> callback,
                 std::weak_ptr<Graphics_core_mirror> mirror)
      : Graphics_layer(std::move(callback)), mirror_(std::move(mirror))
  {
  }
  bool prepare(std::shared_ptr<Render_properties>& render_properties,
               const std::shared_ptr<mr::Display_properties>& display_properties) override
  {
    if (auto mirror = mirror_.lock())
      mirror->sync(*this);
    return Graphics_layer::prepare(render_properties, display_properties);
  }

private:
  std::weak_ptr<Graphics_core_mirror> mirror_;
};

} // namespace

// Tells the container of a change once the change's lock is released:
// declared before the lock, it goes after it.
class Graphics_store::Change_notice {
public:
  explicit Change_notice(Graphics_store& store) : store_(store) {}
  ~Change_notice() { store_.graphics_changed_(); }
  Change_notice(const Change_notice&) = delete;
  Change_notice& operator=(const Change_notice&) = delete;

private:
  Graphics_store& store_;
};

Graphics_store::Graphics_store(std::shared_ptr<mr::Layer::Spatial_reference_status_callback> callback,
                               bool asynchronous_hit_tests)
    : mirror_(std::make_shared<Graphics_core_mirror>()), asynchronous_hit_tests_(asynchronous_hit_tests)
{
  core_ = std::make_shared<Mirrored_layer>(std::move(callback), mirror_);
  mirror_->set_layer(core_);
}

Graphics_store::Graphics_store(bool asynchronous_hit_tests) : asynchronous_hit_tests_(asynchronous_hit_tests) {}

std::shared_ptr<mr::Layer> Graphics_store::core_layer() const { return core_; }

void Graphics_store::set_renderer(const std::shared_ptr<mr::Renderer>& renderer)
{
  {
    Lock lock(mutex_);
    renderer_ = renderer;
  }
  if (mirror_)
    core_->set_renderer(renderer);
}

std::shared_ptr<mr::Renderer> Graphics_store::renderer() const
{
  Lock lock(mutex_);
  return renderer_;
}

bool Graphics_store::has_renderer() const
{
  Lock lock(mutex_);
  return renderer_ != nullptr;
}

void Graphics_store::initialize(const std::shared_ptr<mr::Spatial_reference>& sr,
                                const std::vector<std::shared_ptr<mr::Spatial_reference>>* supported,
                                const Wexo_ostrel::Geometry::Envelope_2D* extent)
{
  core_->initialize(sr, supported, extent);
}

Graphics_store::Graphic_ptr Graphics_store::find_(int id) const
{
  auto it = graphics_.find(id);
  if (it == graphics_.end())
    throw cm::Not_found_exception("No graphic with this id", cm::component_map_renderer);
  return it->second;
}

int Graphics_store::add_graphic(const Graphic_ptr& graphic)
{
  Change_notice notice(*this);
  if (!graphic)
    return -1;
  const int id = next_graphic_id();
  graphic->set_id(id);
  Lock lock(mutex_);
  graphics_[id] = graphic;
  if (mirror_)
    mirror_->add(id, graphic);
  return id;
}

void Graphics_store::add_graphics(const std::vector<Graphic_ptr>& graphics, int& first_id, int& last_id)
{
  Change_notice notice(*this);
  // Nulls take no id; a batch without any (the usual one) is used as given.
  std::vector<Graphic_ptr> without_nulls;
  const bool has_nulls = std::any_of(graphics.begin(), graphics.end(), [](const Graphic_ptr& g) { return !g; });
  if (has_nulls)
    std::copy_if(graphics.begin(), graphics.end(), std::back_inserter(without_nulls),
                 [](const Graphic_ptr& g) { return g != nullptr; });
  const std::vector<Graphic_ptr>& batch = has_nulls ? without_nulls : graphics;
  if (batch.empty()) {
    first_id = last_id = -1;
    return;
  }
  first_id = reserve_graphic_ids(static_cast<int>(batch.size()));
  last_id = first_id + static_cast<int>(batch.size()) - 1;
  int id = first_id;
  for (const auto& g : batch)
    g->set_id(id++);
  Lock lock(mutex_);
  // Reserved ids only grow, so each batch goes in at the end of the map.
  id = first_id;
  for (const auto& g : batch) {
    if (mirror_)
      mirror_->add(id, g);
    graphics_.emplace_hint(graphics_.end(), id++, g);
  }
}

int Graphics_store::graphics_count() const
{
  Lock lock(mutex_);
  return static_cast<int>(graphics_.size());
}

std::vector<int> Graphics_store::get_graphics_ids() const
{
  Lock lock(mutex_);
  std::vector<int> ids;
  ids.reserve(graphics_.size());
  for (const auto& entry : graphics_)
    ids.push_back(entry.first);
  return ids;
}

Graphics_store::Graphic_ptr Graphics_store::graphic(int id) const
{
  Lock lock(mutex_);
  return find_(id);
}

Graphics_store::Graphic_ptr Graphics_store::engine_graphic(int id) const
{
  // Kinds with a core layer of their own have no graphics but theirs, and
  // the core graphics made for records are the records' own business.
  if (!mirror_ || mirror_->made(id))
    return nullptr;
  {
    Lock lock(mutex_);
    if (graphics_.count(id) != 0)
      return nullptr;
  }
  const auto forget = [this, id] {
    Lock lock(mutex_);
    engine_records_.erase(id);
    return nullptr;
  };
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry;
  std::shared_ptr<mr::Symbol> symbol;
  mr::Graphic_attributes attributes;
  int draw_index = 0;
  bool visible = true, selected = false;
  try {
    if (!core_->has_graphic(id))
      return forget();
    const auto drawn = core_->get_geometry(id);
    // The core moves its geometry in place: the record holds a copy.
    geometry = drawn ? std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(drawn->clone()) : nullptr;
    symbol = core_->query_symbol(id);
    attributes = core_->get_attributes(id);
    draw_index = core_->graphic_draw_index(id);
    visible = core_->is_graphic_visible(id);
    selected = core_->is_graphic_selected(id);
  } catch (const cm::Exception&) {
    return forget(); // removed by the engine meanwhile
  }
  Attribute_list list;
  list.reserve(attributes.size());
  for (auto& attribute : attributes)
    list.insert_or_assign(attribute.first, std::move(attribute.second));
  Graphic_ptr record;
  {
    Lock lock(mutex_);
    auto& kept = engine_records_[id];
    if (!kept) {
      kept = Container_graphic::create();
      kept->set_id(id);
    }
    record = kept;
  }
  record->set_geometry(std::move(geometry));
  record->set_symbol(std::move(symbol));
  record->set_attributes(std::move(list));
  record->set_draw_index(draw_index);
  record->set_visible(visible);
  record->set_selected(selected);
  return record;
}

void Graphics_store::replace_graphic(int id, const Graphic_ptr& graphic)
{
  Change_notice notice(*this);
  if (!graphic)
    throw cm::Invalid_argument_exception("Null graphic", cm::component_map_renderer);
  Lock lock(mutex_);
  find_(id)->set_id(-1);
  graphic->set_id(id);
  graphics_[id] = graphic;
  if (mirror_) {
    mirror_->remove(id);
    mirror_->add(id, graphic);
  }
}

void Graphics_store::remove_graphic(int id)
{
  Change_notice notice(*this);
  Lock lock(mutex_);
  find_(id)->set_id(-1);
  graphics_.erase(id);
  if (mirror_)
    mirror_->remove(id);
}

void Graphics_store::remove_graphics(const std::vector<int>& ids)
{
  Change_notice notice(*this);
  Lock lock(mutex_);
  for (int id : ids) {
    auto it = graphics_.find(id);
    if (it == graphics_.end())
      continue;
    it->second->set_id(-1);
    graphics_.erase(it);
    if (mirror_)
      mirror_->remove(id);
  }
}

void Graphics_store::remove_all_graphics()
{
  Change_notice notice(*this);
  Lock lock(mutex_);
  for (const auto& entry : graphics_)
    entry.second->set_id(-1);
  graphics_.clear();
  if (mirror_)
    mirror_->clear();
}

bool Graphics_store::is_graphic_visible(int id) const { return graphic(id)->visible(); }
void Graphics_store::set_graphic_visibility(int id, bool visible)
{
  Change_notice notice(*this);
  graphic(id)->set_visible(visible);
}
int Graphics_store::graphic_draw_index(int id) const { return graphic(id)->draw_index(); }
void Graphics_store::set_graphic_draw_index(int id, int index)
{
  Change_notice notice(*this);
  graphic(id)->set_draw_index(index);
}

std::optional<int> Graphics_store::highest_draw_index_in_use() const
{
  Lock lock(mutex_);
  std::optional<int> highest;
  for (const auto& entry : graphics_)
    highest = std::max(highest.value_or(entry.second->draw_index()), entry.second->draw_index());
  return highest;
}

std::optional<int> Graphics_store::lowest_draw_index_in_use() const
{
  Lock lock(mutex_);
  std::optional<int> lowest;
  for (const auto& entry : graphics_)
    lowest = std::min(lowest.value_or(entry.second->draw_index()), entry.second->draw_index());
  return lowest;
}

std::shared_ptr<mr::Symbol> Graphics_store::selection_symbol() const
{
  Lock lock(mutex_);
  return selection_symbol_;
}
void Graphics_store::set_selection_symbol(const std::shared_ptr<mr::Symbol>& symbol)
{
  {
    Lock lock(mutex_);
    selection_symbol_ = symbol;
  }
  if (mirror_)
    core_->set_selection_symbol(symbol);
}
bool Graphics_store::is_graphic_selected(int id) const { return graphic(id)->selected(); }
void Graphics_store::select_graphic(int id, bool selected)
{
  Change_notice notice(*this);
  graphic(id)->set_selected(selected);
}

void Graphics_store::select_graphics(const std::vector<int>& ids, bool selected)
{
  Change_notice notice(*this);
  Lock lock(mutex_);
  // All or nothing: an unknown id leaves the selection as it was.
  std::vector<Graphic_ptr> found;
  found.reserve(ids.size());
  for (int id : ids)
    found.push_back(find_(id));
  for (const auto& g : found)
    g->set_selected(selected);
}

std::vector<int> Graphics_store::get_selected_graphic_ids() const
{
  Lock lock(mutex_);
  std::vector<int> ids;
  for (const auto& entry : graphics_)
    if (entry.second->selected())
      ids.push_back(entry.first);
  return ids;
}

void Graphics_store::un_select_all_graphics()
{
  Change_notice notice(*this);
  Lock lock(mutex_);
  for (const auto& entry : graphics_)
    entry.second->set_selected(false);
}

void Graphics_store::move_graphic(int id, double x, double y)
{
  Change_notice notice(*this);
  graphic(id)->move_to(x, y);
}
void Graphics_store::set_attribute(int id, const std::string& name, const mr::Variant& value)
{
  graphic(id)->set_attribute(name, value);
}
Container_graphic::Attributes Graphics_store::get_attributes(int id) const { return graphic(id)->get_attributes(); }
bool Graphics_store::has_attribute(int id, const std::string& name) const { return graphic(id)->has_attribute(name); }
void Graphics_store::remove_attribute(int id, const std::string& name) { graphic(id)->remove_attribute(name); }
void Graphics_store::remove_attributes(int id, const std::set<std::string>& names)
{
  const Graphic_ptr g = graphic(id);
  for (const auto& name : names)
    g->remove_attribute(name);
}
std::shared_ptr<mr::Symbol> Graphics_store::query_symbol(int id) const { return graphic(id)->symbol(); }
void Graphics_store::set_symbol(int id, const std::shared_ptr<mr::Symbol>& symbol)
{
  Change_notice notice(*this);
  graphic(id)->set_symbol(symbol);
}
std::shared_ptr<Wexo_ostrel::Geometry::Geometry> Graphics_store::get_geometry(int id) const
{
  return graphic(id)->geometry();
}
void Graphics_store::set_geometry(int id, const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& geometry)
{
  Change_notice notice(*this);
  graphic(id)->set_geometry(geometry);
}

void Graphics_store::hit_test(const std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>& area, unsigned max_results,
                              Hit_callback callback)
{
  // Answered at once on the caller's thread (the layer runs it as a task),
  // against the view of the map the core layer is bound to.
  callback(hit_test_graphics(drawing_order(), core_layer(), area, max_results));
}

std::vector<Graphics_store::Graphic_ptr> Graphics_store::drawing_order() const
{
  std::vector<std::pair<int, Graphic_ptr>> ordered;
  {
    Lock lock(mutex_);
    ordered.reserve(graphics_.size());
    for (const auto& entry : graphics_)
      ordered.emplace_back(entry.second->draw_index(), entry.second);
  }
  // Ids ascend in the map, so a stable sort by draw index keeps them in
  // id order within one index.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Graphic_ptr> out;
  out.reserve(ordered.size());
  for (auto& entry : ordered)
    out.push_back(std::move(entry.second));
  return out;
}

int Graphics_store::marker_anchor_mode() const
{
  Lock lock(mutex_);
  return marker_anchor_mode_;
}
void Graphics_store::set_marker_anchor_mode(int mode)
{
  {
    Lock lock(mutex_);
    marker_anchor_mode_ = mode;
  }
  // About the origin is about the marker's own offset; about the centre is
  // about the graphic's location.
  if (mirror_)
    core_->set_marker_anchor_mode(mode == 0 ? mr::Graphics_layer::marker_offset : mr::Graphics_layer::graphic_location);
}

} // namespace Gavlin
