// One canvas layer drawn for one drawing. The drawing's wrapped regions are
// grouped by world anchor so the layer loads its items once per anchor;
// each group is clipped to the drawing's envelope moved to that world copy.
#include "map_renderer/canvas_renderer.h"

#include "map_renderer/item_queues.h"
#include "map_renderer/renderer_settings.h"

#include <algorithm>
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
                                         envelope.xmax - fringe.xmin,
                                         envelope.ymax - fringe.ymin));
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

} // namespace Map_renderer
} // namespace Wexo_ostrel
