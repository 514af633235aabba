// Selected and hidden rows of the feature source layer. Every change asks
// for a redraw of the area the changed rows' symbols cover.
//
// Locks: the cache's connection lock is taken before the selection mutex,
// the order in which an edit delivers its row changes to the layer
// (connection, then the source's listener mutex, then the selection
// mutex); the row queries below need the connection while the selection
// mutex is held. The label side hears of hidden-row changes only after
// the selection mutex is released.
#include "map_renderer/feature_source_layer.h"

#include "row_symbology.h"
#include "source_projection.h"

#include "map_renderer/map.h"
#include "map_renderer/renderer.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/query_filter.h"

#include "geometry/envelope.h"
#include "geometry/transformation_2d.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Keeps two independent sets of row ids, selected and hidden, which decide how and whether drawing
// shows a row. A change takes the locks, leaves out ids it would not affect, alters the set and
// updates the area that get_bounds_ works out for the affected rows. get_bounds_ also reports
// which ids have a row with a geometry, and only those can be newly selected or hidden. Selection
// changes refresh the selection count as well, and hidden-row changes are reported onward at the
// end.
constexpr double pi = 3.14159265358979323846;

// An empty envelope stands for no area, so it must leave the total as it is.
void merge(Geometry::Envelope_2D& total, const Geometry::Envelope_2D& e)
{
  if (!e.is_empty())
    total.merge(e);
}

} // namespace

// Unites the boxes in which the rows are drawn, in map units. The methods below call it with
// selection_mutex_ held, so it must not lock that mutex. Ids are appended to found_ids without
// clearing it; with no ids or no renderer the result is empty and no id is reported.
Geometry::Envelope_2D Feature_source_layer::get_bounds_(std::vector<std::int64_t>* found_ids,
                                                        const std::vector<std::int64_t>& object_ids,
                                                        bool margin) const
{
  Geometry::Envelope_2D total;
  total.set_empty();
  const auto renderer = this->renderer();
  if (object_ids.empty() || !renderer || !feature_source_)
    return total;
  const std::string& geometry_field = feature_source_->get_geometry_field_name();
  const std::string& oid_field = feature_source_->get_oid_field_name();
  std::string subfields = Feature_cache::quote_identifier(geometry_field);
  std::vector<std::string> required;
  // The box depends on each row's symbol and rotation, so the fields the renderer reads are
  // queried too. The geometry field already opens the list and is not named again.
  renderer->query_required_fields(required);
  for (const auto& name : required)
    if (name != geometry_field && name != oid_field)
      subfields += ", " + Feature_cache::quote_identifier(name);
  Geodatabase::Query_filter filter;
  filter.set_subfields(subfields);
  filter.set_where_clause(feature_source_->get_row_id_where_clause(
      std::vector<long long>(object_ids.begin(), object_ids.end())));
  const double f = get_fringe_scale_();
  const auto projection = projection_();
  if (found_ids)
    found_ids->reserve(found_ids->size() + object_ids.size());

  Geodatabase::Cursor cursor = feature_source_->query(filter);
  Row_symbology symbology(renderer, field_names_);
  while (cursor.next()) {
    const Geodatabase::Bound_row_value& column = cursor[geometry_field];
    if (column.is_null())
      continue;
    const auto geometry = static_cast<std::shared_ptr<Geometry::Geometry>>(column);
    if (!geometry)
      continue;
    // Counted before projecting, so a row that has no place on the map is still found and can be
    // selected, though it adds no area.
    if (found_ids)
      found_ids->push_back(cursor.get_id());
    // Where the row is drawn: projected whole, its bounds are exact.
    const auto drawn = projection ? projection->to_map(geometry) : geometry;
    Geometry::Envelope_2D e;
    e.set_empty();
    if (drawn)
      drawn->query_envelope(e);
    symbology.read_row(cursor);
    // A row without a symbol still contributes the bare bounds of its geometry.
    if (const auto symbol = symbology.symbol()) {
      const float angle = symbology.rotation();
      double xo = 0, yo = 0;
      if (const auto* marker = dynamic_cast<const Marker_symbol*>(symbol.get())) {
        xo = marker->offset_x();
        yo = marker->offset_y();
      }
      Geometry::Envelope_2D b = symbol->get_inflate_envelope();
      b = Geometry::Envelope_2D(b.xmin * f, b.ymin * f, b.xmax * f, b.ymax * f);
      if (angle != 0) {
        // The symbol turns about its offset point.
        Geometry::Transformation_2D turn;
        turn.set_shift(-xo, -yo);
        turn.rotate(-double(angle) * pi / 180.0);
        turn.shift(xo, yo);
        Geometry::Envelope_2D turned;
        turn.transform(b, turned);
        b = turned;
      }
      // An empty box must stay empty, or adding the symbol would make a false area of it.
      // Otherwise a point at x = 100 with a symbol from -6 to 6 covers 94..106.
      if (!e.is_empty())
        e = Geometry::Envelope_2D(e.xmin + b.xmin, e.ymin + b.ymin, e.xmax + b.xmax,
                                  e.ymax + b.ymax);
    }
    merge(total, e);
  }
  // The margin goes once around the united area, and only while the layer is bound to a map. A
  // selection size of 3 with f = 2 adds 6 map units on each side.
  if (margin && !total.is_empty()) {
    Map_binding_locker binding(self_());
    if (binding.map()) {
      const double m = double(Map::selection_size()) * f;
      total.inflate(m, m);
    }
  }
  return total;
}

void Feature_source_layer::select_row(std::int64_t object_id, bool selected)
{
  if (!feature_source_)
    return;
  auto connection = feature_source_->lock_connection();
  std::lock_guard<std::mutex> lock(selection_mutex_);
  // Asking for the state already in force costs no query and no redraw.
  if ((selection_.count(object_id) > 0) == selected)
    return;
  std::vector<std::int64_t> found;
  const Geometry::Envelope_2D bounds = get_bounds_(&found, {object_id}, true);
  // Nothing changes for an id that get_bounds_ did not find, neither when selecting nor when
  // unselecting.
  if (found.empty())
    return;
  if (selected)
    selection_.insert(object_id);
  else
    selection_.erase(object_id);
  set_selection_count_();
  update(bounds);
}

void Feature_source_layer::select_rows(const std::vector<std::int64_t>& object_ids, bool add)
{
  if (!feature_source_)
    return;
  auto connection = feature_source_->lock_connection();
  std::lock_guard<std::mutex> lock(selection_mutex_);
  // Splits the request into ids already selected and new ones. With 1 and 2 selected, a call for 2
  // and 3 without add gives keep = {2}, fresh = {3} and dropped = {1}, and ends with 2 and 3
  // selected.
  std::unordered_set<std::int64_t> keep;
  std::vector<std::int64_t> fresh;
  for (const std::int64_t id : object_ids) {
    if (selection_.count(id))
      keep.insert(id);
    else
      fresh.push_back(id);
  }
  Geometry::Envelope_2D dirty;
  dirty.set_empty();
  // Without add, whatever the request does not name is dropped, so an empty request clears the
  // selection.
  if (!add && !selection_.empty()) {
    std::vector<std::int64_t> dropped;
    for (const std::int64_t id : selection_)
      if (!keep.count(id))
        dropped.push_back(id);
    // The dropped ids must be collected before this swap, because afterwards the old selection is
    // in keep.
    selection_.swap(keep);
    set_selection_count_();
    merge(dirty, get_bounds_(nullptr, dropped, true));
  }
  std::vector<std::int64_t> found;
  merge(dirty, get_bounds_(&found, fresh, true));
  // Only ids with a row get in, and an id given twice is stored once because the selection is a
  // set.
  selection_.insert(found.begin(), found.end());
  set_selection_count_();
  update(dirty);
}

void Feature_source_layer::unselect_rows(const std::vector<std::int64_t>& object_ids)
{
  if (!feature_source_)
    return;
  auto connection = feature_source_->lock_connection();
  std::lock_guard<std::mutex> lock(selection_mutex_);
  if (object_ids.empty() || selection_.empty())
    return;
  std::vector<std::int64_t> removed;
  // erase tells whether the id was selected, so repeated or unselected ids cause no redraw. Unlike
  // in select_row, an id leaves the selection even if its row is no longer found.
  for (const std::int64_t id : object_ids)
    if (selection_.erase(id))
      removed.push_back(id);
  set_selection_count_();
  if (!removed.empty())
    update(get_bounds_(nullptr, removed, true));
}

void Feature_source_layer::unselect_all_rows()
{
  if (!feature_source_)
    return;
  auto connection = feature_source_->lock_connection();
  std::lock_guard<std::mutex> lock(selection_mutex_);
  if (selection_.empty())
    return;
  // Copied before the clear, because the redraw area is worked out from these ids.
  const std::vector<std::int64_t> removed(selection_.begin(), selection_.end());
  selection_.clear();
  set_selection_count_();
  update(get_bounds_(nullptr, removed, true));
}

// Hiding does not touch the selection: a selected row stays selected while hidden and is drawn so
// when it is shown again.
void Feature_source_layer::set_row_hidden(std::int64_t object_id, bool hidden)
{
  if (!feature_source_)
    return;
  {
    auto connection = feature_source_->lock_connection();
    std::lock_guard<std::mutex> lock(selection_mutex_);
    if ((hidden_rows_.count(object_id) > 0) == hidden)
      return;
    std::vector<std::int64_t> found;
    const Geometry::Envelope_2D bounds = get_bounds_(&found, {object_id}, true);
    // Leaves the whole method, so an id without a row is neither redrawn nor reported.
    if (found.empty())
      return;
    if (hidden)
      hidden_rows_.insert(object_id);
    else
      hidden_rows_.erase(object_id);
    update(bounds);
  }
  report_data_changed_();
}

void Feature_source_layer::unhide_all_rows()
{
  if (!feature_source_)
    return;
  {
    auto connection = feature_source_->lock_connection();
    std::lock_guard<std::mutex> lock(selection_mutex_);
    if (hidden_rows_.empty())
      return;
    // The ids are copied and the set emptied before the query, so ids whose rows are gone are
    // forgotten as well. If none of them has a row, the method ends without a redraw or a report.
    const std::vector<std::int64_t> shown(hidden_rows_.begin(), hidden_rows_.end());
    hidden_rows_.clear();
    std::vector<std::int64_t> found;
    const Geometry::Envelope_2D bounds = get_bounds_(&found, shown, true);
    if (found.empty())
      return;
    update(bounds);
  }
  report_data_changed_();
}

std::vector<std::int64_t> Feature_source_layer::selected_ids() const
{
  // The result is a snapshot in no particular order, since the set is unordered, and later changes
  // do not reach it.
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return std::vector<std::int64_t>(selection_.begin(), selection_.end());
}

std::vector<std::int64_t> Feature_source_layer::hidden_ids() const
{
  // An unordered snapshot as well; the same id can be in this list and in selected_ids() at once.
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return std::vector<std::int64_t>(hidden_rows_.begin(), hidden_rows_.end());
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
