// The canvas graphics layer's graphics by id: storing, replacing, removing,
// ordering, selecting, moving and the attribute operations. Every change
// redraws the area it touched (the graphic's envelope grown by its symbol)
// and tells the content-changed observers once its write lock is let go,
// in the order the changes were made, so that an observer may call the
// layer back. Each change opens its notice scope before it takes the lock.
#include "map_renderer/graphics_canvas_layer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/exception.h"
#include "geometry/point.h"
#include "geometry/transformation_2d.h"
#include "graphics_canvas_index.h"
#include "graphics_canvas_layer_locks.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;

namespace {

[[noreturn]] void throw_invalid_id()
{
  throw Common::Invalid_argument_exception("Invalid graphic ID!", Common::component_map_renderer);
}

[[noreturn]] void throw_not_selectable()
{
  throw Common::Internal_error_exception("Layer is not selectable.",
                                         Common::component_map_renderer);
}

[[noreturn]] void throw_id_map_failure()
{
  throw Common::Internal_error_exception("Unable to add graphic to the ID map.",
                                         Common::component_map_renderer);
}

} // namespace

std::shared_ptr<Graphics_canvas_layer>
Graphics_canvas_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback)
{
  // The layer must be owned by a shared_ptr from the start, because self_() and the map binding
  // lockers call shared_from_this().
  auto layer = std::make_shared<Graphics_canvas_layer>(Private_key{}, std::move(callback));
  if (!layer)
    throw std::bad_alloc();
  return layer;
}

Graphics_canvas_layer::Graphics_canvas_layer(
    Private_key, std::shared_ptr<Spatial_reference_status_callback> callback)
    : index_(std::make_unique<Graphics_canvas_index>())
{
  set_spatial_reference_status_callback(std::move(callback));
  // reserve() works out its bucket count from the load factor, so the factor is set first.
  id_map_.max_load_factor(1.0f);
  id_map_.reserve(10);
  selected_ids_.max_load_factor(1.0f);
  selected_ids_.reserve(10);
  latest_graphics_.reserve(10);
}

Graphics_canvas_layer::~Graphics_canvas_layer()
{
  // The refresh calls this layer's own operations.
  cancel_label_refresh_();
}

std::shared_ptr<Graphics_canvas_layer> Graphics_canvas_layer::self_()
{
  return std::static_pointer_cast<Graphics_canvas_layer>(shared_from_this());
}

void Graphics_canvas_layer::initialize(
    std::shared_ptr<Spatial_reference> sr,
    const std::vector<std::shared_ptr<Spatial_reference>>* supported,
    const Envelope_2D* full_extent)
{
  throw_if_initialized_();
  set_spatial_reference_(std::move(sr), supported);
  if (full_extent)
    set_full_extent_(*full_extent);
  // Set last, so that an exception while the spatial reference or the extent is being set leaves
  // the layer uninitialized.
  set_initialized_(true);
}

Envelope_2D Graphics_canvas_layer::get_fringe() const
{
  // The fringe has its own mutex, so reading it does not wait for lock_. store_() merges into it
  // while lock_ is held for writing, so code holding fringe_mutex_ must not go on to ask for
  // lock_.
  std::lock_guard<std::mutex> lock(fringe_mutex_);
  return fringe_;
}

void Graphics_canvas_layer::merge_fringe_(const Envelope_2D& envelope)
{
  std::lock_guard<std::mutex> lock(fringe_mutex_);
  fringe_.merge(envelope);
}

bool Graphics_canvas_layer::has_selection() const
{
  // Answered from the flag without taking lock_, so every method here that changes selected_ids_
  // brings has_selection_ up to date as well.
  return has_selection_;
}

bool Graphics_canvas_layer::is_drawable_() const
{
  Read_hold hold(lock_);
  // One stored graphic is enough, even when it is invisible or has no geometry.
  return !id_map_.empty();
}

std::shared_ptr<Renderer> Graphics_canvas_layer::renderer() const
{
  Read_hold hold(lock_);
  return renderer_;
}

bool Graphics_canvas_layer::has_renderer() const
{
  Read_hold hold(lock_);
  return renderer_ != nullptr;
}

std::shared_ptr<Symbol> Graphics_canvas_layer::selection_symbol() const
{
  Read_hold hold(lock_);
  return selection_symbol_;
}

void Graphics_canvas_layer::set_geometry_type(Geometry_type type)
{
  Write_hold hold(lock_);
  geometry_type_ = type;
}

Geometry_type Graphics_canvas_layer::geometry_type() const
{
  Read_hold hold(lock_);
  return geometry_type_;
}

std::string Graphics_canvas_layer::start_time_field() const
{
  Read_hold hold(lock_);
  return start_time_field_;
}

void Graphics_canvas_layer::set_start_time_field(const std::string& name)
{
  Write_hold hold(lock_);
  start_time_field_ = name;
}

std::string Graphics_canvas_layer::end_time_field() const
{
  Read_hold hold(lock_);
  return end_time_field_;
}

void Graphics_canvas_layer::set_end_time_field(const std::string& name)
{
  Write_hold hold(lock_);
  end_time_field_ = name;
}

std::int64_t Graphics_canvas_layer::time_offset() const
{
  Read_hold hold(lock_);
  return time_offset_;
}

void Graphics_canvas_layer::set_time_offset(std::int64_t offset)
{
  Write_hold hold(lock_);
  time_offset_ = offset;
}

void Graphics_canvas_layer::set_selectable(bool selectable)
{
  if (selectable_ == selectable)
    return;
  Write_hold hold(lock_);
  selectable_ = selectable;
  // Turning selection off drops the current selection, and turning it on again does not bring it
  // back. The layer is marked changed as a whole here instead of gathering the area of each
  // graphic.
  if (!selectable && !selected_ids_.empty()) {
    selected_ids_.clear();
    has_selection_ = false;
    set_changed(true);
  }
}

void Graphics_canvas_layer::reindex_(int id, const Graphic& graphic)
{
  // Relies on a new Envelope_2D being empty: a graphic with no geometry, or an empty one, passes
  // it on unchanged and so leaves the index. This must run after each change of a stored graphic's
  // geometry, or hit tests would go on looking in the old place.
  Envelope_2D e;
  if (graphic.geometry() && !graphic.geometry()->is_empty())
    graphic.geometry()->query_envelope(e);
  index_->set(id, e);
}

Graphics_canvas_layer::Graphics_map::iterator Graphics_canvas_layer::find_(int id) const
{
  // Expects lock_ to be held by the caller. It throws for an unknown id instead of returning an
  // end iterator, so callers use the result unchecked, and some call it only for that check.
  const auto it = id_map_.find(id);
  if (it == id_map_.end())
    throw_invalid_id();
  return it->second;
}

int Graphics_canvas_layer::store_(const std::shared_ptr<Graphic>& graphic, int id)
{
  // A graphic this layer already holds keeps its one entry: storing it
  // under a second key would leave the first one stale.
  const auto held = id_map_.find(graphic->id());
  if (held != id_map_.end() && held->second->second == graphic)
    return -1;
  // The value -1 asks for a fresh id; add_graphics() passes one from the range it has reserved.
  if (id == -1)
    id = take_graphic_id();
  // The graphic is held in graphics_map_ under its draw order, and id_map_ points to that entry.
  // The id is part of the key, so graphics with equal draw indexes still have distinct keys.
  const auto entry = graphics_map_.emplace(Draw_order{0, graphic->draw_index(), id}, graphic);
  if (!id_map_.emplace(id, entry).second) {
    // An id that is already taken undoes the first insertion, so that the two maps keep naming the
    // same graphics.
    graphics_map_.erase(entry);
    return -1;
  }
  reindex_(id, *graphic);
  // Adding can only widen the fringe, so merging the new symbol is enough; the full recalculation
  // is left to the operations that may narrow it.
  if (graphic->symbol())
    merge_fringe_(graphic->symbol()->get_inflate_envelope());
  graphic->set_id(id);
  // A graphic that arrives marked as selected joins the layer's selection at once.
  if (graphic->selected()) {
    selected_ids_.insert(id);
    has_selection_ = true;
  }
  return id;
}

void Graphics_canvas_layer::erase_(Graphics_map::iterator entry)
{
  // Copied before anything is erased, because the key it comes from goes away with the entry.
  const int id = entry->first.id;
  if (selected_ids_.erase(id))
    has_selection_ = !selected_ids_.empty();
  entry->second->set_id(-1);
  id_map_.erase(id);
  index_->remove(id);
  latest_graphics_.erase(entry->second);
  // Erased last: the lines above still read the graphic through this entry.
  graphics_map_.erase(entry);
}

bool Graphics_canvas_layer::replace_(int id, const std::shared_ptr<Graphic>& graphic)
{
  const auto entry = find_(id);
  // A copy of the pointer, which keeps the old graphic alive after its map entry is erased.
  const std::shared_ptr<Graphic> old = entry->second;
  const auto held = id_map_.find(graphic->id());
  // Putting a graphic in under its own id again is allowed. Under another id it is refused, before
  // anything has changed, since one object would then have two entries but carry only one id.
  if (held != id_map_.end() && held->first != id && held->second->second == graphic)
    throw Common::Invalid_argument_exception("Graphic is already in the layer.",
                                             Common::component_map_renderer);
  // Tells the caller whether the fringe may have changed. The recalculation is left to the caller,
  // so that replace_graphics() does it once for the whole batch.
  const bool symbol_involved = old->symbol() ? true : graphic->symbol() != nullptr;
  old->set_id(-1);
  latest_graphics_.erase(old);
  id_map_.erase(id);
  graphics_map_.erase(entry);
  // The new entry takes the draw index of the new graphic, not that of the old one. The id stays
  // the same and selected_ids_ is not touched, so a selected id remains selected with its new
  // graphic.
  const auto added = graphics_map_.emplace(Draw_order{0, graphic->draw_index(), id}, graphic);
  if (!id_map_.emplace(id, added).second) {
    graphics_map_.erase(added);
    throw_id_map_failure();
  }
  reindex_(id, *graphic);
  // Must come after the old graphic's id is set to -1: when both are the same object, the other
  // order would leave a stored graphic with the id -1.
  graphic->set_id(id);
  graphic_updated_(id);
  return symbol_involved;
}

int Graphics_canvas_layer::add_graphic(const std::shared_ptr<Graphic>& graphic)
{
  if (!graphic)
    return -1;
  // Locals are destroyed in reverse order, so the write hold declared after this scope is gone
  // before the scope ends and the observers are told. Swapping the two lines would call them with
  // the lock still held.
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const int id = store_(graphic);
  update(get_graphic_envelope_(graphic, get_fringe_scale_()));
  if (id != -1)
    graphic_added_(id);
  return id;
}

void Graphics_canvas_layer::add_graphics(const std::vector<std::shared_ptr<Graphic>>& graphics,
                                         int& first_id, int& last_id)
{
  if (graphics.empty())
    return;
  first_id = last_id = -1;
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const double scale = get_fringe_scale_();
  std::vector<int> ids;
  ids.reserve(graphics.size());
  Envelope_2D area;
  // One reservation, so that a batch's ids are consecutive whatever other
  // layers store meanwhile.
  const auto count =
      std::count_if(graphics.begin(), graphics.end(), [](const auto& g) { return g != nullptr; });
  if (count == 0) {
    graphics_added_(ids);
    return;
  }
  std::int32_t next = take_graphic_ids(std::int32_t(count));
  for (const auto& g : graphics) {
    if (!g)
      continue;
    // The number is used up even when store_() refuses the graphic. With 50 to 52 reserved for a
    // new graphic, one already held and another new one, the ids stored are 50 and 52, and
    // first_id and last_id report 50 and 52.
    const int id = store_(g, next++);
    if (id == -1)
      continue;
    ids.push_back(id);
    area.merge(get_graphic_envelope_(g, scale));
  }
  if (!ids.empty()) {
    first_id = ids.front();
    last_id = ids.back();
  }
  // One redraw of the merged area and one notice serve the whole batch.
  update(area);
  graphics_added_(ids);
}

std::size_t Graphics_canvas_layer::graphics_count() const
{
  Read_hold hold(lock_);
  return id_map_.size();
}

bool Graphics_canvas_layer::has_graphic(int id) const
{
  Read_hold hold(lock_);
  return id_map_.count(id) != 0;
}

std::vector<int> Graphics_canvas_layer::get_graphics_ids() const
{
  Read_hold hold(lock_);
  std::vector<int> ids;
  // Walks graphics_map_ and not id_map_, so the ids come out in draw order.
  ids.reserve(graphics_map_.size());
  for (const auto& entry : graphics_map_)
    ids.push_back(entry.first.id);
  return ids;
}

std::shared_ptr<Graphic> Graphics_canvas_layer::graphic(int id) const
{
  Read_hold hold(lock_);
  // Callers get a clone: changing the stored graphic directly would bypass the lock, the redraw
  // and the notices.
  return find_(id)->second->clone();
}

std::vector<std::shared_ptr<Graphic>> Graphics_canvas_layer::get_graphics() const
{
  Read_hold hold(lock_);
  std::vector<std::shared_ptr<Graphic>> out;
  out.reserve(graphics_map_.size());
  for (const auto& entry : graphics_map_)
    out.push_back(entry.second->clone());
  return out;
}

void Graphics_canvas_layer::replace_graphic(int id, const std::shared_ptr<Graphic>& graphic)
{
  if (!graphic)
    throw Common::Null_ptr_exception("Graphic must not be null!", Common::component_map_renderer);
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const double scale = get_fringe_scale_();
  // The old graphic's area is taken before the replacement, while the id still leads to it.
  // Redrawing only the new area would leave the old picture on the canvas.
  Envelope_2D area = get_graphic_envelope_(find_(id)->second, scale);
  if (replace_(id, graphic))
    recalc_fringe_();
  area.merge(get_graphic_envelope_(graphic, scale));
  update(area);
}

void Graphics_canvas_layer::replace_graphics(
    const std::map<int, std::shared_ptr<Graphic>>& graphics)
{
  if (graphics.empty())
    throw Common::Null_value_exception("Graphics map is empty.", Common::component_map_renderer);
  // Null entries are looked for before the lock is taken and before the first replacement, so a
  // null leaves the layer as it was.
  for (const auto& entry : graphics)
    if (!entry.second)
      throw Common::Null_ptr_exception("Graphic must not be null!", Common::component_map_renderer);
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const double scale = get_fringe_scale_();
  Envelope_2D area;
  bool symbol_involved = false;
  for (const auto& [id, graphic] : graphics) {
    const auto known = id_map_.find(id);
    if (known != id_map_.end())
      area.merge(get_graphic_envelope_(known->second->second, scale));
    symbol_involved |= replace_(id, graphic);
    area.merge(get_graphic_envelope_(graphic, scale));
  }
  if (symbol_involved)
    recalc_fringe_();
  update(area);
}

void Graphics_canvas_layer::remove_graphic(int id)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const auto entry = find_(id);
  const std::shared_ptr<Graphic> graphic = entry->second;
  // Read before erase_(), which may drop the layer's last hold on the graphic. Removing a graphic
  // that had a symbol may narrow the fringe, which merging cannot do, so it is worked out anew.
  const bool had_symbol = graphic->symbol() != nullptr;
  const Envelope_2D area = get_graphic_envelope_(graphic, get_fringe_scale_());
  erase_(entry);
  if (had_symbol)
    recalc_fringe_();
  update(area);
  graphic_removed_(id);
}

void Graphics_canvas_layer::remove_graphics(const std::vector<int>& ids)
{
  if (ids.empty())
    return;
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  // All or nothing: an unknown id is found before anything is removed.
  for (int id : ids)
    find_(id);
  const double scale = get_fringe_scale_();
  Envelope_2D area;
  bool had_symbol = false;
  std::vector<int> removed;
  removed.reserve(ids.size());
  for (int id : ids) {
    // Looked up again although all ids were checked, because an id listed twice is already gone
    // the second time. It is then neither erased nor reported again.
    const auto known = id_map_.find(id);
    if (known == id_map_.end())
      continue; // listed twice
    const auto entry = known->second;
    area.merge(get_graphic_envelope_(entry->second, scale));
    had_symbol |= entry->second->symbol() != nullptr;
    erase_(entry);
    removed.push_back(id);
  }
  if (had_symbol)
    recalc_fringe_();
  update(area);
  graphics_removed_(removed);
}

void Graphics_canvas_layer::remove_all_graphics()
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  if (id_map_.empty())
    return;
  const double scale = get_fringe_scale_();
  // Ids and areas are gathered while the containers are still full, since both the redraw and the
  // notice need them afterwards. An already empty layer has returned without either.
  std::vector<int> ids;
  ids.reserve(graphics_map_.size());
  Envelope_2D area;
  for (const auto& entry : graphics_map_) {
    ids.push_back(entry.first.id);
    area.merge(get_graphic_envelope_(entry.second, scale));
  }
  id_map_.clear();
  index_->clear();
  graphics_map_.clear();
  selected_ids_.clear();
  latest_graphics_.clear();
  has_selection_ = false;
  recalc_fringe_();
  update(area);
  graphics_removed_(ids);
}

bool Graphics_canvas_layer::is_graphic_visible(int id) const
{
  Read_hold hold(lock_);
  return find_(id)->second->visible();
}

void Graphics_canvas_layer::set_graphic_visibility(int id, bool visible)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const auto& graphic = find_(id)->second;
  // Setting the visibility a graphic already has causes neither a redraw nor a notice.
  if (graphic->visible() == visible)
    return;
  graphic->set_visible(visible);
  graphic_updated_(id);
  update(get_graphic_envelope_(graphic, get_fringe_scale_()));
}

int Graphics_canvas_layer::graphic_draw_index(int id) const
{
  Read_hold hold(lock_);
  return find_(id)->second->draw_index();
}

void Graphics_canvas_layer::set_graphic_draw_index(int id, int draw_index)
{
  Write_hold hold(lock_);
  const auto entry = find_(id);
  const std::shared_ptr<Graphic> graphic = entry->second;
  if (graphic->draw_index() == draw_index)
    return;
  // The draw index is part of the map key, which cannot be edited in place, so the entry is taken
  // out and put in again under the new index. The id and the envelope stay the same, so the
  // spatial index needs no change.
  id_map_.erase(id);
  graphics_map_.erase(entry);
  graphic->set_draw_index(draw_index);
  const auto added = graphics_map_.emplace(Draw_order{0, graphic->draw_index(), id}, graphic);
  if (!id_map_.emplace(id, added).second) {
    graphics_map_.erase(added);
    throw_id_map_failure();
  }
  update(get_graphic_envelope_(graphic, get_fringe_scale_()));
}

std::optional<int> Graphics_canvas_layer::highest_draw_index_in_use() const
{
  Read_hold hold(lock_);
  if (graphics_map_.empty())
    return std::nullopt;
  // The first member of the key is 0 in every entry made here, so the draw index decides the order
  // and the last entry has the highest one. An empty layer has returned nullopt, as there is no
  // last entry to read.
  return graphics_map_.rbegin()->first.draw_index;
}

std::optional<int> Graphics_canvas_layer::lowest_draw_index_in_use() const
{
  Read_hold hold(lock_);
  if (graphics_map_.empty())
    return std::nullopt;
  return graphics_map_.begin()->first.draw_index;
}

bool Graphics_canvas_layer::is_graphic_selected(int id) const
{
  Read_hold hold(lock_);
  // Called only for its exception: an unknown id is an error here, not merely unselected.
  find_(id);
  return selected_ids_.count(id) != 0;
}

std::vector<int> Graphics_canvas_layer::get_selected_graphic_ids() const
{
  Read_hold hold(lock_);
  return std::vector<int>(selected_ids_.begin(), selected_ids_.end());
}

void Graphics_canvas_layer::select_graphic(int id, bool selected)
{
  Write_hold hold(lock_);
  if (!selectable_)
    throw_not_selectable();
  // Looked up before the selection is touched, so an unknown id throws and leaves it unchanged.
  const auto entry = find_(id);
  // insert() and erase() themselves tell whether the id changed sides; selecting a selected
  // graphic again draws nothing.
  const bool changed = selected ? selected_ids_.insert(id).second : selected_ids_.erase(id) != 0;
  has_selection_ = !selected_ids_.empty();
  if (changed)
    update(get_graphic_envelope_(entry->second, get_fringe_scale_()));
}

void Graphics_canvas_layer::select_graphics(const std::vector<int>& ids, bool append)
{
  Write_hold hold(lock_);
  if (!selectable_)
    throw_not_selectable();
  const double scale = get_fringe_scale_();
  Envelope_2D area;
  if (!append && !selected_ids_.empty()) {
    for (int id : selected_ids_) {
      const auto known = id_map_.find(id);
      if (known != id_map_.end())
        area.merge(get_graphic_envelope_(known->second->second, scale));
    }
    selected_ids_.clear();
    has_selection_ = false;
  }
  for (int id : ids) {
    const auto known = id_map_.find(id);
    if (known == id_map_.end())
      throw Common::Invalid_argument_exception("Invalid graphic ID: " + std::to_string(id),
                                               Common::component_map_renderer);
    area.merge(get_graphic_envelope_(known->second->second, scale));
  }
  selected_ids_.reserve(selected_ids_.size() + ids.size());
  // The set drops repeated ids and those already selected, so the selection holds each id once.
  selected_ids_.insert(ids.begin(), ids.end());
  has_selection_ = !selected_ids_.empty();
  update(area);
}

void Graphics_canvas_layer::un_select_all_graphics()
{
  Write_hold hold(lock_);
  if (!selectable_)
    throw_not_selectable();
  const double scale = get_fringe_scale_();
  Envelope_2D area;
  // The areas are collected before the set is cleared, because afterwards nothing tells which
  // graphics were drawn as selected.
  for (int id : selected_ids_) {
    const auto known = id_map_.find(id);
    if (known != id_map_.end())
      area.merge(get_graphic_envelope_(known->second->second, scale));
  }
  selected_ids_.clear();
  has_selection_ = false;
  update(area);
}

void Graphics_canvas_layer::move_graphic(int id, double x, double y)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const double scale = get_fringe_scale_();
  const std::shared_ptr<Graphic> graphic = find_(id)->second;
  const std::shared_ptr<Geometry::Geometry> geometry = graphic->geometry();
  if (!geometry || geometry->is_empty() || std::isnan(x) || std::isnan(y)) {
    // set_geometry() takes the write lock itself, so this hold has to be let go first. A NaN
    // coordinate removes the geometry; otherwise a graphic that had none, or an empty one, becomes
    // a point at (x, y).
    hold.release();
    if (std::isnan(x) || std::isnan(y))
      set_geometry(id, nullptr);
    else
      set_geometry(id, std::make_shared<Geometry::Point>(x, y));
    return;
  }
  if (supports_wrap_around()) {
    Map_binding_locker binding(shared_from_this());
    if (binding.map() && binding.map()->wrap_around_state() == Map::wrap_in_force) {
      const double w = binding.map()->wrap_around_boundary();
      if (w > 0) {
        // Brings x back into the world centred on 0. With w = 360, x = 190 gives floor(370 / 360)
        // = 1 and becomes -170; x = -190 gives floor(-370 / -360) = 1 and becomes 170. Values from
        // -180 to 180 are left alone.
        if (x > w / 2)
          x -= w * std::floor((x + w / 2) / w);
        else if (x < -w / 2)
          x += w * std::floor((x - w / 2) / -w);
      }
    }
  }
  const Envelope_2D before = get_graphic_envelope_(graphic, double(float(scale)));
  Geometry::Transformation_2D shift;
  // Moves the centre of the earlier envelope to (x, y): with an envelope from (0, 0) to (10, 20)
  // and a target of (105, 50), the shift is (100, 40).
  shift.set_shift(x - (before.xmin + before.xmax) / 2, y - (before.ymin + before.ymax) / 2);
  // A moved copy: the canvas renderer may be drawing the old geometry on
  // its own thread, so it is never changed in place.
  std::shared_ptr<Geometry::Geometry> moved(geometry->clone());
  moved->apply_transformation(shift);
  graphic->set_geometry(moved);
  reindex_(id, *graphic);
  Envelope_2D area = get_graphic_envelope_(graphic, double(float(scale)));
  // Both places are redrawn, the one the graphic left and the one it now has.
  area.merge(before);
  update(area);
  graphic_updated_(id);
}

Variant Graphics_canvas_layer::get_attribute(int id, const std::string& name) const
{
  Read_hold hold(lock_);
  return find_(id)->second->get_attribute(name);
}

bool Graphics_canvas_layer::has_attribute(int id, const std::string& name) const
{
  Read_hold hold(lock_);
  // Looks into the attributes by reference, as copying them all for one name would be wasted work;
  // the reference must not be used after the hold ends.
  const auto& attributes = find_(id)->second->get_attributes_const_ref();
  return attributes.count(name) != 0;
}

Graphic_attributes Graphics_canvas_layer::get_attributes(int id) const
{
  // Written in the spirit of the other readers of one graphic's attributes:
  // a temporal drawing pass writes "latest" under the write lock.
  Read_hold hold(lock_);
  return find_(id)->second->get_attributes();
}

void Graphics_canvas_layer::set_attribute(int id, const std::string& name, const Variant& value,
                                          Symbology_hint)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  find_(id)->second->set_attribute(name, value);
  graphic_updated_(id);
}

void Graphics_canvas_layer::set_attributes(int id, const Graphic_attributes& attributes,
                                           Symbology_hint, bool replace)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const auto& graphic = find_(id)->second;
  // Without replace, attributes not named in the call stay: a = 1, b = 2 given b = 3 becomes a =
  // 1, b = 3. Either way the observers get one notice for the whole set, not one for each name.
  if (replace)
    graphic->set_attributes(attributes);
  else
    for (const auto& [name, value] : attributes)
      graphic->set_attribute(name, value);
  graphic_updated_(id);
}

void Graphics_canvas_layer::remove_attribute(int id, const std::string& name)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  find_(id)->second->remove_attribute(name);
  graphic_updated_(id);
}

void Graphics_canvas_layer::remove_attributes(int id, const std::set<std::string>& names)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const auto& graphic = find_(id)->second;
  for (const auto& name : names)
    graphic->remove_attribute(name);
  // One notice after the loop, however many names were given.
  graphic_updated_(id);
}

std::shared_ptr<Symbol> Graphics_canvas_layer::query_symbol(int id) const
{
  Read_hold hold(lock_);
  return effective_symbol_(find_(id)->second);
}

std::shared_ptr<Symbol> Graphics_canvas_layer::query_symbol_if_present(int id) const
{
  Read_hold hold(lock_);
  const auto it = id_map_.find(id);
  // An unknown id gives null here, where query_symbol() throws; a caller that gets null cannot
  // tell that from a graphic without a symbol.
  return it == id_map_.end() ? nullptr : effective_symbol_(it->second->second);
}

int Graphics_canvas_layer::symbol_type(int id) const
{
  // Takes no hold of its own, since query_symbol() does. The returned pointer keeps the symbol
  // alive after that hold ends; -1 stands for no symbol.
  const auto symbol = query_symbol(id);
  return symbol ? static_cast<int>(symbol->symbol_type()) : -1;
}

void Graphics_canvas_layer::set_symbol(int id, const std::shared_ptr<Symbol>& symbol)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const auto& graphic = find_(id)->second;
  const double scale = get_fringe_scale_();
  Envelope_2D area = get_graphic_envelope_(graphic, scale);
  const bool had_symbol = graphic->symbol() != nullptr;
  graphic->set_symbol(symbol);
  // The fringe is worked out anew if there was a symbol before or is one now, because the symbol
  // just replaced may have been the one that made it so wide.
  if (had_symbol || symbol)
    recalc_fringe_();
  area.merge(get_graphic_envelope_(graphic, scale));
  update(area);
  graphic_updated_(id);
}

int Graphics_canvas_layer::geometry_type(int id) const
{
  Read_hold hold(lock_);
  return find_(id)->second->geometry_type();
}

std::shared_ptr<Geometry::Geometry> Graphics_canvas_layer::get_geometry(int id) const
{
  Read_hold hold(lock_);
  // Hands out the stored geometry itself, not a clone. Readers may therefore still hold it after
  // the lock is gone, which is another reason why move_graphic() puts in a moved copy.
  return find_(id)->second->geometry();
}

bool Graphics_canvas_layer::read_for_labels(int id, bool& visible,
                                            std::shared_ptr<Geometry::Geometry>& geometry,
                                            std::shared_ptr<Symbol>& symbol,
                                            const std::vector<std::string>& names,
                                            std::vector<Variant>& values) const
{
  symbol = nullptr;
  // One hold covers the visibility, the geometry and the values, so they all belong to the same
  // state of the graphic. For an unknown id the answer is false, and visible, geometry and values
  // stay as the caller passed them.
  Read_hold hold(lock_);
  const auto it = id_map_.find(id);
  if (it == id_map_.end())
    return false;
  const std::shared_ptr<Graphic>& graphic = it->second->second;
  visible = graphic->visible();
  geometry = graphic->geometry();
  // values[i] belongs to names[i]; resizing also drops what a longer earlier result left in the
  // vector.
  values.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    values[i] = graphic->get_attribute(names[i]);
  return true;
}

void Graphics_canvas_layer::set_geometry(int id,
                                         const std::shared_ptr<Geometry::Geometry>& geometry)
{
  Notice_scope notices(*this);
  Write_hold hold(lock_);
  const auto& graphic = find_(id)->second;
  const double scale = get_fringe_scale_();
  Envelope_2D area = get_graphic_envelope_(graphic, scale);
  graphic->set_geometry(geometry);
  // Follows the new geometry at once, while the write lock is held, so that the index and the
  // graphic agree for the next reader. A null geometry takes the id out.
  reindex_(id, *graphic);
  area.merge(get_graphic_envelope_(graphic, scale));
  update(area);
  graphic_updated_(id);
}

void Graphics_canvas_layer::set_info_template(int id, const std::string& name,
                                              const std::string& text)
{
  Write_hold hold(lock_);
  const auto& graphic = find_(id)->second;
  graphic->set_info_template_name(name);
  graphic->set_info_template_string(text);
}

std::pair<std::string, std::string> Graphics_canvas_layer::info_template(int id) const
{
  Read_hold hold(lock_);
  const auto& graphic = find_(id)->second;
  // The text comes first and the name second, the reverse of the argument order of
  // set_info_template().
  return {graphic->info_template_string(), graphic->info_template_name()};
}

std::string Graphics_canvas_layer::info_template_name(int id) const
{
  Read_hold hold(lock_);
  return find_(id)->second->info_template_name();
}

std::string Graphics_canvas_layer::info_template_string(int id) const
{
  Read_hold hold(lock_);
  return find_(id)->second->info_template_string();
}

bool Graphics_canvas_layer::graphic_intersects_time_extent(int id, const Time_extent& extent) const
{
  // A default extent sets no limits, so it is answered before the id is looked up; an unknown id
  // throws only with a real extent.
  if (extent == Time_extent{})
    return true;
  Read_hold hold(lock_);
  return span_meets_(*find_(id)->second, extent);
}

bool Graphics_canvas_layer::on_bind_to_map_()
{
  {
    // The inner block lets the labelling mutex go before the base class is called. Labels stay
    // enabled or disabled as they were; only the bound state changes.
    std::lock_guard<std::mutex> labels(labelable_mutex());
    set_labeling_state_(labels_enabled_(), labels_enabled_(), bound_(), true);
  }
  return Canvas_layer::on_bind_to_map_();
}

void Graphics_canvas_layer::on_unbind_from_map_()
{
  {
    std::lock_guard<std::mutex> labels(labelable_mutex());
    set_labeling_state_(labels_enabled_(), labels_enabled_(), bound_(), false);
  }
  // The waiting hit tests are dealt with before the base class unbinds the layer, not after.
  hit_test_requests_().execute_all(true);
  Canvas_layer::on_unbind_from_map_();
}

void Graphics_canvas_layer::on_visibility_changed_()
{
  on_label_source_change_(visibility_changed);
  hit_test_requests_().execute_all(true);
}

void Graphics_canvas_layer::on_opacity_changed_()
{
  on_label_source_change_(opacity_changed);
}
void Graphics_canvas_layer::on_max_scale_changed_()
{
  on_label_source_change_(scale_range_changed);
}
void Graphics_canvas_layer::on_min_scale_changed_()
{
  on_label_source_change_(scale_range_changed);
}

std::shared_ptr<Labelable<2>::Engine> Graphics_canvas_layer::label_engine_()
{
  Layer_2D::Map_binding_locker binding(shared_from_this());
  // The locker stays in scope while the map is read, and a layer without a map has no label
  // engine.
  return binding.map() ? binding.map()->label_engine() : nullptr;
}

int Graphics_canvas_layer::register_label_data_source_(const std::shared_ptr<Engine>& engine)
{
  const std::shared_ptr<Graphics_canvas_layer> self = self_();
  // The second pointer shares ownership with self but points to its Graphics_container base, so
  // whoever holds it keeps the whole layer alive.
  return label_registration_.register_with(engine,
                                           std::shared_ptr<Graphics_container>(self, self.get()));
}

void Graphics_canvas_layer::un_register_label_data_source_(const std::shared_ptr<Engine>& engine)
{
  label_registration_.unregister_from(engine, *this);
}

bool Graphics_canvas_layer::query_visibility_() const
{
  // The layer and its group must both be visible, and the combined opacity must be above 0: an
  // opaque layer in a group of opacity 0 counts as invisible.
  return is_visible() && group_visible() && opacity() * group_opacity() > 0.0f;
}

float Graphics_canvas_layer::query_opacity_() const
{
  // The opacities multiply: 0.5 in a group of 0.5 gives 0.25.
  return opacity() * group_opacity();
}

std::pair<double, double> Graphics_canvas_layer::query_scale_range_() const
{
  // The minimum scale comes first, then the maximum, both as the effective values.
  return {effective_minimum_scale(), effective_maximum_scale()};
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
