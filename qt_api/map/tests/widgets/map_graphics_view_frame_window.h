// A shown map graphics view with the means to ask for a frame as the map
// does, to repaint it through Qt Widgets, and to read back what its window
// shows on the X server.
#pragma once

#include "map_graphics_view_window.h"
#include "map_graphics_viewport.h"

#include <QScreen>

namespace map_test {

class Map_graphics_view_frame : public Map_graphics_view_window {
protected:
  Gavlin::Map_graphics_viewport& own_viewport() const
  {
    return *dynamic_cast<Gavlin::Map_graphics_viewport*>(viewport());
  }
  // A frame the map asks for, as its pulse does, until it was swapped.
  void map_frame()
  {
    bool swapped = false;
    const auto c = QObject::connect(viewport(), &QOpenGLWidget::frameSwapped, [&] { swapped = true; });
    scene()->draw_requested();
    EXPECT_TRUE(gavlin_test::wait_with_events("a swapped frame", [&] { return swapped; }));
    QObject::disconnect(c);
  }
  // A repaint through Qt Widgets, until the window was composed.
  void repainted()
  {
    bool swapped = false;
    const auto c = QObject::connect(viewport(), &QOpenGLWidget::frameSwapped, [&] { swapped = true; });
    viewport()->update();
    EXPECT_TRUE(gavlin_test::wait_with_events("a repaint", [&] { return swapped; }));
    QObject::disconnect(c);
  }
  // What the window shows, read back from the X server.
  QImage window_pixels() const
  {
    return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
  }
  // The window's pixel at a view position, in device pixels.
  QRgb window_pixel(int x, int y) const
  {
    const QImage image = window_pixels();
    const qreal ratio = view->devicePixelRatioF();
    return image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
  }
};

} // namespace map_test
