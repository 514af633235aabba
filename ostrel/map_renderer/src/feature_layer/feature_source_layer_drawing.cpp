// How rows move between the service, the cache and the screen: requests
// for the rows of the visible area once the view settles, the redraws that
// row changes cause, and the drawing items of the visible rows.
#include "map_renderer/feature_source_layer.h"

#include "row_symbology.h"
#include "source_projection.h"

#include "map_renderer/display_properties.h"
#include "map_renderer/renderer.h"
#include "map_renderer/renderer_settings.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/query_filter.h"

#include "geometry/envelope.h"

#include "common/pplx_extensions.h"

#include <pplx/pplxtasks.h>

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Moves feature rows three ways: asks the application for rows once the view needs them and has
// come to rest, turns row changes into partial or full redraws, and fills the draw queue with the
// geometry, symbol and rotation of the visible rows. Requests share request_mutex_, the pending
// flag and the bookkeeping kept in the callback object; drawing and row changes share the selected
// and hidden sets under selection_mutex_. Areas pass between map and source coordinates through
// the projection when there is one. The constant is the relative tolerance for treating two scales
// as equal.
constexpr double epsilon = 2.220446049250313e-16; // 2^-52

double area(const Geometry::Envelope_2D& e)
{
  return e.is_empty() ? 0.0 : e.get_width() * e.get_height();
}

// The envelope's coordinates multiplied by the factor, empty staying empty.
Geometry::Envelope_2D scaled(Geometry::Envelope_2D e, double factor)
{
  if (e.is_empty())
    return e;
  return Geometry::Envelope_2D(e.xmin * factor, e.ymin * factor, e.xmax * factor, e.ymax * factor);
}

Geometry::Envelope_2D visible_bounds(const Display_properties& display)
{
  Geometry::Point_2D lo, hi;
  display.query_north_aligned_visible_bounds(lo, hi);
  Geometry::Envelope_2D v(lo.x, lo.y, hi.x, hi.y);
  // Puts the two corners in order, so that users of the bounds can rely on min not exceeding max.
  v.normalize();
  return v;
}

// The area in which a symbol of the reach (map units) around a feature
// can meet the envelope.
Geometry::Envelope_2D reach_into(const Geometry::Envelope_2D& v, const Geometry::Envelope_2D& s)
{
  // The symbol's sides swap, since a feature left of the view is seen through the right side of
  // its symbol. With a view of 0..100 and a symbol from -5 to 10, features from -10 to 105 count.
  Geometry::Envelope_2D e(v.xmin - s.xmax, v.ymin - s.ymax, v.xmax - s.xmin, v.ymax - s.ymin);
  e.normalize();
  return e;
}

std::shared_ptr<Geometry::Geometry> geometry_of(const Geodatabase::Cursor& cursor,
                                                const std::string& field)
{
  const Geodatabase::Bound_row_value& column = cursor[field];
  // A null column becomes a null pointer, which the drawing loop skips just like an empty
  // geometry.
  if (column.is_null())
    return nullptr;
  return static_cast<std::shared_ptr<Geometry::Geometry>>(column);
}

bool change_tracked(const Feature_cache::Feature_source& source)
{
  return source.get_table()->describe().get_change_tracked();
}

} // namespace

// The envelope and scale of the last request live in the callback object, so a new callback brings
// its own; request_pending_ belongs to the layer and carries over.
void Feature_source_layer::set_request_data_callback(
    const std::shared_ptr<Request_data_callback>& callback)
{
  std::lock_guard<std::mutex> lock(request_mutex_);
  request_callback_ = callback;
}

std::shared_ptr<Feature_source_layer::Request_data_callback>
Feature_source_layer::request_data_callback() const
{
  std::lock_guard<std::mutex> lock(request_mutex_);
  return request_callback_;
}

bool Feature_source_layer::request_pending() const
{
  std::lock_guard<std::mutex> lock(request_mutex_);
  return request_pending_;
}

Geometry::Envelope_2D
Feature_source_layer::get_current_extent_(const std::shared_ptr<Display_properties>& display) const
{
  const auto renderer = this->renderer();
  // Without a renderer, or with an empty symbol envelope, the reach is zero and the extent is the
  // visible bounds alone.
  Geometry::Envelope_2D s(0, 0, 0, 0);
  if (renderer) {
    const Geometry::Envelope_2D symbols = renderer->get_symbol_envelope();
    if (!symbols.is_empty())
      s = scaled(symbols, get_fringe_scale_());
  }
  return reach_into(visible_bounds(*display), s);
}

// Holds request_mutex_ throughout, because the state it reads and writes belongs to a callback
// that the setter could otherwise replace halfway.
void Feature_source_layer::request_data_(const std::shared_ptr<Display_properties>& display)
{
  std::lock_guard<std::mutex> lock(request_mutex_);
  if (!request_callback_ || !display)
    return;
  if (!query_visibility_() || !in_scale_range_(display->scale()))
    return;
  Request_data_callback& state = *request_callback_;
  const Geometry::Envelope_2D x = get_current_extent_(display);
  const double scale = display->scale();
  // A pending request skips the coverage test, so a view that was put off is asked for once it
  // rests, even if it has moved back inside the old area.
  if (!request_pending_) {
    const Geometry::Envelope_2D& r = state.requested_envelope;
    const bool inside = !r.is_empty() && x.xmin >= r.xmin && x.xmax <= r.xmax && x.ymin >= r.ymin &&
                        x.ymax <= r.ymax;
    const bool same_scale = std::abs(scale - state.requested_scale) < std::abs(scale * epsilon);
    // Inside the old area only zooming in far enough asks again. With a zoom_ratio of 0.5 and a
    // request made at 10000, a view at 6000 is still served while one at 4000 goes on.
    if (inside && (same_scale || !(scale < state.requested_scale * state.zoom_ratio)))
      return;
  }
  const double remembered = state.last_seen_scale;
  state.last_seen_scale = scale;
  // NaN means no scale was recorded yet, so the first view does not count as a zoom. Later a
  // changed scale puts the request off until a call finds the recorded scale again.
  const bool scale_changed =
      !std::isnan(remembered) && std::abs(remembered - scale) >= std::abs(remembered * epsilon);
  if (display->animating() > 0 || display->interacting() || scale_changed) {
    request_pending_ = true;
    return;
  }
  request_pending_ = false;
  state.requested_envelope = scaled(x, state.envelope_factor);
  state.requested_scale = scale;
  auto self = self_();
  const Geometry::Envelope_2D envelope = state.requested_envelope;
  // The query needs its own task: request_rows_ locks request_mutex_ again through
  // request_data_callback(), and that mutex is held here and not recursive. The captured self
  // keeps the layer alive until the task ends.
  pplx::create_task([self, envelope, scale] { self->request_rows_(envelope, scale); });
}

void Feature_source_layer::request_rows_(const Geometry::Envelope_2D& envelope, double scale)
{
  // Fetched afresh, because the callback may have been replaced or removed since the task was
  // created; the current one gets the rows.
  const auto callback = request_data_callback();
  if (!callback || !feature_source_)
    return;
  // The application asks its source for the rows of the area in the
  // source's own coordinates.
  const auto projection = projection_();
  const Geometry::Envelope_2D area = source_area_(projection, envelope);
  // A view off the earth has nothing to ask for.
  if (projection && area.is_empty())
    return;
  Geodatabase::Query_filter filter;
  filter.set_subfields(Feature_cache::quote_identifier(feature_source_->get_oid_field_name()));
  filter.set_search_envelope(std::make_shared<Geometry::Envelope>(area));
  std::deque<std::int64_t> ids;
  {
    // The lock spans the cursor's whole life and ends with the block, so the application's
    // callback runs without the connection held.
    auto connection = feature_source_->lock_connection();
    Geodatabase::Cursor cursor = feature_source_->query(filter);
    while (cursor.next())
      ids.push_back(cursor.get_id());
  }
  callback->on_request_data(ids, area, scale);
}

Geometry::Envelope_2D Feature_source_layer::get_fringe() const
{
  // A selection widens the fringe by twice its size on each side, so a size of 3 adds 6. Without a
  // renderer this margin is the whole fringe.
  const double m = has_selection() ? 2.0 * selection_size() : 0.0;
  const auto renderer = this->renderer();
  if (!renderer)
    return Geometry::Envelope_2D(-m, -m, m, m);
  Geometry::Envelope_2D e = renderer->get_symbol_envelope();
  e.inflate(m, m);
  return e;
}

void Feature_source_layer::on_rows_changed_(const Changes& changes,
                                            const Geometry::Envelope& envelope)
{
  {
    std::lock_guard<std::mutex> lock(selection_mutex_);
    // An empty change list names no rows, so nothing tells which ids are still valid and both sets
    // are dropped.
    if (changes.empty()) {
      selection_.clear();
      hidden_rows_.clear();
    } else {
      // Remembers what this batch itself removed, so that a row deleted and inserted again under
      // the same id keeps its state. If 7 is selected, a delete and then an insert of 7 leave it
      // selected, while an insert alone selects nothing. The changes must be walked in their order
      // for this.
      std::unordered_set<std::int64_t> unselected, unhidden;
      for (const auto& change : changes) {
        const std::int64_t id = change.first;
        switch (change.second) {
        case Change_type::deleted:
          if (selection_.erase(id))
            unselected.insert(id);
          if (hidden_rows_.erase(id))
            unhidden.insert(id);
          break;
        case Change_type::inserted:
          if (unselected.erase(id))
            selection_.insert(id);
          if (unhidden.erase(id))
            hidden_rows_.insert(id);
          break;
        case Change_type::updated:
          break;
        }
      }
    }
    set_selection_count_();
  }
  // From here on only the redraw is at stake; the sets are corrected above even for a layer with
  // no renderer or display.
  const auto renderer = this->renderer();
  if (!renderer)
    return;
  const auto display = get_display_properties_();
  if (!display)
    return;
  const Geometry::Envelope_2D v = visible_bounds(*display);
  Geometry::Envelope_2D changed;
  envelope.query_envelope(changed);
  if (const auto projection = projection_(); projection && !changed.is_empty())
    changed = projection->to_map(changed);
  if (changed.is_empty())
    return;
  Geometry::Envelope_2D s = renderer->get_symbol_envelope();
  if (!s.is_empty()) {
    s = scaled(s, get_fringe_scale_());
    // The sides are added here, not swapped as in reach_into, because the question is what the
    // rows paint: rows at 100..110 with a symbol from -3 to 5 cover 97..115.
    changed = Geometry::Envelope_2D(changed.xmin + s.xmin, changed.ymin + s.ymin,
                                    changed.xmax + s.xmax, changed.ymax + s.ymax);
  }
  // For a view of 100 by 100, a change of 90 by 90 (8100) exceeds 7500 and redraws everything,
  // while 80 by 80 (6400) is updated alone. The changed area is not clipped to the view first.
  if (area(changed) > 0.75 * area(v))
    set_needs_redraw_();
  else
    update(changed);
}

void Feature_source_layer::load_items_for_display_(
    Item::Queue& queue, const std::shared_ptr<Render_properties>& request,
    const std::vector<Geometry::Envelope_2D>& envelopes)
{
  const auto renderer = this->renderer();
  if (!renderer || !feature_source_)
    return;
  const auto projection = projection_();
  auto connection = feature_source_->lock_connection();
  Geometry::Envelope_2D table_extent;
  table_extent.set_empty();
  // With no extent the envelope stays empty, each part below is skipped and the method ends
  // without a query.
  if (const auto extent = feature_source_->get_table()->get_extent())
    extent->query_envelope(table_extent);
  std::vector<Geometry::Envelope> areas;
  double sum = 0;
  for (const auto& e : envelopes) {
    Geometry::Envelope_2D part = source_area_(projection, e);
    if (table_extent.is_empty() || part.is_empty() || !part.intersect(table_extent))
      continue;
    sum += area(part);
    areas.emplace_back(part);
  }
  if (areas.empty())
    return;

  Geodatabase::Query_filter filter;
  filter.set_subfields(get_subfields_(renderer));
  Time_extent time;
  if (request) {
    time.start = request->time_extent_start;
    time.end = request->time_extent_end;
  }
  filter.set_where_clause(get_display_where_(time));
  // A tracked table is drawn by the absolute value of the id, so -7 comes between 5 and 9. The hit
  // test sorts by the same key descending and must stay in step.
  if (change_tracked(*feature_source_))
    filter.set_order_by("abs(" + feature_source_->get_oid_field_name() + ")");
  // Once the parts add up to more than half the table, the spatial filter is left out and rows
  // outside the view are queued too. For a table of 10000, parts of 6000 scan it whole and parts
  // of 4000 are searched. A table of zero area keeps the filter, as 0 is not more than 0.
  if (!(sum > area(table_extent) / 2))
    filter.set_search_envelopes(std::move(areas));
  Geodatabase::Cursor cursor = feature_source_->query(filter);
  Row_symbology symbology(renderer, field_names_);
  const std::string& geometry_field = feature_source_->get_geometry_field_name();

  // Taken after the connection lock, the order the selection methods use, and held for the whole
  // loop so that one pass sees a single state of both sets.
  std::lock_guard<std::mutex> lock(selection_mutex_);
  // Cancellation is checked between rows; items already posted stay in the queue.
  while (!(request && request->canceled()) && cursor.next()) {
    const std::int64_t id = cursor.get_id();
    if (hidden_rows_.count(id))
      continue;
    auto geometry = geometry_of(cursor, geometry_field);
    if (!geometry || geometry->is_empty())
      continue;
    if (projection) {
      geometry = projection->to_map(geometry);
      if (!geometry || geometry->is_empty())
        continue;
    }
    const bool selected = selection_.count(id) > 0;
    // symbol() and rotation() answer for the row last read, so this comes before both.
    symbology.read_row(cursor);
    auto symbol = symbology.symbol();
    if (!symbol)
      continue;
    auto item = queue.get_next_available_item();
    item->geometry = std::move(geometry);
    item->symbol = std::move(symbol);
    item->rotation = symbology.rotation();
    item->selected = selected;
    queue.post_item(item);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
