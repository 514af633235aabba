// Hit tests of the feature source layer: each candidate row's symbol is
// drawn into a small image around the test shape, topmost row first (the
// reverse of the drawing order), in every world copy the shape meets.
#include "map_renderer/feature_source_layer.h"

#include "row_symbology.h"
#include "source_projection.h"

#include "map_renderer/canvas_renderer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/pick_helper.h"
#include "map_renderer/renderer.h"
#include "map_renderer/renderer_settings.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/query_filter.h"

#include "geometry/envelope.h"
#include "geometry/multi_path.h"

#include "common/exception.h"

#include "platform/sk_path.h"

#include <pplx/pplxtasks.h>

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Finds the rows whose drawn symbols meet a test shape, topmost first within each world copy. A
// request with a callback is queued, picked up by prepare_hit_tests with the view of that moment
// and run in a task; the other overload copies the map's view and tests at once on the calling
// thread. Both end in hit_test_, which queries the candidates near the shape and leaves the
// decision to the pick helper. Both overloads need a layer bound to a map and otherwise fail with
// the exception raised here.
void require_bound(const Layer_2D::Map_binding_locker& binding)
{
  // The message is the one every canvas layer has always given.
  if (!binding.map())
    throw Common::Internal_error_exception("Graphics layer is not bound to a map",
                                           Common::component_map_renderer);
}

} // namespace

std::shared_ptr<Hit_testable::Hit_test_request>
Feature_source_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                               Callback callback, unsigned max_results)
{
  Map_binding_locker binding(self_());
  require_bound(binding);
  auto request =
      std::make_shared<Hit_test_request_details>(shape, std::move(callback), max_results);
  // No row is looked at until prepare_hit_tests next runs. The caller gets the same object the
  // queue holds.
  hit_test_requests_().push(request);
  return request;
}

std::vector<std::int64_t>
Feature_source_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                               unsigned max_results)
{
  std::shared_ptr<Display_properties> display;
  {
    // The binding is released before the test, which needs only the copied view and lasts as long
    // as its query.
    Map_binding_locker binding(self_());
    require_bound(binding);
    display = binding.map()->copy_display_properties();
  }
  auto request = std::make_shared<Hit_test_request_details>(shape, Callback(), max_results);
  return hit_test_(request, display);
}

void Feature_source_layer::prepare_hit_tests(
    const std::shared_ptr<Display_properties>& display_properties)
{
  Hit_test_requests& queue = hit_test_requests_();
  if (queue.pending() == 0)
    return;
  // With no view, or outside the scale range, nothing is drawn that could be hit, so the queue is
  // finished without a task.
  if (!display_properties || !in_scale_range_(display_properties->scale())) {
    queue.execute_all(true);
    return;
  }
  // A weak pointer lets the layer go away while the task waits. The task owns the batch and
  // executes it even then, so its requests are not left behind.
  const std::weak_ptr<Feature_source_layer> weak = self_();
  const std::shared_ptr<Display_properties> display = display_properties->copy();
  // The requests queued by now are tested against this view, however late
  // the task runs; later ones wait for the next pulse's view.
  auto batch = std::make_shared<Hit_test_requests>();
  queue.move_all_to(*batch);
  pplx::create_task([weak, display, batch] {
    const auto layer = weak.lock();
    if (!layer) {
      batch->execute_all(false);
      return;
    }
    // Asked again, since the layer's scale range may have changed after the batch was taken.
    const bool in_range = layer->in_scale_range_(display->scale());
    batch->execute_all(
        [&](std::shared_ptr<Hit_test_request_details>& request) {
          if (!in_range)
            return;
          std::vector<std::int64_t> ids = layer->hit_test_(request, display);
          // Without hits the request's results stay as they were.
          if (!ids.empty())
            request->results = std::move(ids);
        },
        false);
  });
}

// Takes the connection lock and then, briefly, selection_mutex_, so a caller must hold neither the
// mutex nor locks that come after it.
std::vector<std::int64_t>
Feature_source_layer::hit_test_(const std::shared_ptr<Hit_test_request_details>& request,
                                const std::shared_ptr<Display_properties>& display) const
{
  const auto renderer = this->renderer();
  if (!renderer || !feature_source_ || !display || !request)
    return {};
  const SkPath path = ht_geometry_to_sk_path_(request->geometry());
  const Geometry::Envelope_2D symbols = renderer->get_symbol_envelope();
  const double ratio = Canvas_renderer::reference_scale_ratio(reference_scale(), display->scale());
  const Pick_helper pick(path, symbols, display, ratio, antialias(),
                         Pick_helper::Dynamic_graphics_mode::none);

  const Geometry::Envelope_2D p = pick.pick_envelope();
  if (p.is_empty())
    return {};
  // The symbols' reach in map units, as the pick helper measures it.
  const double units_per_point = double(pixels_per_inch()) / double(points_conversion_factor()) *
                                 display->units_per_pixel() * ratio;
  const Geometry::Envelope_2D s = symbols.is_empty() ? Geometry::Envelope_2D(0, 0, 0, 0) : symbols;
  const Geometry::Envelope_2D m(s.xmin * units_per_point, s.ymin * units_per_point,
                                s.xmax * units_per_point, s.ymax * units_per_point);
  // Zero stands for a map that does not wrap; the loop below then makes one pass, for copy 0.
  const double w = display->is_wrap_around() && display->wrap_around_boundary() > 0
                       ? display->wrap_around_boundary()
                       : 0.0;

  const std::string& oid_field = feature_source_->get_oid_field_name();
  Geodatabase::Query_filter filter;
  filter.set_subfields(get_subfields_(renderer));
  filter.set_where_clause(get_display_where_(display->time_extent()));
  // The envelope is bound later, once for each world copy, so a single query serves them all.
  filter.set_will_bind_spatial(true);
  // Drawing puts tracked ids 5, -7 and 9 in that order, so they are tested as 9, -7, 5.
  filter.set_order_by(feature_source_->get_table()->describe().get_change_tracked()
                          ? "abs(" + oid_field + ") DESC"
                          : oid_field + " DESC");

  const auto projection = projection_();
  auto connection = feature_source_->lock_connection();
  std::unordered_set<std::int64_t> hidden;
  {
    std::lock_guard<std::mutex> lock(selection_mutex_);
    // A copy, so that the mutex is free while symbols are tested; a row hidden after this point
    // can still be hit.
    hidden = hidden_rows_;
  }
  Geodatabase::Cursor cursor = feature_source_->query(filter);
  Row_symbology symbology(renderer, field_names_);
  const std::string& geometry_field = feature_source_->get_geometry_field_name();

  int first = 0, last = 0;
  if (w > 0) {
    // Copy k spans the width w centred on k * w. With w = 360 and a pick envelope of 170..190,
    // first is floor(350 / 360) = 0 and last is floor(370 / 360) = 1.
    first = int(std::floor((p.xmin + w / 2) / w));
    last = int(std::floor((p.xmax + w / 2) / w));
  }
  std::vector<std::int64_t> hits;
  bool enough = false;
  for (int k = first; k <= last && !enough; ++k) {
    // Moves the pick envelope back to copy 0 and widens it by the symbols' reach, sides swapped.
    // In the example above, copy 1 searches -190..-170 before widening.
    Geometry::Envelope_2D search(p.xmin - k * w - m.xmax, p.ymin - m.ymax, p.xmax - k * w - m.xmin,
                                 p.ymax - m.ymin);
    search.normalize();
    search = source_area_(projection, search);
    if (search.is_empty())
      continue;
    // The cursor is reused, so the previous copy's envelope has to go before the next is bound.
    cursor.clear_bindings();
    cursor.bind_search_envelope(std::make_shared<Geometry::Envelope>(search));
    while (!enough && !request->canceled && cursor.next()) {
      const std::int64_t id = cursor.get_id();
      if (hidden.count(id))
        continue;
      const Geodatabase::Bound_row_value& column = cursor[geometry_field];
      if (column.is_null())
        continue;
      auto geometry = static_cast<std::shared_ptr<Geometry::Geometry>>(column);
      if (geometry && projection)
        geometry = projection->to_map(geometry);
      // A row the projection cannot place is not drawn and so cannot be hit; the same holds below
      // for one without a symbol.
      if (!geometry)
        continue;
      symbology.read_row(cursor);
      const auto symbol = symbology.symbol();
      if (!symbol)
        continue;
      if (pick.test_frame(geometry, symbol, symbology.rotation(), k)) {
        hits.push_back(id);
        // The maximum counts the hits of every world copy together.
        enough = hits.size() >= request->max_results();
      }
    }
  }
  // A canceled request drops the hits gathered so far rather than return part of the list.
  if (request->canceled)
    return {};
  return hits;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
