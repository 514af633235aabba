// One canvas layer drawn for one drawing. The drawing's wrapped regions are
// grouped by world anchor so the layer loads its items once per anchor;
// each group is clipped to the drawing's envelope moved to that world copy.
// The other way hands the items from a loader task to the drawing thread
// through the item pool; the stream always ends, whatever the loader does.
#include "map_renderer/canvas_renderer.h"

#include "common/exception.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/item_queues.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/support.h"
#include "platform/system_log.h"

#include <pplx/pplxtasks.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

double Canvas_renderer::reference_scale_ratio(double reference_scale, double scale)
{
  if (!(reference_scale > 0) || !(scale > 0))
    return 1;
  return std::clamp(reference_scale / scale, 0.01, 15.0);
}

double Canvas_renderer::pixels_per_point(const Canvas_layer& layer)
{
  double p = layer.render_pixels_per_inch();
  if (!(p > 0))
    p = pixels_per_inch();
  return p / points_conversion_factor();
}

std::shared_ptr<Canvas_draw_helper>
Canvas_renderer::make_helper(const Canvas_layer& layer,
                             const Canvas_layer::Render_properties& drawing,
                             const std::shared_ptr<SkCanvas>& canvas)
{
  const double k = pixels_per_point(layer);
  auto helper = std::make_shared<Canvas_draw_helper>(layer.antialias());
  helper->set_device_scale(k, -k);
  helper->set_geom_units_per_point(k * drawing.resolution);
  helper->set_ref_scale_ratio(reference_scale_ratio(layer.reference_scale(), drawing.scale));
  helper->set_device_anchor(drawing.half_width, drawing.half_height);
  helper->m_highlight_width = layer.selection_size();
  const std::uint32_t c = layer.selection_color();
  helper->m_highlight_color = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16),
                               std::uint8_t(c >> 24)};
  helper->set_canvas(canvas);
  return helper;
}

bool Canvas_renderer::draw_canvas_(const std::shared_ptr<SkCanvas>& canvas,
                                   const std::shared_ptr<Canvas_layer>& layer,
                                   const std::shared_ptr<Canvas_layer::Render_properties>& drawing)
{
  if (!canvas || !layer || !drawing)
    return false;
  const double k = pixels_per_point(*layer);
  const double r = reference_scale_ratio(layer->reference_scale(), drawing->scale);
  const double u = drawing->resolution * r * k;

  Envelope_2D fringe = layer->get_fringe();
  if (fringe.is_empty())
    fringe = Envelope_2D(0, 0, 0, 0);
  fringe.inflate(1 / k, 1 / k);
  fringe = Envelope_2D(fringe.xmin * u, fringe.ymin * u, fringe.xmax * u, fringe.ymax * u);

  // Anchors ordered by y, then x.
  auto by_yx = [](const Point_2D& a, const Point_2D& b) {
    return std::tie(a.y, a.x) < std::tie(b.y, b.x);
  };
  std::map<Point_2D, std::vector<Envelope_2D>, decltype(by_yx)> groups(by_yx);
  for (const auto& [envelope, anchor] : drawing->wrapped_pieces) {
    if (envelope.is_empty())
      continue;
    groups[anchor].push_back(Envelope_2D(envelope.xmin - fringe.xmax, envelope.ymin - fringe.ymax,
                                         envelope.xmax - fringe.xmin, envelope.ymax - fringe.ymin));
  }
  if (groups.empty())
    return false;

  auto helper = make_helper(*layer, *drawing, canvas);
  if (layer->use_display_list())
    helper->set_use_display_list(true);
  else if (layer->has_selection())
    helper->set_use_highlighter(true);

  bool drawn = false;
  for (const auto& [anchor, envelopes] : groups) {
    if (drawing->canceled())
      break;
    helper->set_world_anchor(anchor);
    Envelope_2D clip = drawing->extent;
    if (!clip.is_empty())
      clip.move(anchor.x - drawing->origin.x, 0);
    helper->m_drawing_level = -1;
    helper->push_clip_path(clip, drawing->wrap_around_width);
    Item_draw_queue queue(layer, drawing, helper, clip, fringe, u);
    layer->load_items_for_display_(queue, drawing, envelopes);
    helper->m_drawing_level = -1;
    helper->pop_clip_path();
    drawn = drawn || queue.drew();
  }
  helper->replay_display_list(*drawing);
  return drawn && !drawing->canceled();
}

namespace {

bool has_area(const Envelope_2D& e)
{
  return !e.is_empty() && e.get_width() > 0 && e.get_height() > 0;
}

} // namespace

void Canvas_renderer::log_current_exception_()
{
  try {
    throw;
  } catch (const Common::Exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel", "Exception thrown - %s", e.what());
  } catch (const std::exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel", "Exception thrown - \"%s\"", e.what());
  } catch (...) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Unknown exception thrown in Canvas_drawable::draw_layer_().");
  }
}

void Canvas_renderer::load_to_end_(Canvas_layer& layer, Item_queue& queue,
                                   const std::shared_ptr<Canvas_layer::Render_properties>& drawing)
{
  // A fresh item, not one of the pool: the pool may be empty with nobody
  // left to give one back.
  auto end_stream = [&queue] { queue.post_item(std::make_shared<Canvas_layer::Item>()); };
  try {
    layer.load_items_for_display_(queue, drawing);
  } catch (...) {
    // Logged and cancelled before the stream ends, so that the drawing side
    // never takes a half-loaded drawing for a finished one.
    log_current_exception_();
    drawing->set_canceled(false);
  }
  end_stream();
}

void Canvas_renderer::add_world_copies_(std::vector<std::shared_ptr<Geometry::Geometry>>& copies,
                                        const std::shared_ptr<Symbol>& symbol, double wrap,
                                        const Envelope_2D& view, double resolution)
{
  if (!symbol)
    return;
  // The symbol's reach is in points; four map pixels a point is more than
  // any display needs, and a copy drawn beyond the bitmap costs only its draw.
  constexpr double pixels_per_point_at_most = 4.0;
  Envelope_2D margin = symbol->get_inflate_envelope();
  const double u = resolution * pixels_per_point_at_most;
  margin = margin.is_empty()
               ? Envelope_2D(0, 0, 0, 0)
               : Envelope_2D(margin.xmin * u, margin.ymin * u, margin.xmax * u, margin.ymax * u);
  std::vector<std::shared_ptr<Geometry::Geometry>> found;
  const std::shared_ptr<Geometry::Geometry> original = copies.front();
  normalize_geometry(found, original, wrap, view, margin);
  // The geometry itself is drawn in any case, as before.
  for (auto& g : found)
    if (g != original)
      copies.push_back(std::move(g));
}

bool Canvas_renderer::draw_queued_items_(Item_queue& queue, Canvas_draw_helper& helper,
                                         const Canvas_layer::Render_properties& drawing,
                                         const std::function<void()>& after_item)
{
  Point_2D anchor;
  Envelope_2D clip;
  if (!drawing.wrapped_pieces.empty()) {
    clip = drawing.wrapped_pieces.front().first;
    anchor = drawing.wrapped_pieces.front().second;
  }
  const double wrap = drawing.wrap_around_width;
  const Envelope_2D view = clip;
  std::vector<std::shared_ptr<Geometry::Geometry>> copies;
  helper.set_world_anchor(anchor);
  bool clipped = has_area(clip);
  if (clipped)
    helper.push_clip_path(clip, wrap);

  bool drew = false;
  // The drawing form of the last item's symbol: consecutive items mostly
  // share symbol and rotation, and building it anew for each would also
  // miss the helper's images of repeated markers, which are keyed by it.
  std::shared_ptr<Symbol> listed_symbol;
  float listed_rotation = 0;
  Symbol_2D::Cim_list listed, given;
  // Drawn items go back to the pool a batch at a time, as they came: a
  // loader waiting for the pool is then woken once per batch, not per item.
  // Whatever is held goes back before waiting, for the loader may be
  // waiting for it.
  std::vector<std::shared_ptr<Canvas_layer::Item>> drawn;
  for (;;) {
    auto item = std::static_pointer_cast<Canvas_layer::Item>(queue.messages.get_message(false));
    if (!item) {
      queue.cache.add_items(drawn);
      item = std::static_pointer_cast<Canvas_layer::Item>(queue.messages.get_message(true));
    }
    if (!item)
      continue;
    // A fresh item's anchor is NaN: the loader left it unset.
    const Point_2D& a = item->world_anchor;
    if (!std::isnan(a.x) && !std::isnan(a.y) && (a.x != anchor.x || a.y != anchor.y)) {
      anchor = a;
      helper.set_world_anchor(anchor);
    }
    if (!(item->clip_envelope == clip)) {
      if (clipped)
        helper.pop_clip_path();
      clip = item->clip_envelope;
      clipped = has_area(clip);
      if (clipped)
        helper.push_clip_path(clip, wrap);
    }
    const std::shared_ptr<Geometry::Geometry> geometry = item->geometry;
    // Items the loader placed in a world of their own are not copied.
    const std::shared_ptr<Symbol> item_symbol = std::isnan(a.x) ? item->symbol : nullptr;
    // The item's own list is cleared when the item goes back to the pool.
    const Symbol_2D::Cim_list* cims = &given;
    given = item->cim_symbols;
    if (given.empty()) {
      if (item->symbol != listed_symbol || item->rotation != listed_rotation) {
        listed.clear();
        if (auto* symbol = dynamic_cast<const Symbol_2D*>(item->symbol.get()))
          symbol->push_symbols(listed, item->rotation, Symbol_2D::use_draw);
        listed_symbol = item->symbol;
        listed_rotation = item->rotation;
      }
      cims = &listed;
    }
    helper.m_selected = item->selected;
    helper.m_highlight_fills = item->fill_highlight;
    drawn.push_back(std::move(item));
    if (drawn.size() >= Item_queue::post_batch)
      queue.cache.add_items(drawn);

    if (!geometry)
      break;
    if (drawing.canceled() || geometry->is_empty())
      continue;
    // Every item is drawn in the first piece's frame; where the world
    // repeats, a geometry that lies a world away from it (a point on the
    // other edge of the line the view straddles) is drawn once more in the
    // copy that reaches the view.
    copies.assign(1, geometry);
    if (wrap > 0.0 && has_area(view))
      add_world_copies_(copies, item_symbol, wrap, view, drawing.resolution);
    for (const auto& copy : copies) {
      for (const auto& [cim, overrides] : *cims) {
        if (drawing.canceled())
          break;
        helper.m_null_symbol = cim && cim->m_name == Item_draw_queue::null_symbol_name;
        helper.draw(cim, copy, overrides);
      }
    }
    drew = true;
    if (after_item)
      after_item();
  }
  queue.cache.add_items(drawn);
  if (clipped)
    helper.pop_clip_path();
  return drew;
}

bool Canvas_renderer::draw_image_(const std::shared_ptr<SkBitmap>& bitmap,
                                  const std::shared_ptr<Canvas_layer>& layer,
                                  const std::shared_ptr<Canvas_layer::Render_properties>& drawing)
{
  if (!bitmap || !layer || !drawing)
    return false;
  auto queue = std::make_shared<Item_queue>();
  // Nobody waits for the loader: what it throws is logged and cancels the
  // drawing, and the stream ends all the same.
  pplx::create_task([queue, layer, drawing] { load_to_end_(*layer, *queue, drawing); });
  try {
    auto canvas = std::make_shared<SkCanvas>(*bitmap);
    auto helper = make_helper(*layer, *drawing, canvas);
    const bool drew = draw_queued_items_(*queue, *helper, *drawing, nullptr);
    return drew && !drawing->canceled();
  } catch (...) {
    drawing->set_canceled(false);
    // The loader may be waiting for an item that will not come back.
    queue->cache.set_auto_grow(true);
    return false;
  }
}

bool Canvas_renderer::draw_image(const std::shared_ptr<SkBitmap>& bitmap,
                                 const std::shared_ptr<Canvas_layer>& layer,
                                 const std::shared_ptr<Display_properties>& display)
{
  if (!bitmap || !layer || !display || !layer->is_initialized() || !layer->is_drawable_() ||
      !layer->is_visible() || !layer->group_visible() ||
      !(layer->opacity() * layer->group_opacity() > 0))
    return false;
  const float ppi = layer->render_pixels_per_inch();
  const double h = ppi > 0 ? ppi / double(pixels_per_inch()) : 1.0;
  Point_2D low, high;
  display->query_north_aligned_visible_bounds(low, high);
  Envelope_2D bounds(low.x, low.y, high.x, high.y);
  bounds.normalize();
  const double wrap = display->is_wrap_around() && display->wrap_around_boundary() > 0 &&
                              layer->supports_wrap_around()
                          ? display->wrap_around_boundary()
                          : 0.0;

  auto drawing = std::make_shared<Canvas_layer::Render_properties>();
  drawing->set_envelope_information_({bounds}, bounds, display->map_anchor(), wrap);
  drawing->spatial_reference = layer->spatial_reference();
  drawing->bitmap_width = display->width();
  drawing->bitmap_height = display->height();
  drawing->rotation = display->rotation();
  drawing->resolution = display->units_per_pixel() / h;
  drawing->scale = display->scale() * h;
  drawing->time_extent_start = display->time_extent().start;
  drawing->time_extent_end = display->time_extent().end;
  drawing->half_width = display->display_anchor().x;
  drawing->half_height = display->display_anchor().y;

  if (layer->simplified_load())
    return draw_canvas_(std::make_shared<SkCanvas>(*bitmap), layer, drawing);
  return draw_image_(bitmap, layer, drawing);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
