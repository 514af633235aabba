// The canvas layer's drawing settings, the area waiting to be redrawn, its
// visibility tests across the wrap-around, and the image drawable's
// 256-pixel grid.
#include "map_renderer/canvas_layer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

namespace {

bool has_nan(const Envelope_2D& e)
{
  return std::isnan(e.xmin) || std::isnan(e.ymin) || std::isnan(e.xmax) || std::isnan(e.ymax);
}

} // namespace

Canvas_layer::Canvas_layer() : Layer_2D(nullptr, Type::canvas) {}

void Canvas_layer::Item::clear()
{
  world_anchor = Geometry::Point_2D(NAN, NAN);
  clip_envelope.set_empty();
  geometry.reset();
  symbol.reset();
  cim_symbols.clear();
  rotation = 0;
  fill_highlight = false;
  selected = false;
}

void Canvas_layer::request_data_(const std::shared_ptr<Display_properties>&) {}

void Canvas_layer::load_items_for_display_(Item::Queue&, const std::shared_ptr<Render_properties>&)
{
  // Only layers that fill items on the item-queue path are asked this.
  assert(false && "Canvas_layer::load_items_for_display_ without envelopes");
}

void Canvas_layer::load_items_for_display_(Item::Queue& queue,
                                           const std::shared_ptr<Render_properties>&,
                                           const std::vector<Envelope_2D>&)
{
  // Nothing to draw: the renderer still waits for one item back.
  queue.post_item(queue.get_next_available_item());
}

void Canvas_layer::update(const Envelope_2D& area)
{
  if (has_nan(area))
    return;
  const auto dp = get_display_properties_();
  if (!dp || !is_visible() || is_out_of_scale_range(dp->scale()))
    return;
  std::lock_guard<std::mutex> lock(update_mutex_);
  update_envelope_.merge(area);
}

Envelope_2D Canvas_layer::update_envelope() const
{
  std::lock_guard<std::mutex> lock(update_mutex_);
  return update_envelope_;
}

Envelope_2D Canvas_layer::take_update_envelope_()
{
  std::lock_guard<std::mutex> lock(update_mutex_);
  Envelope_2D taken = update_envelope_;
  update_envelope_.set_empty();
  return taken;
}

float Canvas_layer::selection_size() const
{
  const float own = selection_size_;
  if (own > 0.0f)
    return own;
  // A layer nobody owns through a shared pointer cannot be bound.
  if (auto self = std::const_pointer_cast<Layer_2D>(weak_from_this().lock())) {
    Map_binding_locker locker(std::move(self));
    if (locker.map())
      return float(Map::selection_size());
  }
  return 7.0f;
}

std::shared_ptr<Display_properties> Canvas_layer::get_display_properties_() const
{
  auto self = std::const_pointer_cast<Layer_2D>(weak_from_this().lock());
  if (!self)
    return nullptr;
  Map_binding_locker locker(std::move(self));
  return locker.map() ? locker.map()->copy_display_properties() : nullptr;
}

double Canvas_layer::reference_ratio_(const Display_properties& dp) const
{
  const double reference = reference_scale_;
  const double scale = dp.scale();
  if (reference > 0.0 && scale > 0.0)
    return std::clamp(reference / scale, 0.01, 15.0);
  return 1.0;
}

double Canvas_layer::get_fringe_scale_() const
{
  const auto dp = get_display_properties_();
  if (!dp)
    return 0.0;
  const float points = pixels_per_inch() / points_conversion_factor();
  return dp->units_per_pixel() * reference_ratio_(*dp) * double(points);
}

bool Canvas_layer::envelope_intersects_display_(const Envelope_2D& e,
                                                const Envelope_2D& fringe) const
{
  const auto dp = get_display_properties_();
  if (!dp)
    return false;
  Point_2D lo, hi;
  dp->query_north_aligned_visible_bounds(lo, hi);
  // The fringe is in points: the visible area grows by it once it is in
  // map units (an empty fringe grows nothing).
  const float points = effective_render_pixels_per_inch() / points_conversion_factor();
  Envelope_2D f = fringe.is_empty() ? Envelope_2D(0, 0, 0, 0) : fringe;
  f.scale(double(points) * reference_ratio_(*dp) * dp->units_per_pixel());
  Envelope_2D g;
  g.xmin = lo.x + f.xmin;
  g.ymin = lo.y + f.ymin;
  g.xmax = hi.x + f.xmax;
  g.ymax = hi.y + f.ymax;
  if (e.is_intersecting(g))
    return true;
  const double w = dp->wrap_around_boundary();
  if (!supports_wrap_around() || !dp->is_wrap_around() || !(w > 0.0))
    return false;
  for (const double edge : {g.xmin, g.xmax}) {
    Envelope_2D shifted = g;
    shifted.move(to_central_world(edge, w) - edge, 0.0);
    if (envelope_intersects_(e, shifted, w))
      return true;
  }
  return false;
}

const Envelope_2D* Canvas_layer::full_extent() const
{
  // Comparisons with NaN fail, so an empty extent gives null as well.
  return full_extent_.xmax > full_extent_.xmin && full_extent_.ymax > full_extent_.ymin
             ? &full_extent_
             : nullptr;
}

float Canvas_layer::effective_render_pixels_per_inch() const
{
  // The layer's value comes already capped at the display's.
  const float own = render_pixels_per_inch();
  return own > 0.0f ? own : pixels_per_inch();
}

bool Canvas_layer::antialias() const
{
  const std::int32_t mode = antialias_mode_;
  if (mode == 1)
    return false;
  if (mode != 0)
    return true;
  return effective_render_pixels_per_inch() <= 240.0f;
}

void Canvas_layer::rebuild_drawables_()
{
  Map_binding_locker locker(shared_from_this());
  if (locker.map())
    locker.map()->reset_drawables();
}

void Canvas_layer::set_render_pixels_per_inch(float value)
{
  const float old_value = render_pixels_per_inch();
  if (value == old_value)
    return;
  Layer::set_render_pixels_per_inch(value);
  const float display = pixels_per_inch();
  const bool old_custom = old_value > 0.0f && old_value != display;
  const bool new_custom = value > 0.0f && std::min(value, display) != display;
  if (old_custom != new_custom)
    rebuild_drawables_();
}

void Canvas_layer::set_drawable_break(int bits)
{
  if (drawable_break_.exchange(bits) != bits)
    rebuild_drawables_();
}

void Canvas_layer::set_continuous_render(bool on)
{
  if (on == !continuous_render_off_)
    return;
  continuous_render_off_ = !on;
  if (!on)
    progressive_update_ = false;
  rebuild_drawables_();
}

void Canvas_layer::set_progressive_update(bool on)
{
  if (on == progressive_update_)
    return;
  progressive_update_ = on;
  if (on)
    set_continuous_render(true);
}

bool Canvas_layer::envelope_intersects_(const Envelope_2D& e, const Envelope_2D& area, double w)
{
  if (!(w > 0.0))
    return e.is_intersecting(area);
  // Shifts move only in x: apart in y, none of them meets the area.
  if (!(e.ymin <= area.ymax && area.ymin <= e.ymax))
    return false;
  // World indices stay in double: an envelope spanning many worlds would
  // overflow an int. Shift i meets the area in x only for i between
  // (e.xmin - area.xmax) / w and (e.xmax - area.xmin) / w, so the first
  // shift of that window (looked for one index early against rounding)
  // decides, and a few tests give the answer of the whole run.
  double first = std::floor((e.xmin + w / 2) / w);
  double last = std::floor((e.xmax + w / 2) / w);
  first = std::max(first, std::ceil((e.xmin - area.xmax) / w) - 1.0);
  last = std::min({last, std::floor((e.xmax - area.xmin) / w) + 1.0, first + 3.0});
  if (!std::isfinite(first) || !std::isfinite(last))
    return false;
  for (double i = first; i <= last; i += 1.0) {
    const Envelope_2D shifted(e.xmin - i * w, e.ymin, e.xmax - i * w, e.ymax);
    if (shifted.is_intersecting(area))
      return true;
  }
  return false;
}

std::pair<Envelope_2D, Envelope_2D> Image_drawable::quantize_envelope(const Envelope_2D& e,
                                                                      double resolution)
{
  const double cell = resolution * 256.0;
  const double inv = 1.0 / cell;
  Envelope_2D cells(std::floor(e.xmin * inv), std::floor(e.ymin * inv), std::ceil(e.xmax * inv),
                    std::ceil(e.ymax * inv));
  return {Envelope_2D(cells.xmin * cell, cells.ymin * cell, cells.xmax * cell, cells.ymax * cell),
          Envelope_2D(cells.xmin * 256, cells.ymin * 256, cells.xmax * 256, cells.ymax * 256)};
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
