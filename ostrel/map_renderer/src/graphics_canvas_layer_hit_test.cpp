// Hit tests of the canvas graphics layer. There is no GPU picking on the
// CPU layer: requests are answered by drawing candidates with their
// symbols into a small bitmap (the pick helper), but for thin lines and
// round markers that plainly reach inside the pick region, walking the
// graphics from the top down so that a request for few results stops
// early. Requests are queued from any thread and run on a task the pulse
// starts; every taken request is completed, whatever fails while the batch
// runs.
#include "map_renderer/graphics_canvas_layer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <pplx/pplxtasks.h>

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "graphics_canvas_index.h"
#include "graphics_canvas_pick_region.h"
#include "graphics_canvas_layer_locks.h"
#include "map_renderer/canvas_renderer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/hit_test_area.h"
#include "map_renderer/map.h"
#include "map_renderer/pick_helper.h"
#include "map_renderer/renderer.h"
#include "map_renderer/renderer_settings.h"
#include "platform/sk_path.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

void require_bound(const Layer_2D::Map_binding_locker& binding)
{
  if (!binding.map())
    throw Common::Internal_error_exception("Graphics layer is not bound to a map",
                                           Common::component_map_renderer);
}

bool in_scale_range(const Layer& layer, const Display_properties& display)
{
  return !layer.is_out_of_scale_range(display.scale());
}

void log_failure(const char* what)
{
  Platform::log_print(Platform::log_error, "Ostrel", "Graphics canvas layer hit test failed: %s",
                      what);
}

} // namespace

std::shared_ptr<Hit_testable::Hit_test_request>
Graphics_canvas_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                Callback callback, unsigned max_results)
{
  Map_binding_locker binding(self_());
  require_bound(binding);
  auto request =
      std::make_shared<Hit_test_request_details>(shape, std::move(callback), max_results);
  hit_test_requests_().push(request);
  return request;
}

std::vector<std::int64_t>
Graphics_canvas_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                unsigned max_results)
{
  std::shared_ptr<Display_properties> display;
  {
    Map_binding_locker binding(self_());
    require_bound(binding);
    // Copied under the map's own lock: the pulse thread writes the live view.
    display = binding.map()->copy_display_properties();
  }
  if (!display)
    return {};
  auto request = std::make_shared<Hit_test_request_details>(shape, Callback(), max_results);
  return hit_test_(*request, display);
}

void Graphics_canvas_layer::prepare_hit_tests(
    const std::shared_ptr<Display_properties>& display_properties)
{
  Hit_test_requests& queue = hit_test_requests_();
  if (queue.pending() == 0)
    return;
  if (!display_properties || !in_scale_range(*this, *display_properties)) {
    queue.execute_all(true);
    return;
  }
  const std::weak_ptr<Graphics_canvas_layer> weak = self_();
  const std::shared_ptr<Display_properties> display = display_properties->copy();
  auto run = [weak, display] {
    const auto layer = weak.lock();
    if (!layer)
      return;
    const bool in_range = in_scale_range(*layer, *display);
    // One failing test leaves the others of the batch to run; every taken
    // request is completed, the failed one with no results.
    try {
      layer->hit_test_requests_().execute_all(
          [&](std::shared_ptr<Hit_test_request_details>& request) {
            if (!in_range)
              return;
            std::vector<std::int64_t> ids = layer->hit_test_(*request, display);
            if (!ids.empty())
              request->results = std::move(ids);
          },
          false);
    } catch (const std::exception& e) {
      log_failure(e.what());
    } catch (...) {
      log_failure("unknown exception");
    }
  };
  const std::shared_ptr<pplx::scheduler_interface> scheduler =
      Common::pplx_extensions::normal_scheduler_if_set_up();
  if (scheduler)
    pplx::create_task(run, pplx::task_options(scheduler));
  else
    run();
}

std::vector<std::int64_t>
Graphics_canvas_layer::hit_test_(Hit_test_request_details& request,
                                 const std::shared_ptr<Display_properties>& display)
{
  if (!is_initialized())
    throw Common::Internal_error_exception("Layer has not been initialized!",
                                           Common::component_map_renderer);
  Map_binding_locker binding(self_());
  if (!binding.map())
    throw Common::Internal_error_exception("Layer is not bound to a map!",
                                           Common::component_map_renderer);
  if (!is_visible() || !display || !in_scale_range(*this, *display))
    return {};

  Read_hold hold(lock_);
  const double ratio = Canvas_renderer::reference_scale_ratio(reference_scale(), display->scale());
  const Geometry::Envelope_2D fringe = get_fringe();
  // The caller's shape sizes the pick bitmaps: cut it to the window and
  // the reach of the symbols first.
  const double pixels_per_point = double(pixels_per_inch()) / double(points_conversion_factor());
  double reach = 0;
  if (!fringe.is_empty())
    reach = std::max({-fringe.xmin, -fringe.ymin, fringe.xmax, fringe.ymax, 0.0}) *
            pixels_per_point * ratio;
  const auto shape =
      clip_hit_test_shape(request.geometry(), display->width(), display->height(), reach + 1);
  if (!shape)
    return {};
  Pick_helper pick(ht_geometry_to_sk_path_(shape), fringe, display, ratio, antialias(),
                   Pick_helper::Dynamic_graphics_mode::none);

  // Graphics whose geometry is beyond the symbols' reach of the pick are
  // left out before any symbol is drawn. The reach is the fringe's farthest
  // corner, whichever way a symbol is turned.
  Geometry::Envelope_2D search = pick.pick_envelope();
  if (search.is_empty())
    return {};
  const double map_reach =
      reach * std::sqrt(2.0) * display->units_per_pixel() + 2 * display->units_per_pixel();
  search.inflate(map_reach, map_reach);
  const double world =
      display->is_wrap_around() && display->wrap_around_boundary() > 0 && supports_wrap_around()
          ? display->wrap_around_boundary()
          : 0.0;

  // A thin solid line that runs well inside the pick region is found by
  // the drawing whatever its rounding: the vertices dropped within one
  // pixel (up to a pixel's diagonal), the nearest pixel centre (half a
  // diagonal) and the pick mask's offset from the drawing (up to half a
  // diagonal) take it at most 2.83 pixels from where it runs, and a stroke
  // two or more pixels wide covers every pixel centre within a pixel of its
  // path. Such lines are taken without drawing them.
  //
  // Likewise an opaque round marker centred on its point: its picture
  // shows wherever the nearest of its pixels lies within the drawn circle
  // (half a diagonal), so a pixel of the pick mask at most 1.42 pixels from
  // a place inside the circle by 0.71 and inside the pick by 0.71 shows it.
  // The margins below round those figures up.
  const Graphics_canvas_pick_region region(*shape, *display);
  const double line_depth = 3.0 * display->units_per_pixel();
  const double marker_depth = 1.0 * display->units_per_pixel();
  const bool by_geometry = !region.empty() && antialias() && ratio == 1 && display->rotation() == 0;
  auto surely_shows = [&](const Graphic& graphic, const Symbol& symbol, float rotation,
                          const Geometry::Envelope_2D& extent) {
    if (!by_geometry || rotation != 0)
      return false;
    // Only where the drawing tries the graphic where it lies: within the
    // central world.
    if (world > 0 &&
        !(extent.xmin > -world / 2 && extent.xmax < world / 2 &&
          pick.pick_envelope().xmin > -world / 2 && pick.pick_envelope().xmax < world / 2))
      return false;
    const Geometry::Geometry& geometry = *graphic.geometry();
    if (geometry.get_geometry_type() == Geometry::Geometry::enum_polyline) {
      const auto* line = dynamic_cast<const Simple_line_symbol*>(&symbol);
      if (!line || line->color().a == 0)
        return false;
      const double width = double(line->width_points()) * pixels_per_point;
      return width >= 2.0 && width <= 4.0 &&
             region.reaches_inside(static_cast<const Geometry::Multi_path&>(geometry), line_depth);
    }
    if (geometry.get_geometry_type() == Geometry::Geometry::enum_point) {
      const auto* marker = dynamic_cast<const Simple_marker_symbol*>(&symbol);
      if (!marker || marker->style() != Simple_marker_symbol::Style::circle ||
          marker->color().a != 255 || marker->offset_x() != 0 || marker->offset_y() != 0 ||
          marker->angle() != 0)
        return false;
      // The drawn circle's chords stay within a quarter point of it.
      const double inscribed = (double(marker->width()) / 2 - 0.25) * pixels_per_point;
      const double reach = inscribed - 2.4;
      return reach > 0 &&
             region.reaches_inside(static_cast<const Geometry::Point&>(geometry).get_xy(),
                                   reach * display->units_per_pixel(), marker_depth);
    }
    return false;
  };

  std::vector<std::int64_t> ids;
  const Time_extent extent = display->time_extent();
  const double map_units_per_point = display->units_per_pixel() * pixels_per_point * ratio;
  Geometry::Envelope_2D bounds;
  // True once the request has its results.
  auto consider = [&](int id, const std::shared_ptr<Graphic>& graphic) {
    if (!graphic->visible())
      return false;
    const auto& geometry = graphic->geometry();
    if (!geometry || geometry->is_empty())
      return false;
    geometry->query_envelope(bounds);
    if (!envelope_intersects_(bounds, search, world))
      return false;
    if (!test_time_extent_(*graphic, extent))
      return false;
    std::shared_ptr<Symbol> symbol = graphic->symbol();
    if (!symbol && renderer_)
      symbol = renderer_->query_symbol(graphic);
    if (!symbol)
      return false;
    const float rotation = renderer_ ? renderer_->evaluate_rotation_expression(graphic) : 0.0f;
    // The graphic's own symbol may reach less far than the layer's fringe:
    // drawing is only tried when it can reach the pick.
    const Geometry::Envelope_2D inflate = symbol->get_inflate_envelope();
    if (!inflate.is_empty()) {
      const double r = std::max({-inflate.xmin, -inflate.ymin, inflate.xmax, inflate.ymax, 0.0}) *
                           map_units_per_point * (rotation != 0 ? std::sqrt(2.0) : 1.0) +
                       display->units_per_pixel();
      Geometry::Envelope_2D reached = bounds;
      reached.inflate(r, r);
      if (!envelope_intersects_(reached, pick.pick_envelope(), world))
        return false;
    }
    if (surely_shows(*graphic, *symbol, rotation, bounds) || pick.test(geometry, symbol, rotation))
      ids.push_back(std::int64_t(id));
    return ids.size() >= request.max_results();
  };

  // Many graphics: only those the index finds near the pick, in the same
  // order from the top down.
  std::vector<int> near;
  if (index_->size() >= 64 && index_->query(search, world, 64, near)) {
    std::vector<Graphics_map::const_iterator> candidates;
    candidates.reserve(near.size());
    for (int id : near) {
      const auto known = id_map_.find(id);
      if (known != id_map_.end())
        candidates.push_back(known->second);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return b->first < a->first; });
    for (const auto& entry : candidates) {
      if (request.canceled)
        break;
      if (consider(entry->first.id, entry->second))
        break;
    }
  } else {
    for (auto entry = graphics_map_.rbegin(); entry != graphics_map_.rend(); ++entry) {
      if (request.canceled)
        break;
      if (consider(entry->first.id, entry->second))
        break;
    }
  }
  if (request.canceled)
    return {};
  return ids;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
