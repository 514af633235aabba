// Application graphics for the map item tests: a red point and a blue
// square in the ready window's Web Mercator view, colour counts of a grab,
// and a grab that waits for the canvas to draw them.
#pragma once

#include "map_window.h"

#include "qt_api/graphics_layer.h"
#include "qt_api/symbols/symbols.h"

#include "geometry/polygon.h"

#include <QColor>
#include <QElapsedTimer>

namespace map_test {
namespace graphics {

namespace geo = Wexo_ostrel::Geometry;

// The ready window shows 0 ... 2000 by 0 ... 1500 at 10 units a pixel.
inline Gavlin::SpatialReference mercator() { return Gavlin::SpatialReference(3857); }

inline Gavlin::Graphic* red_point()
{
  return new Gavlin::Graphic(Gavlin::Point(500, 750, mercator()), Gavlin::SimpleMarkerSymbol(QColor(255, 0, 0), 12));
}

inline Gavlin::Graphic* blue_square()
{
  auto ring = std::make_shared<geo::Polygon>();
  ring->start_path(1200, 400);
  ring->line_to(1200, 1000);
  ring->line_to(1600, 1000);
  ring->line_to(1600, 400);
  return new Gavlin::Graphic(Gavlin::Geometry(ring, mercator()),
                             Gavlin::SimpleFillSymbol(QColor(0, 0, 255), Gavlin::SimpleFillSymbolStyle::Solid,
                                                      Gavlin::SimpleLineSymbol(QColor(0, 0, 255), 1)));
}

inline int count(const QImage& image, QRgb colour)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += (image.pixel(x, y) | 0xFF000000u) == colour ? 1 : 0;
  return n;
}

// Grabs until both colours show, for up to five seconds: the canvas draws
// on its own tasks, paced.
template <typename Grab>
QImage grab_with_graphics(Grab grab)
{
  QImage image;
  QElapsedTimer clock;
  clock.start();
  do {
    image = grab();
    if (count(image, 0xFFFF0000u) > 0 && count(image, 0xFF0000FFu) > 0)
      break;
  } while (clock.elapsed() < 5000);
  return image;
}

} // namespace graphics
} // namespace map_test
