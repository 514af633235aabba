// The graphics scene of the map graphics view: the map's view towards the
// map implementation. Its background paints the core map into the viewport's
// OpenGL context and the overlays over it; its event handlers turn graphics
// scene events back into view-pixel events for the map.
#pragma once

#include "qt_api/map_view.h"

#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QPoint>
#include <QPointer>

#include <atomic>
#include <memory>

// Lets qobject_cast and the scene's meta-object cast reach its map view part.
Q_DECLARE_INTERFACE(Gavlin::MapView, "MapView")

class QMouseEvent;
class QOpenGLWidget;
class QTimer;

namespace Wexo_ostrel {
namespace Map_renderer {
class Map;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Map;
class Map_impl;
class Map_graphics_viewport;

// A scene wheel event that also carries the wheel's angle delta, which the
// map's wheel handling reads.
class Map_graphics_scene_wheel_event : public QGraphicsSceneWheelEvent {
public:
  Map_graphics_scene_wheel_event() : QGraphicsSceneWheelEvent(QEvent::GraphicsSceneWheel) {}
  QPoint angle_delta() const { return angle_delta_; }
  void set_angle_delta(const QPoint& delta) { angle_delta_ = delta; }

private:
  QPoint angle_delta_;
};

class Map_graphics_scene : public QGraphicsScene, public MapView {
  Q_OBJECT
  Q_INTERFACES(Gavlin::MapView)

public:
  Map_graphics_scene(Map* map, QObject* parent);
  ~Map_graphics_scene() override;

  Map* map() const;
  Map_impl* map_impl() const { return map_impl_; }
  bool pulsing() const;

  int getWidth() override;
  int getHeight() override;
  void draw_requested() override;
  std::shared_ptr<Wexo_ostrel::HAL::Device> device() override { return device_; }
  void make_context_current() override;
  QObject* getParent() override { return parent(); }

  // The map's frame and its overlays through painter, when it paints with
  // OpenGL: the background of a view's paint, or a frame the viewport shows
  // straight in its window.
  void paint_frame(QPainter& painter);

  virtual void set_scene_rect(const QRectF& rect);
  virtual void set_scene_rect(qreal x, qreal y, qreal width, qreal height);

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
  void wheelEvent(QGraphicsSceneWheelEvent* event) override;
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;

private slots:
  void run_();
  void cleanup_();
  void on_map_destroyed_();

private:
  // The first background paint: context, GL functions, context loss, pulses.
  void start_();
  // A frame for the map's draw requests.
  void show_frame_();
  // The viewport, when nothing is painted over the map and the window
  // shows only the viewport: a frame may go straight into the window.
  Map_graphics_viewport* straight_viewport_() const;
  // The first view's viewport, when it is an OpenGL widget.
  QOpenGLWidget* gl_viewport_() const;
  // The map's copy of a scene mouse event, at the nearest view pixel.
  void forward_mouse_(QGraphicsSceneMouseEvent* event, QEvent::Type type,
                      void (Map_impl::*handler)(QMouseEvent&, bool));

  // A guarded pointer: a map the application deleted first is never
  // deleted again by cleanup_.
  QPointer<Map> map_;
  Map_impl* map_impl_ = nullptr;
  std::weak_ptr<Wexo_ostrel::Map_renderer::Map> core_map_;
  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
  QTimer* pulse_timer_ = nullptr;
  bool started_ = false;
  std::atomic<bool> frame_pending_{false};
};

} // namespace Gavlin
