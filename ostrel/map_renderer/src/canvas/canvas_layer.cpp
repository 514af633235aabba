// The canvas layer's drawing settings and its visibility tests across the
// wrap-around, and the image drawable's 256-pixel grid.
#include "map_renderer/canvas_layer.h"

#include <algorithm>
#include <cmath>

#include "map_renderer/map.h"
#include "map_renderer/renderer_settings.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;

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
