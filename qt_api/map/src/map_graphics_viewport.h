// The map graphics view's viewport: a QOpenGLWidget that can also show a
// map frame straight in its window. Qt Widgets shows a QOpenGLWidget by
// drawing its frame buffer into the window and then blending the window's
// backing store over it, two passes over every pixel beside the pass that
// drew the frame. While the viewport is all the window shows, a frame of the
// map goes straight into the window's own frame buffer instead, one pass.
// A frame shown that way leaves the widget's frame buffer behind; a grab of
// the widget draws it again first.
#pragma once

#include <QOpenGLWidget>

#include <functional>
#include <memory>

class QGraphicsView;
class QOpenGLFunctions;
class QOpenGLPaintDevice;

namespace Gavlin {

class Map_graphics_viewport : public QOpenGLWidget {
public:
  // Draws a frame into the bound frame buffer of the current context; the
  // painter paints over it (the map's overlays).
  using Draw = std::function<void(QPainter&)>;

  explicit Map_graphics_viewport(Draw draw);
  ~Map_graphics_viewport() override;

  // True when view, a top-level window, shows nothing but this viewport.
  bool fills_window_of(const QGraphicsView& view) const;
  // Draws a frame into the window's frame buffer, swaps it and reports it
  // with frameSwapped; false, with nothing drawn, when the window cannot
  // take it (not shown, or its context refuses the window).
  bool present();
  // The widget's frame buffer holds the latest frame again.
  void mark_current() { behind_ = false; }
  // The last frame went straight to the window, past the widget's frame
  // buffer.
  bool frame_buffer_behind() const { return behind_; }

protected:
  void paintGL() override;

private:
  // Clears the bound frame buffer to the viewport's background and draws a
  // frame into it.
  void paint_bound_frame_buffer_(QOpenGLFunctions& f);

  Draw draw_;
  std::unique_ptr<QOpenGLPaintDevice> paint_device_;
  // The window shows a frame the widget's frame buffer does not hold.
  bool behind_ = false;
};

} // namespace Gavlin
