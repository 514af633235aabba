// What the map's label engine placed, read back from the label layer's
// graphics: each shown label's text and the screen box its text covers.
// Applications and checks ask it to see the labelling's outcome without
// reading pixels.
#include "map_impl.h"
#include "qt_api/internal/utf8_text.h"

#include <QVariantMap>

#include <cmath>

#include "geometry/point.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/label_layer.h"
#include "map_renderer/map.h"

namespace Gavlin {

namespace {
// Text offsets are in points; boxes in pixels at 96 per inch.
constexpr double pixels_per_point = 96.0 / 72.0;
} // namespace

QVariantList Map_impl::placed_labels() const
{
  namespace mr = Wexo_ostrel::Map_renderer;
  QVariantList out;
  if (!core_map_ || !core_map_->label_engine())
    return out;
  const std::shared_ptr<mr::Label_layer> labels = core_map_->label_layer();
  if (!labels)
    return out;
  for (const int id : labels->get_graphics_ids()) {
    if (!labels->is_graphic_visible(id))
      continue;
    const auto graphic = labels->graphic(id);
    if (!graphic)
      continue;
    const auto* symbol = dynamic_cast<const mr::Text_symbol*>(graphic->symbol().get());
    const auto* point = dynamic_cast<const Wexo_ostrel::Geometry::Point*>(graphic->geometry().get());
    if (!symbol || !point || symbol->text().empty())
      continue;
    float sx = 0, sy = 0;
    const auto anchor = point->get_xy();
    if (!core_map_->map_to_display(sx, sy, anchor.x, anchor.y))
      continue;
    // The text's box about its anchor (y up), offset and turned clockwise
    // by the label's angle; the screen's y runs down.
    const auto box = symbol->measure_text(symbol->text(), 1.0);
    const double ox = symbol->offset_x() * pixels_per_point, oy = symbol->offset_y() * pixels_per_point;
    const double a = -labels->get_graphic_rotation(id) * M_PI / 180.0;
    double xmin = INFINITY, ymin = INFINITY, xmax = -INFINITY, ymax = -INFINITY;
    for (const double x0 : {box.xmin, box.xmax})
      for (const double y0 : {box.ymin, box.ymax}) {
        const double x = x0 + ox, y = y0 + oy;
        const double px = sx + x * std::cos(a) - y * std::sin(a);
        const double py = sy - (x * std::sin(a) + y * std::cos(a));
        xmin = std::min(xmin, px);
        xmax = std::max(xmax, px);
        ymin = std::min(ymin, py);
        ymax = std::max(ymax, py);
      }
    QVariantMap label;
    label.insert(QStringLiteral("text"), utf8_text(symbol->text()));
    label.insert(QStringLiteral("x"), xmin * inverse_pixel_ratio_);
    label.insert(QStringLiteral("y"), ymin * inverse_pixel_ratio_);
    label.insert(QStringLiteral("width"), (xmax - xmin) * inverse_pixel_ratio_);
    label.insert(QStringLiteral("height"), (ymax - ymin) * inverse_pixel_ratio_);
    out.append(label);
  }
  return out;
}

} // namespace Gavlin
