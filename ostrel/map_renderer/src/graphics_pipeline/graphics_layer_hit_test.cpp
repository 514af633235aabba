// Hit tests of the GPU graphics layer. A request for one result is answered
// by GPU picking at the end of the next draw: the buffer is drawn again in
// colours made from the graphics' ids into a frame buffer the size of the
// test shape. Every other request is answered on a task the pulse starts,
// by drawing each graphic with its symbol on the CPU (the pick helper).
// Both give the topmost graphic first: higher draw index, then higher id.
//
// A pick colour holds only the lowest 24 bits of an id. Once ids have gone
// past that range two graphics may share a colour; a colour is taken only
// when exactly one graphic of the layer has it, and a request that met any
// other colour is answered by the geometric test instead.
#include "map_renderer/graphics_layer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <unordered_map>

#include <pplx/pplxtasks.h>

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "geometry/multi_path.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_pick_visitor.h"
#include "hal/device.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/hit_test_area.h"
#include "map_renderer/map.h"
#include "map_renderer/pick_helper.h"
#include "map_renderer/renderer.h"
#include "map_renderer/renderer_settings.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_canvas.h"
#include "platform/sk_paint.h"
#include "platform/sk_path.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// The largest id a pick colour can name; 0xFFFFFF is never reported.
constexpr std::uint32_t last_pick_id = 0xFFFFFE;

void require_bound(const Layer_2D::Map_binding_locker& binding)
{
  if (!binding.map())
    throw Common::Internal_error_exception("Graphics layer is not bound to a map",
                                           Common::component_map_renderer);
}

void log_failure(const char* what)
{
  Platform::log_print(Platform::log_error, "Ostrel", "Graphics layer hit test failed: %s", what);
}

// Within 2^-52 of the larger of the two.
bool same_length(double a, double b)
{
  return std::fabs(a - b) <= std::ldexp(std::max(a, b), -52);
}

// One path of four points whose diagonal spans the whole envelope.
bool is_axis_aligned_rectangle(const Geometry::Multi_path& shape, double width, double height)
{
  if (shape.get_path_count() != 1 || shape.get_point_count() != 4)
    return false;
  const Geometry::Point_2D p0 = shape.get_xy(0);
  const Geometry::Point_2D p2 = shape.get_xy(2);
  return same_length(width, std::fabs(p2.x - p0.x)) && same_length(height, std::fabs(p2.y - p0.y));
}

} // namespace

std::shared_ptr<Hit_testable::Hit_test_request>
Graphics_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>& shape, Callback callback,
                         unsigned max_results)
{
  Map_binding_locker binding(self_());
  require_bound(binding);
  auto request =
      std::make_shared<Hit_test_request_details>(shape, std::move(callback), max_results);
  if (max_results == 1)
    m_gpu_hit_test_requests.push(request);
  else
    hit_test_requests_().push(request);
  return request;
}

std::vector<std::int64_t>
Graphics_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>& shape, unsigned max_results)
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
  Hit_test_request_details request(shape, Callback(), max_results);
  if (max_results == 1 && m_hardware_resources_initialized &&
      std::this_thread::get_id() == m_render_thread) {
    if (const std::shared_ptr<HAL::Device> device = m_device.lock()) {
      std::lock_guard<std::mutex> lock(m_mutex);
      gpu_hit_test_(device, *display, request);
      return request.results;
    }
  }
  return hit_test_(request, display);
}

void Graphics_layer::prepare_hit_tests(
    const std::shared_ptr<Display_properties>& display_properties)
{
  if (!display_properties || is_out_of_scale_range(display_properties->scale())) {
    m_gpu_hit_test_requests.execute_all(true);
    hit_test_requests_().execute_all(true);
    return;
  }
  if (hit_test_requests_().pending() == 0)
    return;
  const std::weak_ptr<Graphics_layer> weak = self_();
  const std::shared_ptr<Display_properties> display = display_properties->copy();
  // The requests queued by now are tested against this view, however late
  // the task runs; later ones wait for the next pulse's view.
  auto batch = std::make_shared<Hit_test_requests>();
  hit_test_requests_().move_all_to(*batch);
  auto run = [weak, display, batch] {
    const auto layer = weak.lock();
    if (!layer) {
      batch->execute_all(false);
      return;
    }
    const bool in_range = !layer->is_out_of_scale_range(display->scale());
    // One failing test leaves the others of the batch to run; every taken
    // request is completed, the failed one with no results.
    try {
      batch->execute_all(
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

void Graphics_layer::complete_gpu_hit_tests_()
{
  m_gpu_hit_test_requests.execute_all(true);
}

double Graphics_layer::symbol_reach_pixels_() const
{
  const Geometry::Envelope_2D& e = m_symbol_extent;
  if (e.is_empty())
    return 0;
  return std::max({-e.xmin, -e.ymin, e.xmax, e.ymax, 0.0}) * double(pixels_per_inch()) /
         double(points_conversion_factor());
}

void Graphics_layer::gpu_hit_tests_(const std::shared_ptr<HAL::Device>& device,
                                    const Display_properties& display)
{
  if (m_gpu_hit_test_requests.pending() == 0)
    return;
  // A failure is logged and the frame goes on: the requests of the batch
  // are all completed, the failed one and those after it with nothing.
  try {
    m_gpu_hit_test_requests.execute_all(
        [&](std::shared_ptr<Hit_test_request_details>& request) {
          gpu_hit_test_(device, display, *request);
        },
        true);
  } catch (const std::exception& e) {
    log_failure(e.what());
  } catch (...) {
    log_failure("unknown exception");
  }
}

void Graphics_layer::gpu_hit_test_(const std::shared_ptr<HAL::Device>& device,
                                   const Display_properties& display,
                                   Hit_test_request_details& request)
{
  if (!m_buffer)
    return;
  // The caller's shape sizes the mask and the pick frame buffer: cut it to
  // the window and the symbols' reach first.
  const auto shape = clip_hit_test_shape(request.geometry(), display.width(), display.height(),
                                         symbol_reach_pixels_() + 1);
  if (!shape)
    return;
  Geometry::Envelope_2D bounds;
  shape->query_envelope(bounds);
  const double width = bounds.xmax - bounds.xmin;
  const double height = bounds.ymax - bounds.ymin;
  const int pick_width = std::max(1, int(width));
  const int pick_height = std::max(1, int(height));
  const Geometry::Point_2D centre((bounds.xmin + bounds.xmax) / 2, (bounds.ymin + bounds.ymax) / 2);

  std::shared_ptr<SkBitmap> mask;
  if ((width > 2 || height > 2) && !is_axis_aligned_rectangle(*shape, width, height)) {
    mask = std::make_shared<SkBitmap>();
    mask->setConfig(SkBitmap::kA8_Config, pick_width, pick_height);
    if (!mask->allocPixels())
      throw Common::Internal_error_exception("Unable to allocate mask pixels.",
                                             Common::component_map_renderer);
    mask->eraseColor(SK_ColorTRANSPARENT);
    // Mask pixel (0, 0) is the pick window's top left pixel.
    SkCanvas canvas(*mask);
    canvas.translate(float(-(centre.x - pick_width / 2.0)), float(-(centre.y - pick_height / 2.0)));
    SkPaint paint;
    paint.setAntiAlias(false);
    paint.setColor(0xFFFFFFFF);
    canvas.drawPath(ht_geometry_to_sk_path_(shape), paint);
  }

  auto visitor = Sequence_pick_visitor::create(device, display);
  visitor->set_pick_parameters(centre, pick_width, pick_height, std::move(mask));
  m_buffer->visit_sequences(device, *visitor, Graphic_buffer::throttling_off);
  const auto found = visitor->take_results();
  if (found.empty())
    return;

  // Colours to graphics. While no id beyond the colours' range has been
  // given out, a colour is the graphic's id itself.
  std::vector<std::shared_ptr<Graphic_2D>> graphics;
  graphics.reserve(found.size());
  if (std::uint32_t(Graphics_container::ms_graphic_id.load()) <= last_pick_id + 1) {
    for (const auto& colour : found) {
      const auto it = m_graphics.find(int(colour.first));
      if (it == m_graphics.end())
        return answer_geometrically_(request, display);
      graphics.push_back(it->second);
    }
  } else {
    struct Match {
      std::shared_ptr<Graphic_2D> graphic;
      int count = 0;
    };
    std::unordered_map<std::uint32_t, Match> matches;
    for (const auto& colour : found)
      matches.emplace(colour.first, Match{});
    for (const auto& entry : m_graphics) {
      const auto it = matches.find(std::uint32_t(entry.first) & 0xFFFFFFu);
      if (it != matches.end() && ++it->second.count == 1)
        it->second.graphic = entry.second;
    }
    for (const auto& colour : found) {
      const Match& match = matches[colour.first];
      if (match.count != 1)
        return answer_geometrically_(request, display);
      graphics.push_back(match.graphic);
    }
  }
  std::vector<std::int64_t> ids = topmost_first_(graphics, request.max_results());
  if (!ids.empty())
    request.results = std::move(ids);
}

void Graphics_layer::answer_geometrically_(Hit_test_request_details& request,
                                           const Display_properties& display)
{
  std::vector<std::int64_t> ids = geometric_hit_test_(request, display.copy());
  if (!ids.empty())
    request.results = std::move(ids);
}

std::vector<std::int64_t>
Graphics_layer::topmost_first_(std::vector<std::shared_ptr<Graphic_2D>>& graphics,
                               std::uint32_t max_results)
{
  std::sort(graphics.begin(), graphics.end(), [](const auto& a, const auto& b) {
    return a->draw_index() != b->draw_index() ? a->draw_index() > b->draw_index()
                                              : a->id() > b->id();
  });
  std::vector<std::int64_t> ids;
  const std::size_t n = std::min<std::size_t>(graphics.size(), max_results);
  ids.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    ids.push_back(std::int64_t(graphics[i]->id()));
  return ids;
}

std::vector<std::int64_t>
Graphics_layer::hit_test_(Hit_test_request_details& request,
                          const std::shared_ptr<Display_properties>& display)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return geometric_hit_test_(request, display);
}

std::vector<std::int64_t>
Graphics_layer::geometric_hit_test_(Hit_test_request_details& request,
                                    const std::shared_ptr<Display_properties>& display)
{
  const auto shape = clip_hit_test_shape(request.geometry(), display->width(), display->height(),
                                         symbol_reach_pixels_() + 1);
  if (!shape)
    return {};
  Pick_helper pick(ht_geometry_to_sk_path_(shape), m_symbol_extent, display, 1.0, true,
                   m_marker_anchor_mode == graphic_location
                       ? Pick_helper::Dynamic_graphics_mode::offset_then_rotate
                       : Pick_helper::Dynamic_graphics_mode::rotate_then_offset);
  const bool time_filtering = is_time_aware();
  const Time_extent extent = display->time_extent();
  std::vector<std::shared_ptr<Graphic_2D>> kept;
  for (const auto& entry : m_graphics) {
    if (request.canceled)
      return {};
    const std::shared_ptr<Graphic_2D>& graphic = entry.second;
    if (!graphic->visible())
      continue;
    if (time_filtering && !graphic->intersects_time_extent(extent, m_start_time_field,
                                                           m_end_time_field, m_time_offset))
      continue;
    const auto& geometry = graphic->geometry();
    if (!geometry)
      continue;
    std::shared_ptr<Symbol> symbol = graphic->symbol();
    if (!symbol && m_renderer)
      symbol = m_renderer->query_symbol(graphic);
    if (!symbol)
      continue;
    const float rotation = m_renderer ? m_renderer->evaluate_rotation_expression(graphic) : 0.0f;
    if (pick.test(geometry, symbol, rotation))
      kept.push_back(graphic);
  }
  if (request.canceled)
    return {};
  return topmost_first_(kept, request.max_results());
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
