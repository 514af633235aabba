// The map graphics view: an OpenGL viewport with double buffering and touch
// input, full viewport updates (the core map redraws the whole frame), and
// the view's own wheel and resize events handed to the scene.
#include "map_graphics_view_impl.h"

#include "map_graphics_scene.h"
#include "map_graphics_viewport.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>

namespace Gavlin {

MapGraphicsView* MapGraphicsView::create(Map* map, QWidget* parent)
{
  try {
    return new Map_graphics_view_impl(map, parent);
  } catch (...) {
    return nullptr;
  }
}

Map_graphics_view_impl::Map_graphics_view_impl(Map* map, QWidget* parent)
    : MapGraphicsView(parent), creating_thread_(QThread::currentThreadId())
{
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  auto* viewport = new Map_graphics_viewport([this](QPainter& painter) { scene_->paint_frame(painter); });
  viewport->setFormat(format);
  viewport->setAttribute(Qt::WA_AcceptTouchEvents);
  setViewport(viewport);
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  scene_ = new Map_graphics_scene(map, this);
  setScene(scene_);
}

Map_graphics_view_impl::~Map_graphics_view_impl() = default;

Map* Map_graphics_view_impl::map() const { return scene_ ? scene_->map() : nullptr; }

void Map_graphics_view_impl::set_scene_rect(qreal x, qreal y, qreal width, qreal height)
{
  scene_->set_scene_rect(x, y, width, height);
}

void Map_graphics_view_impl::make_context_current()
{
  if (QThread::currentThreadId() != creating_thread_)
    return;
  auto* widget = qobject_cast<QOpenGLWidget*>(viewport());
  if (widget && widget->isValid())
    widget->makeCurrent();
}

void Map_graphics_view_impl::wheelEvent(QWheelEvent* event)
{
  event->ignore();
  const QPoint angle = event->angleDelta();
  // The one-axis delta of a wheel that turns one way at a time.
  const bool vertical = angle.y() != 0 || angle.x() == 0;
  Map_graphics_scene_wheel_event scene_event;
  scene_event.setWidget(viewport());
  scene_event.setScenePos(mapToScene(event->position().toPoint()));
  scene_event.setScreenPos(event->globalPosition().toPoint());
  scene_event.setButtons(event->buttons());
  scene_event.setModifiers(event->modifiers());
  scene_event.setDelta(vertical ? angle.y() : angle.x());
  scene_event.setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
  scene_event.set_angle_delta(angle);
  scene_event.setAccepted(false);
  QCoreApplication::sendEvent(scene_, &scene_event);
  event->setAccepted(scene_event.isAccepted());
  // Scrolling only: QGraphicsView's own handler would hand the wheel to the
  // scene a second time.
  if (!scene_event.isAccepted())
    QAbstractScrollArea::wheelEvent(event); // NOLINT(bugprone-parent-virtual-call)
}

void Map_graphics_view_impl::resizeEvent(QResizeEvent* event)
{
  QGraphicsView::resizeEvent(event);
  scene_->set_scene_rect(QRectF(QPointF(0, 0), QSizeF(event->size())));
}

} // namespace Gavlin
