// The GPU graphics layer's operations on graphics by id. Each keeps the
// graphics table, the queued sequence work, the draw-index cache and the
// content-changed notifications in step, under the layer mutex (the
// notices are told once it is let go, by the notice scope). Changes of
// place, angle, size and alpha move the existing sequences; changes of
// symbol or geometry queue a rebuild.
#include "map_renderer/graphics_layer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "common/exception.h"
#include "geometry/point.h"
#include "graphics_pipeline/label_graphic.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "map_renderer/support.h"
#include "map_renderer/symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Thrown by look-ups that need the id to exist. remove_graphic and remove_graphics report an
// unknown id with Internal_error_exception instead, so a caller that catches by type has to expect
// both.
[[noreturn]] void throw_invalid_id()
{
  throw Common::Invalid_argument_exception("Invalid graphic ID!", Common::component_map_renderer);
}

// Callers cast before they take the mutex and claim, so a graphic of the wrong kind is refused
// with nothing changed. The quick path tests the exact class, which is what makes the static cast
// valid; a further derived class falls through to the dynamic cast. A null pointer also reaches
// the throw, since both casts leave it null.
std::shared_ptr<Graphic_2D> as_2d(const std::shared_ptr<Graphic>& graphic)
{
  // Graphics added are mostly of exactly this class or a placed label's:
  // one comparison of the type tells it, where the cast would walk the
  // class tree.
  if (const Graphic* held = graphic.get();
      held && (typeid(*held) == typeid(Graphic_2D) || typeid(*held) == typeid(Label_graphic)))
    return std::static_pointer_cast<Graphic_2D>(graphic);
  auto g = std::dynamic_pointer_cast<Graphic_2D>(graphic);
  if (!g)
    throw Common::Invalid_argument_exception("Graphic must be a two-dimensional graphic!",
                                             Common::component_map_renderer);
  return g;
}

// Called before the id is set: a graphic that sits in a container is refused while it still has
// the id it was given there. A successful claim is undone by release_from_container_.
void claim(Graphic& graphic)
{
  if (!graphic.claim_for_container_())
    throw Common::Invalid_argument_exception("Graphic is already in a container!",
                                             Common::component_map_renderer);
}

// An empty point counts as no point, so set_geometry rebuilds for it instead of trying to move to
// coordinates it lacks.
bool is_point(const std::shared_ptr<Geometry::Geometry>& g)
{
  return !is_null_or_empty(g) && g->get_geometry_type() == Geometry::Geometry::enum_point;
}

// A text read into a slot that holds a text is written into its storage:
// a label read's slots are read again for every graphic, nearly always
// text over text, and a copy would make and free the text's holder.
void read_label_value(const Variant& value, Variant& slot)
{
  if (value.type() == Variant::kind_string && slot.type() == Variant::kind_string)
    slot.string_for_writing() = value.value_as_const_string_ref();
  else
    slot = value;
}

} // namespace

// Takes no lock, like the other look-ups with a trailing underscore here: the public methods hold
// the mutex, which is not recursive, when they call it.
std::shared_ptr<Graphic> Graphics_layer::try_get_graphic_by_id_(int id) const
{
  auto it = m_graphics.find(id);
  return it == m_graphics.end() ? nullptr : it->second;
}

// The bare pointer is good only while the mutex is held, because the table's reference alone keeps
// the graphic alive.
Graphic_2D* Graphics_layer::find_graphic_(int id) const
{
  auto it = m_graphics.find(id);
  return it == m_graphics.end() ? nullptr : it->second.get();
}

std::shared_ptr<Graphic> Graphics_layer::get_graphic_by_id_(int id) const
{
  auto g = try_get_graphic_by_id_(id);
  if (!g)
    throw_invalid_id();
  return g;
}

// The mode follows the layer and not the graphic, so it is set again whenever a graphic enters the
// table, by adding or by replacing.
void Graphics_layer::set_entry_selection_mode_(Graphic_2D& graphic) const
{
  graphic.set_selection_draw_mode(m_selection_symbol ? Graphic::sdm_selection_symbol
                                                     : Graphic::sdm_halo);
}

// The graphic has its id and its claim; the caller notifies.
void Graphics_layer::store_graphic_(std::shared_ptr<Graphic_2D> graphic_2d,
                                    const std::shared_ptr<Graphic>& graphic, bool apply_time)
{
  // The reference is taken before graphic_2d is moved into the table. It stays good after the
  // move, as the table then owns the same object.
  Graphic_2D& g = *graphic_2d;
  set_entry_selection_mode_(g);
  if (apply_time && is_time_aware()) {
    // Without a map there is no extent to read, and the graphic goes in with its time state
    // untouched.
    if (auto map = this->map()) {
      m_time_extent = map->time_extent();
      Graphic_2D::Access::update_for_time_extent(graphic, m_time_extent, m_start_time_field,
                                                 m_end_time_field, m_time_offset);
    }
  }
  // The id must be new to the table, since emplace does not overwrite an entry that exists.
  const int id = g.id();
  m_graphics.emplace(id, std::move(graphic_2d));
  create_or_replace_sequences_for_graphic_async_(graphic, create_or_replace);
  // This has to follow the emplace: add_draw_index_ takes a table of fewer than two graphics to
  // mean that this one is alone.
  add_draw_index_(g.draw_index());
}

// Queued work for the graphic is dropped before its sequences are deleted, so no update is left
// waiting for a graphic that has gone. The claim goes last, which lets the graphic join a
// container again. The table entry and the draw-index cache are left to the caller.
void Graphics_layer::release_graphic_(const std::shared_ptr<Graphic>& graphic)
{
  clear_pending_sequence_updates_(graphic);
  Graphic_2D::Access::delete_sequences(graphic);
  graphic->release_from_container_();
}

int Graphics_layer::add_graphic(const std::shared_ptr<Graphic>& graphic)
{
  // A null graphic is answered with -1, not an exception.
  if (!graphic)
    return -1;
  auto g = as_2d(graphic);
  // The scope is declared before the lock on purpose. Locals are destroyed in reverse order, so
  // the mutex is released first and the listeners are told afterwards, free to call back into the
  // layer. Swapping the two lines would run them under the mutex. The same order is kept wherever
  // both are used below.
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  // Claiming comes before taking an id, so a refused graphic uses none up.
  claim(*g);
  const int id = take_graphic_id();
  g->set_id(id);
  store_graphic_(std::move(g), graphic, true);
  graphic_added_(id);
  return id;
}

void Graphics_layer::add_graphic_as_(const std::shared_ptr<Graphic>& graphic, int id)
{
  add_graphic_as_(graphic, as_2d(graphic), id);
}

// For a caller that has already chosen the id and made the cast. Both pointers must refer to the
// same graphic: one goes into the table, the other is used to queue its sequences.
void Graphics_layer::add_graphic_as_(const std::shared_ptr<Graphic>& graphic,
                                     std::shared_ptr<Graphic_2D> g, int id)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  claim(*g);
  g->set_id(id);
  store_graphic_(std::move(g), graphic, true);
  graphic_added_(id);
}

// Null entries are skipped and the rest get consecutive ids. If the list is {a, null, b} and the
// first id taken is 7, a gets 7, b gets 8, and the range comes back as 7 to 8. An empty list gives
// 0 and 0; a list of nulls alone gives -1 and -1.
void Graphics_layer::add_graphics(const std::vector<std::shared_ptr<Graphic>>& graphics,
                                  int& first_id, int& last_id)
{
  if (graphics.empty()) {
    first_id = last_id = 0;
    return;
  }
  first_id = last_id = -1;
  std::vector<std::shared_ptr<Graphic_2D>> batch;
  // Holds the addresses of the caller's own pointers, which saves a reference count per graphic.
  // They stay good because the caller's vector is not changed during the call.
  std::vector<const std::shared_ptr<Graphic>*> plain;
  batch.reserve(graphics.size());
  plain.reserve(graphics.size());
  for (const auto& graphic : graphics)
    if (graphic) {
      // The casts are done before the lock and before any claim, so a throw here has nothing to
      // undo.
      batch.push_back(as_2d(graphic));
      plain.push_back(&graphic);
    }
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  // Every graphic is claimed before any is stored: a refused one leaves
  // the layer as it was.
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!batch[i]->claim_for_container_()) {
      for (std::size_t j = 0; j < i; ++j)
        batch[j]->release_from_container_();
      claim(*batch[i]);
    }
  }
  std::vector<int> ids;
  ids.reserve(batch.size());
  // One growth of each table for the whole batch.
  m_graphics.reserve(m_graphics.size() + batch.size());
  if (m_buffer && m_async_sequence_updates)
    m_sequence_updates.reserve(m_sequence_updates.size() + batch.size());
  std::int32_t next = batch.empty() ? 0 : take_graphic_ids(std::int32_t(batch.size()));
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const int id = next++;
    batch[i]->set_id(id);
    // The move empties batch[i], so its id is set beforehand and the sequences are queued through
    // the caller's pointer in plain.
    store_graphic_(std::move(batch[i]), *plain[i], true);
    ids.push_back(id);
  }
  if (!ids.empty()) {
    first_id = ids.front();
    last_id = ids.back();
  }
  graphics_added_(ids);
  redraw_();
}

bool Graphics_layer::has_graphic(int id) const
{
  Lock lock(m_mutex);
  return has_graphic_(id);
}

std::vector<int> Graphics_layer::get_graphics_ids() const
{
  Lock lock(m_mutex);
  return graphic_ids_();
}

// The caller gets a clone, so changing it does not alter what the layer draws. To change the
// graphic itself, use the setters by id.
std::shared_ptr<Graphic> Graphics_layer::graphic(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->clone();
}

std::vector<std::shared_ptr<Graphic>> Graphics_layer::get_graphics() const
{
  Lock lock(m_mutex);
  std::vector<std::shared_ptr<Graphic>> out;
  out.reserve(m_graphics.size());
  for (const auto& entry : m_graphics)
    out.push_back(entry.second->clone());
  return out;
}

void Graphics_layer::replace_graphic(int id, const std::shared_ptr<Graphic>& graphic)
{
  if (!graphic)
    throw Common::Null_value_exception("Graphic pointer must not be null!",
                                       Common::component_map_renderer);
  auto g = as_2d(graphic);
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto old = get_graphic_by_id_(id);
  // The test must come before the claim: a graphic already in this layer is claimed, and putting
  // it back under its own id would otherwise throw.
  if (old == graphic)
    return;
  // The new graphic is claimed before the old one is released, so a refusal leaves the old one in
  // place and drawn.
  claim(*g);
  const int old_index = old->draw_index();
  release_graphic_(old);
  g->set_id(id);
  set_entry_selection_mode_(*g);
  m_graphics[id] = g;
  ++m_graphics_departed;
  create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  // Here the new index is added before the old one is removed. With indexes 4 and 9 cached and 9
  // replaced by 12, the highest becomes 12 and removing 9 changes nothing. With 9 replaced by 6,
  // the highest stays 9 until the removal empties it, and the next query scans the table.
  if (g->draw_index() != old_index) {
    add_draw_index_(g->draw_index());
    remove_draw_index_(old_index);
  }
  graphic_updated_(id);
}

// Each entry is replaced under its own lock, in ascending order of id. When one throws, those
// before it stay replaced and those after it are not tried.
void Graphics_layer::replace_graphics(const std::map<int, std::shared_ptr<Graphic>>& graphics)
{
  for (const auto& entry : graphics)
    replace_graphic(entry.first, entry.second);
}

void Graphics_layer::remove_graphic(int id)
{
  if (!remove_graphic_if_present_(id))
    throw Common::Internal_error_exception("Invalid graphic ID!", Common::component_map_renderer);
}

bool Graphics_layer::remove_graphic_if_present_(int id)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto it = m_graphics.find(id);
  if (it == m_graphics.end())
    return false;
  // This copy keeps the graphic alive past the erase, since its draw index and its sequences are
  // still needed below.
  std::shared_ptr<Graphic> g = it->second;
  m_graphics.erase(it);
  ++m_graphics_departed;
  graphic_removed_(id);
  remove_draw_index_(g->draw_index());
  release_graphic_(g);
  // The extent is reset only once the last graphic has gone; while others remain it is left as it
  // stands.
  if (m_graphics.empty())
    m_symbol_extent = Geometry::Envelope_2D(0, 0, 0, 0);
  redraw_();
  return true;
}

void Graphics_layer::remove_graphics(const std::vector<int>& ids)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  // All or nothing: an unknown id is found before anything is removed.
  for (int id : ids)
    if (!has_graphic_(id))
      throw Common::Internal_error_exception("Invalid graphic ID!", Common::component_map_renderer);
  for (int id : ids) {
    auto it = m_graphics.find(id);
    if (it == m_graphics.end())
      continue; // listed twice
    std::shared_ptr<Graphic> g = it->second;
    // The graphic is still in the table here. That does no harm, because removing an index only
    // empties the cache; a scan happens later, when the range is asked for.
    remove_draw_index_(g->draw_index());
    release_graphic_(g);
    m_graphics.erase(it);
    ++m_graphics_departed;
  }
  // The ids are passed on as the caller listed them, repeats included.
  graphics_removed_(ids);
  if (m_graphics.empty())
    m_symbol_extent = Geometry::Envelope_2D(0, 0, 0, 0);
  redraw_();
}

void Graphics_layer::remove_all_graphics()
{
  Notice_scope notices(*this);
  // The map binding is taken before the layer mutex. Code that needs both must keep to this order,
  // or two threads could each wait for the lock the other holds. shared_from_this also needs the
  // layer to be owned by a shared_ptr.
  Layer_2D::Map_binding_locker binding(shared_from_this());
  Lock lock(m_mutex);
  // With a map bound and a buffer present, the graphics merely forget their sequences and the
  // buffer is cleared in one step. Otherwise each graphic deletes its own. Forgetting without the
  // clear would leave sequences in the buffer that no graphic refers to.
  if (binding.map() && m_buffer) {
    clear_pending_sequence_updates_();
    for (auto& entry : m_graphics)
      Graphic_2D::Access::forget_sequences(entry.second);
    m_buffer->clear_buffer();
  } else {
    clear_pending_sequence_updates_();
    for (auto& entry : m_graphics)
      Graphic_2D::Access::delete_sequences(entry.second);
  }
  // The ids are gathered before the table is cleared, as the notice needs them afterwards.
  std::vector<int> ids;
  ids.reserve(m_graphics.size());
  for (auto& entry : m_graphics) {
    ids.push_back(entry.first);
    entry.second->release_from_container_();
  }
  m_graphics.clear();
  // Goes up by one however many graphics left, so a changed value says that some may have gone,
  // not how many.
  ++m_graphics_departed;
  graphics_removed_(ids);
  // With the table now empty, this simply empties both cached ends.
  recalc_draw_index_range_();
  m_symbol_extent = Geometry::Envelope_2D(0, 0, 0, 0);
  redraw_();
}

bool Graphics_layer::is_graphic_visible(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->visible();
}

void Graphics_layer::set_graphic_visibility(int id, bool visible)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  // Setting the value it already has causes neither a redraw nor a notice.
  if (g->visible() == visible)
    return;
  g->set_visible(visible);
  redraw_();
  graphic_updated_(id);
}

int Graphics_layer::graphic_draw_index(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->draw_index();
}

// The sequences are not rebuilt and no notice is given; a redraw is asked for and the cached range
// is adjusted.
void Graphics_layer::set_graphic_draw_index(int id, int draw_index)
{
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  const int old_index = g->draw_index();
  if (old_index == draw_index)
    return;
  g->set_draw_index(draw_index);
  remove_draw_index_(old_index);
  add_draw_index_(draw_index);
  redraw_();
}

// An empty end of the range means "not known", and it must stay empty when an index is added. If
// the highest, 9, was removed and 6 is added, another graphic may still hold 8, so storing 6 would
// be wrong. Only when the graphic is alone in the table are both ends known at once.
void Graphics_layer::add_draw_index_(int d)
{
  if (m_graphics.size() < 2) {
    m_highest_draw_index = m_lowest_draw_index = d;
    return;
  }
  if (m_highest_draw_index && *m_highest_draw_index < d)
    m_highest_draw_index = d;
  if (m_lowest_draw_index && *m_lowest_draw_index > d)
    m_lowest_draw_index = d;
}

// Another graphic may share the index, so the end is marked unknown and not guessed at. An end
// that is already empty compares unequal to d and is left alone.
void Graphics_layer::remove_draw_index_(int d)
{
  if (m_highest_draw_index == d)
    m_highest_draw_index.reset();
  if (m_lowest_draw_index == d)
    m_lowest_draw_index.reset();
}

// Const because the getters call it: the range is only a cache of what the table holds. One pass
// fills both ends, so asking for the lowest after the highest usually needs no second scan.
void Graphics_layer::recalc_draw_index_range_() const
{
  if (m_graphics.empty()) {
    m_highest_draw_index.reset();
    m_lowest_draw_index.reset();
    return;
  }
  int lowest = INT_MAX, highest = INT_MIN;
  for (const auto& entry : m_graphics) {
    lowest = std::min(lowest, entry.second->draw_index());
    highest = std::max(highest, entry.second->draw_index());
  }
  m_lowest_draw_index = lowest;
  m_highest_draw_index = highest;
}

// The scan is put off until someone asks, so a run of removals costs one pass at most and not one
// each. An empty layer has no range, which nullopt tells apart from an index of 0.
std::optional<int> Graphics_layer::highest_draw_index_in_use() const
{
  Lock lock(m_mutex);
  if (m_graphics.empty())
    return std::nullopt;
  if (!m_highest_draw_index)
    recalc_draw_index_range_();
  return m_highest_draw_index;
}

std::optional<int> Graphics_layer::lowest_draw_index_in_use() const
{
  Lock lock(m_mutex);
  if (m_graphics.empty())
    return std::nullopt;
  if (!m_lowest_draw_index)
    recalc_draw_index_range_();
  return m_lowest_draw_index;
}

// Selection

bool Graphics_layer::is_graphic_selected(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->selected();
}

void Graphics_layer::select_graphic_(const std::shared_ptr<Graphic>& graphic, bool selected)
{
  if (graphic->selected() == selected)
    return;
  // The flag is set before the rebuild is queued, because the choice of symbol depends on it when
  // the layer has a selection symbol.
  graphic->set_selected(selected);
  // A halo can be switched on the existing sequences unless the graphic says they need refreshing.
  // A selection symbol is drawn in place of the graphic's own, so that case goes on to the
  // rebuild.
  if (!m_selection_symbol && !Graphic_2D::Access::need_sequence_refresh_for_halo(graphic)) {
    Graphic_2D::Access::of(graphic).select_with_halo(selected);
    redraw_();
    return;
  }
  create_or_replace_sequences_for_graphic_async_(graphic, create_or_replace);
}

void Graphics_layer::select_graphic(int id, bool selected)
{
  Lock lock(m_mutex);
  select_graphic_(get_graphic_by_id_(id), selected);
}

void Graphics_layer::select_graphics(const std::vector<int>& ids, bool append)
{
  // Must run before the lock below, since it takes the same mutex itself and would deadlock.
  // Between the two holds another thread may change the selection. An empty list without append
  // therefore just clears the selection.
  if (!append)
    un_select_all_graphics();
  if (ids.empty())
    return;
  Lock lock(m_mutex);
  // Unknown ids are passed over here, whereas select_graphic throws for one.
  for (int id : ids)
    if (auto g = try_get_graphic_by_id_(id))
      if (!g->selected())
        select_graphic_(g, true);
  redraw_();
}

std::vector<int> Graphics_layer::get_selected_graphic_ids() const
{
  Lock lock(m_mutex);
  std::vector<int> ids;
  for (const auto& entry : m_graphics)
    if (entry.second->selected())
      ids.push_back(entry.first);
  return ids;
}

void Graphics_layer::un_select_all_graphics()
{
  Lock lock(m_mutex);
  for (auto& entry : m_graphics)
    if (entry.second->selected())
      select_graphic_(entry.second, false);
  redraw_();
}

// Place, angle, size, alpha

void Graphics_layer::move_graphic_(const std::shared_ptr<Graphic>& graphic, double x, double y)
{
  // Brings x into the world centred on zero. With a width of 360, x = 190 gives floor(370 / 360) =
  // 1 and becomes -170; x = -190 gives floor(-370 / -360) = 1 and becomes 170. Exactly 180 or -180
  // is left as it is. y is not wrapped.
  const double w = m_world_width;
  if (m_wrap_around && w > 0.0) {
    if (x > w / 2)
      x -= w * std::floor((x + w / 2) / w);
    else if (x < -w / 2)
      x += w * std::floor((x - w / 2) / -w);
  }
  // move_to_ reports whether a redraw is called for.
  if (Graphic_2D::Access::move_to_(graphic, {x, y}))
    redraw_();
}

void Graphics_layer::move_graphic(int id, double x, double y)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  // Two cases have no sequences to slide along: a coordinate that is not a number takes the
  // geometry away, and a graphic without geometry is given a new point. Both queue a rebuild.
  // isnan is needed because NaN compares unequal even to itself.
  if (is_null_or_empty(g->geometry()) || std::isnan(x) || std::isnan(y)) {
    if (std::isnan(x) || std::isnan(y))
      g->set_geometry(nullptr);
    else
      g->set_geometry(std::make_shared<Geometry::Point>(x, y));
    create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  } else {
    move_graphic_(g, x, y);
  }
  graphic_updated_(id);
}

// The point that rotating and scaling work about: the marker's own offset in marker_offset mode,
// otherwise the origin. A symbol that is null or no marker also gives the origin, as the cast then
// yields null.
Geometry::Point_2D
Graphics_layer::transformation_anchor_(const std::shared_ptr<Symbol>& symbol) const
{
  if (m_marker_anchor_mode == marker_offset)
    if (const auto* marker = dynamic_cast<const Marker_symbol*>(symbol.get()))
      return {double(marker->offset_x()), double(marker->offset_y())};
  return {0.0, 0.0};
}

Geometry::Point_2D
Graphics_layer::transformation_anchor_(const std::shared_ptr<Graphic>& graphic) const
{
  // Tested here as well, so that the symbol is not looked up when the mode makes the answer zero
  // anyway.
  if (m_marker_anchor_mode != marker_offset)
    return {0.0, 0.0};
  return transformation_anchor_(query_symbol_for_graphic_(graphic));
}

// The shared frame for rotate, scale, transform and symbol offset. The change runs under the
// mutex, so it must not call the layer's public methods. It returns whether a redraw is needed;
// the update notice is given either way.
template <class Change>
void Graphics_layer::changed_graphic_(int id, Change change)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  if (change(g))
    redraw_();
  graphic_updated_(id);
}

// Unlike the changes made through changed_graphic_, alpha gives no update notice.
void Graphics_layer::set_graphic_alpha(int id, std::uint8_t alpha)
{
  Lock lock(m_mutex);
  if (Graphic_2D::Access::set_graphic_alpha_(get_graphic_by_id_(id), alpha))
    redraw_();
}

std::uint8_t Graphics_layer::set_graphic_alpha_delta(int id, int delta)
{
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  // The sum is made in int, since eight bits would wrap: 200 + 100 is held to 255, and 20 - 50 to
  // 0. The value returned is the one reached, so a caller can see that the fade has hit its end.
  const auto alpha = static_cast<std::uint8_t>(std::clamp(int(g->alpha()) + delta, 0, 255));
  if (alpha != g->alpha() && Graphic_2D::Access::set_graphic_alpha_(g, alpha))
    redraw_();
  return alpha;
}

void Graphics_layer::rotate_graphic(int id, float degrees)
{
  changed_graphic_(id, [&](const std::shared_ptr<Graphic>& g) {
    return Graphic_2D::Access::rotate_(g, degrees, transformation_anchor_(g));
  });
}

void Graphics_layer::scale_graphic(int id, float factor)
{
  changed_graphic_(id, [&](const std::shared_ptr<Graphic>& g) {
    return Graphic_2D::Access::scale_(g, factor, transformation_anchor_(g));
  });
}

void Graphics_layer::transform_graphic(int id, const Transform_info& transform)
{
  changed_graphic_(id, [&](const std::shared_ptr<Graphic>& g) {
    return Graphic_2D::Access::transform_(g, transform, transformation_anchor_(g));
  });
}

void Graphics_layer::set_graphic_symbol_offset(int id, const Geometry::Point_2D& offset)
{
  changed_graphic_(id, [&](const std::shared_ptr<Graphic>& g) {
    return Graphic_2D::Access::set_symbol_offset_(g, offset);
  });
}

void Graphics_layer::set_graphic_symbol_text(int id, const std::string& text)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  // A graphic whose own symbol is missing or is no text symbol is left alone without an error.
  auto* symbol = dynamic_cast<Text_symbol*>(g->symbol().get());
  if (!symbol || symbol->text() == text)
    return;
  symbol->set_text(text);
  create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  graphic_updated_(id);
}

float Graphics_layer::get_graphic_rotation(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->orientation_angle();
}

// Reads the graphic's own symbol, not one chosen by the renderer or the selection. Without a
// marker there both values are NaN, so the caller can tell "no offset to give" from an offset of
// zero.
Geometry::Point_2D Graphics_layer::get_graphic_symbol_offset(int id) const
{
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  if (const auto* marker = dynamic_cast<const Marker_symbol*>(g->symbol().get()))
    return {double(marker->offset_x()), double(marker->offset_y())};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}

// Attributes, symbols, geometry, templates

Variant Graphics_layer::get_attribute(int id, const std::string& name) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->get_attribute(name);
}

void Graphics_layer::get_attribute_text(int id, const std::string& name, std::string& text) const
{
  Lock lock(m_mutex);
  // The reference may outlive the temporary pointer in this statement because the table still
  // holds the graphic, and the mutex keeps it there until the text is copied.
  const Variant& value = get_graphic_by_id_(id)->get_attribute(name);
  if (value.type() == Variant::kind_string)
    text = value.value_as_const_string_ref();
  else
    text = value.value_as_string();
}

void Graphics_layer::set_attribute(int id, const std::string& name, const Variant& value,
                                   Symbology_hint hint)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  g->set_attribute(name, value);
  // A changed start or end time can move the graphic in or out of the layer's extent, so this runs
  // after the value is stored.
  if (is_time_aware() && (name == m_start_time_field || name == m_end_time_field))
    Graphic_2D::Access::update_for_time_extent(g, m_time_extent, m_start_time_field,
                                               m_end_time_field, m_time_offset);
  // With symbology_unchanged the caller vouches that the symbol stays the same, and the rebuild is
  // skipped even if the renderer reads this attribute.
  if (m_renderer && hint != symbology_unchanged && m_renderer->uses_attribute(name))
    create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  graphic_updated_(id);
}

Graphic_attributes Graphics_layer::get_attributes(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->get_attributes();
}

void Graphics_layer::set_attributes(int id, const Graphic_attributes& attributes,
                                    Symbology_hint hint, bool replace)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  bool rebuild = false;
  if (replace) {
    g->set_attributes(attributes);
    rebuild = m_renderer && hint != symbology_unchanged &&
              (m_renderer->uses_attributes(g->get_attributes_const_ref()) ||
               m_renderer->uses_attributes(attributes));
  } else {
    // Merging overwrites the names given and leaves the graphic's others as they were. The rebuild
    // is only noted here, so several names cost one rebuild after the loop.
    for (const auto& entry : attributes) {
      g->set_attribute(entry.first, entry.second);
      rebuild = rebuild || (m_renderer && hint != symbology_unchanged &&
                            m_renderer->uses_attribute(entry.first));
    }
  }
  if (is_time_aware() &&
      (attributes.count(m_start_time_field) || attributes.count(m_end_time_field)))
    Graphic_2D::Access::update_for_time_extent(g, m_time_extent, m_start_time_field,
                                               m_end_time_field, m_time_offset);
  if (rebuild)
    create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  graphic_updated_(id);
}

bool Graphics_layer::has_attribute(int id, const std::string& name) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->get_attributes_const_ref().count(name) != 0;
}

void Graphics_layer::remove_attribute(int id, const std::string& name)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  g->remove_attribute(name);
  // The renderer chose the symbol by this value too: an absent value may
  // choose another, so the graphic is rebuilt as when the value is set.
  if (m_renderer && m_renderer->uses_attribute(name))
    create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  graphic_updated_(id);
}

void Graphics_layer::remove_attributes(int id, const std::set<std::string>& names)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  bool rebuild = false;
  for (const auto& name : names) {
    g->remove_attribute(name);
    rebuild = rebuild || (m_renderer && m_renderer->uses_attribute(name));
  }
  if (rebuild)
    create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  graphic_updated_(id);
}

int Graphics_layer::symbol_type(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->symbol_type();
}

std::shared_ptr<Symbol> Graphics_layer::query_symbol(int id) const
{
  Lock lock(m_mutex);
  return query_symbol_for_graphic_(get_graphic_by_id_(id));
}

// For callers that can't be sure the graphic still exists: an unknown id gives null where
// query_symbol throws.
std::shared_ptr<Symbol> Graphics_layer::query_symbol_if_present(int id) const
{
  Lock lock(m_mutex);
  const std::shared_ptr<Graphic> g = try_get_graphic_by_id_(id);
  return g ? query_symbol_for_graphic_(g) : nullptr;
}

// There is no test for an equal pointer, so setting the same symbol again still queues a rebuild.
void Graphics_layer::set_symbol(int id, const std::shared_ptr<Symbol>& symbol)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  g->set_symbol(symbol);
  create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  graphic_updated_(id);
}

int Graphics_layer::geometry_type(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->geometry_type();
}

std::shared_ptr<Geometry::Geometry> Graphics_layer::get_geometry(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->geometry();
}

// One lock and one look-up for what the label source would otherwise ask
// for in as many calls.
bool Graphics_layer::read_for_labels(int id, bool& visible,
                                     std::shared_ptr<Geometry::Geometry>& geometry,
                                     std::shared_ptr<Symbol>& symbol,
                                     const std::vector<std::string>& names,
                                     std::vector<Variant>& values) const
{
  // Cleared first, so the caller sees null when the id is unknown, the graphic is hidden or the
  // symbol can't simply be picked. For an unknown id the other outputs keep what they held.
  symbol = nullptr;
  Lock lock(m_mutex);
  return read_for_labels_(id, visible, geometry, symbol, names, values);
}

// The mutex is taken once for the whole batch, and out must have room for count entries. An
// exception is kept in its own entry and the loop goes on, so one bad graphic does not cost the
// others their labels. An unknown id is no failure: found is false and failure stays null.
void Graphics_layer::read_batch_for_labels(const int* ids, std::size_t count,
                                           const std::vector<std::string>& names,
                                           const Label_read_hints& hints, Label_read* out) const
{
  Lock lock(m_mutex);
  for (std::size_t i = 0; i < count; ++i) {
    Label_read& read = out[i];
    read.failure = nullptr;
    try {
      // The table holds the graphic while the mutex is held: no reference.
      read.found = read_for_label_batch_(find_graphic_(ids[i]), names, hints, read);
    } catch (...) {
      read.found = false;
      read.failure = std::current_exception();
    }
  }
}

bool Graphics_layer::read_for_label_batch_(const Graphic_2D* g,
                                           const std::vector<std::string>& names,
                                           const Label_read_hints& hints, Label_read& read) const
{
  // Entries may be used again from one batch to the next, so these marks are cleared before the id
  // is known to exist. The visible, geometry, text and values fields are not, and mean nothing
  // when found is false.
  read.point.reset();
  read.symbol_known = false;
  read.text_read = false;
  if (read.symbol)
    read.symbol = nullptr;
  if (!g)
    return false;
  read.visible = g->visible();
  // A point's place alone: no count taken on its geometry.
  const std::shared_ptr<Geometry::Geometry>& own_geometry = g->geometry();
  // A point that isn't empty is handed over as bare coordinates with geometry null; anything else,
  // a missing geometry included, goes through geometry with point unset.
  if (own_geometry && own_geometry->get_geometry_type() == Geometry::Geometry::enum_point &&
      !own_geometry->is_empty()) {
    read.point = static_cast<const Geometry::Point&>(*own_geometry).get_xy();
    if (read.geometry)
      read.geometry = nullptr;
  } else {
    read.geometry = own_geometry;
  }
  if (read.visible)
    if (const std::shared_ptr<Symbol>* pick = label_symbol_pick_(*g)) {
      // When the pick is the symbol the caller named in the hints, a flag stands in for the
      // pointer and saves a reference count. If the flag is false and symbol is null on a visible
      // graphic, there was no simple pick.
      if (pick->get() == hints.known_symbol)
        read.symbol_known = true;
      else
        read.symbol = *pick;
    }
  std::vector<Variant>& values = read.values;
  // Slots kept from an earlier read stay as they are, which lets read_label_value write into their
  // storage.
  values.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Variant& value = g->get_attribute(names[i]);
    // Text in the hinted slot goes to read.text, and values[i] is not written, so it may hold an
    // older value. With three names and text_slot 1, a string there fills text while values 0 and
    // 2 are set; a number there goes to values[1] and text_read stays false.
    if (i == hints.text_slot && value.type() == Variant::kind_string) {
      read.text = value.value_as_const_string_ref();
      read.text_read = true;
    } else {
      read_label_value(value, values[i]);
    }
  }
  return true;
}

bool Graphics_layer::read_for_labels_(int id, bool& visible,
                                      std::shared_ptr<Geometry::Geometry>& geometry,
                                      std::shared_ptr<Symbol>& symbol,
                                      const std::vector<std::string>& names,
                                      std::vector<Variant>& values) const
{
  // The table holds the graphic while the mutex is held: no reference.
  const Graphic_2D* g = find_graphic_(id);
  if (!g)
    return false;
  visible = g->visible();
  geometry = g->geometry();
  if (visible)
    if (const std::shared_ptr<Symbol>* pick = label_symbol_pick_(*g))
      symbol = *pick;
  values.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    read_label_value(g->get_attribute(names[i]), values[i]);
  return true;
}

// query_symbol's answer where it is only a pick (the same order of
// choices as query_symbol_for_graphic_), saving the reader a second hold
// and look-up.
const std::shared_ptr<Symbol>* Graphics_layer::label_symbol_pick_(const Graphic_2D& g) const
{
  // Bound by reference so that no count is taken. The address returned lies in the graphic or the
  // layer and is good only under the mutex. Null means the graphic has no symbol of its own to
  // use, or the symbol has resources still to bind.
  const std::shared_ptr<Symbol>& own =
      g.selected() && m_selection_symbol ? m_selection_symbol : g.symbol();
  return own && !has_resources_to_bind_(*own) ? &own : nullptr;
}

void Graphics_layer::set_geometry(int id, const std::shared_ptr<Geometry::Geometry>& geometry)
{
  Notice_scope notices(*this);
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  // Point to point keeps the sequences and slides them, with the same wrapping as move_graphic.
  // is_point has ruled out null, empty and other types, so the cast below is valid.
  if (is_point(g->geometry()) && is_point(geometry)) {
    const auto& p = static_cast<const Geometry::Point&>(*geometry);
    move_graphic_(g, p.get_x(), p.get_y());
  } else {
    g->set_geometry(geometry);
    create_or_replace_sequences_for_graphic_async_(g, create_or_replace);
  }
  graphic_updated_(id);
}

// Only the stored strings change: nothing is rebuilt, redrawn or notified.
void Graphics_layer::set_info_template(int id, const std::string& name, const std::string& text)
{
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  g->set_info_template_name(name);
  g->set_info_template_string(text);
}

// Mind the order: the template text comes first and its name second, the reverse of
// set_info_template's arguments. Both are strings, so a mix-up would still compile.
std::pair<std::string, std::string> Graphics_layer::info_template(int id) const
{
  Lock lock(m_mutex);
  auto g = get_graphic_by_id_(id);
  return {g->info_template_string(), g->info_template_name()};
}

std::string Graphics_layer::info_template_name(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->info_template_name();
}

std::string Graphics_layer::info_template_string(int id) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->info_template_string();
}

// The graphic is tested against the extent given, not the layer's stored one, but with the layer's
// own time fields and offset.
bool Graphics_layer::graphic_intersects_time_extent(int id, const Time_extent& extent) const
{
  Lock lock(m_mutex);
  return get_graphic_by_id_(id)->intersects_time_extent(extent, m_start_time_field,
                                                        m_end_time_field, m_time_offset);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
