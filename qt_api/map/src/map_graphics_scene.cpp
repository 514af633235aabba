// The map graphics view's scene: its background draws the core map in the
// viewport's OpenGL context, its 15 ms timer pulses the core map, and the
// end of that context ends the map. Everything runs on the GUI thread; the
// clean-up runs on the thread that destroys the context (direct connection).
#include "map_graphics_scene.h"

#include "map_graphics_view_impl.h"
#include "map_graphics_viewport.h"
#include "map_impl.h"
#include "qt_api/map.h"

#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "map_renderer/map.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>

namespace Gavlin {

namespace hal = Wexo_ostrel::HAL;

namespace {

// Joins a map to a Qt graphics scene and carries frames one way and input the other. A draw
// request from any thread queues one frame on the scene's thread, which goes straight to the
// window or through a view repaint. Input events pass through the base scene first, so items see
// them before the map does, and then reach the private map object with their accepted state. The
// private object is held by a raw pointer that is cleared when the map dies, and the core map by a
// weak one, so each use tests them first.
constexpr int pulse_interval_ms = 15;

} // namespace

Map_graphics_scene::Map_graphics_scene(Map* map, QObject* parent) : QGraphicsScene(parent)
{
  // Without a map there is no device, the private pointer stays null and the weak core pointer
  // stays expired, which makes painting and input forwarding return early.
  if (!map)
    return;
  map_ = map;
  // The raw map_impl_ does not clear itself as the guarded map_ does, so this signal has to do it
  // when the application deletes the map first.
  connect(map, &QObject::destroyed, this, &Map_graphics_scene::on_map_destroyed_);
  map_impl_ = map->impl();
  if (map_impl_) {
    map_impl_->bind_view(this);
    core_map_ = map_impl_->core_map();
  }
  device_ = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
}

Map_graphics_scene::~Map_graphics_scene()
{
  if (pulse_timer_) {
    disconnect(pulse_timer_, &QTimer::timeout, this, &Map_graphics_scene::run_);
    if (pulse_timer_->isActive())
      pulse_timer_->stop();
    // The timer is a child of the scene; deleting it here takes it off the child list, so the base
    // destructor does not delete it again.
    delete pulse_timer_;
    pulse_timer_ = nullptr;
  }
  // A map that outlives its view must not call back into a deleted scene.
  if (map_impl_)
    map_impl_->forget_view(this);
}

Map* Map_graphics_scene::map() const { return map_.data(); }

bool Map_graphics_scene::pulsing() const { return pulse_timer_ && pulse_timer_->isActive(); }

// Drops the fraction: a scene 799.6 wide reports 799. These are logical units, not device pixels.
int Map_graphics_scene::getWidth() { return static_cast<int>(width()); }

int Map_graphics_scene::getHeight() { return static_cast<int>(height()); }

void Map_graphics_scene::draw_requested()
{
  // Any thread may ask; one frame answers every request made before it.
  if (!frame_pending_.exchange(true))
    QMetaObject::invokeMethod(
        this, [this] { show_frame_(); }, Qt::QueuedConnection);
}

Map_graphics_viewport* Map_graphics_scene::straight_viewport_() const
{
  // Scene items and brushes are painted by the view, not by the map, so any of them rules out the
  // direct way. Before the first background paint the GL functions are not loaded either.
  if (!started_ || !map_impl_ || core_map_.expired() || views().isEmpty() || !items().isEmpty())
    return nullptr;
  const QGraphicsView* view = views().at(0);
  if (view->backgroundBrush().style() != Qt::NoBrush || view->foregroundBrush().style() != Qt::NoBrush ||
      foregroundBrush().style() != Qt::NoBrush)
    return nullptr;
  auto* viewport = dynamic_cast<Map_graphics_viewport*>(gl_viewport_());
  return viewport && viewport->fills_window_of(*view) ? viewport : nullptr;
}

void Map_graphics_scene::show_frame_()
{
  // Cleared before drawing, so a request that arrives during the frame queues another one. Cleared
  // afterwards, that request would be lost.
  frame_pending_ = false;
  // Nothing but the map in the window: its frame goes straight there.
  // Otherwise the view repaints, and Qt composes the window.
  if (Map_graphics_viewport* viewport = straight_viewport_(); viewport && viewport->present())
    return;
  update();
}

void Map_graphics_scene::make_context_current()
{
  if (views().isEmpty())
    return;
  if (auto* view = qobject_cast<Map_graphics_view_impl*>(views().at(0)))
    view->make_context_current();
}

void Map_graphics_scene::set_scene_rect(const QRectF& rect)
{
  set_scene_rect(rect.x(), rect.y(), rect.width(), rect.height());
}

void Map_graphics_scene::set_scene_rect(qreal x, qreal y, qreal width, qreal height)
{
  const QRectF old_rect = sceneRect();
  setSceneRect(x, y, width, height);
  const QRectF new_rect = sceneRect();
  const auto core_map = core_map_.lock();
  if (!map_impl_ || !core_map)
    return;
  // Sent even when the rectangle is unchanged; only the resizing below is skipped then.
  map_impl_->emit_rect_changed(QRectF(x, y, width, height));
  if (new_rect == old_rect)
    return;
  const int w = static_cast<int>(this->width());
  const int h = static_cast<int>(this->height());
  if (w <= 0 || h <= 0)
    return;
  // Device pixels: the core map draws every pixel of the viewport.
  const float ratio = map_impl_->pixel_ratio();
  // Fractions are cut off after scaling: 801 units at a ratio of 1.5 give 1201 pixels.
  core_map->set_size(static_cast<int>(static_cast<float>(w) * ratio), static_cast<int>(static_cast<float>(h) * ratio));
  map_impl_->record_extent();
}

QOpenGLWidget* Map_graphics_scene::gl_viewport_() const
{
  return views().isEmpty() ? nullptr : qobject_cast<QOpenGLWidget*>(views().at(0)->viewport());
}

void Map_graphics_scene::start_()
{
  // The context must be current before the functions are loaded, since GL entry points are looked
  // up for a current context.
  make_context_current();
  hal::load_GL_functions();
  if (QOpenGLWidget* viewport = gl_viewport_()) {
    // Delivered directly because the context still exists during this signal; a queued call would
    // come too late to release GL resources.
    if (QOpenGLContext* context = viewport->context())
      connect(context, &QOpenGLContext::aboutToBeDestroyed, this, &Map_graphics_scene::cleanup_, Qt::DirectConnection);
  }
  pulse_timer_ = new QTimer(this);
  connect(pulse_timer_, &QTimer::timeout, this, &Map_graphics_scene::run_);
  pulse_timer_->start(pulse_interval_ms);
  started_ = true;
}

void Map_graphics_scene::drawBackground(QPainter* painter, const QRectF&)
{
  if (!started_)
    start_();
  paint_frame(*painter);
}

void Map_graphics_scene::paint_frame(QPainter& painter)
{
  const auto core_map = core_map_.lock();
  if (!map_impl_ || !core_map)
    return;
  if (!painter.isActive())
    return;
  const QPaintEngine::Type engine = painter.paintEngine()->type();
  // A raster painter, as when the scene is rendered into a QImage, gets neither the map nor the
  // overlays.
  if (engine != QPaintEngine::OpenGL2 && engine != QPaintEngine::OpenGL)
    return;
  // Brackets the core's own GL calls so that the painter can restore its state afterwards.
  // Exceptions are caught inside, so the matching end is reached.
  painter.beginNativePainting();
  if (map_impl_->is_ready()) {
    const double ratio = map_impl_->pixel_ratio();
    // Set again for each frame, because the pixel ratio can change while the scene rectangle does
    // not: 800 units go from 800 to 1600 pixels when the ratio goes from 1 to 2.
    core_map->set_size(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    try {
      core_map->draw(device_);
      QOpenGLWidget* viewport = gl_viewport_();
      QOpenGLContext* context = QOpenGLContext::currentContext();
      // Four is GL's initial row alignment; texture uploads that rely on it would read shifted
      // rows if the core's drawing left another value.
      if (viewport && viewport->isValid() && context)
        context->functions()->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } catch (...) {
      // A failed frame leaves the viewport as it was; the next paint draws
      // again, and the overlays still go on top.
      qWarning("Gavlin: the map graphics view could not draw the map");
    }
  }
  painter.endNativePainting();
  map_impl_->paint_overlays(painter);
  if (auto* viewport = dynamic_cast<Map_graphics_viewport*>(gl_viewport_()))
    viewport->mark_current();
}

// Replaces the base class's fill with the foreground brush. The overlays belong to the background
// pass, so scene items appear above them.
void Map_graphics_scene::drawForeground(QPainter*, const QRectF&) {}

void Map_graphics_scene::run_()
{
  const auto core_map = core_map_.lock();
  // A core map with its own pulse thread is left alone, so that it is not pulsed from two places.
  if (core_map && !core_map->has_pulse_thread())
    core_map->on_pulse_();
}

void Map_graphics_scene::cleanup_()
{
  if (map_) {
    // Its destroyed signal clears map_ and map_impl_ first.
    delete map_.data();
    map_ = nullptr;
  }
  // The core map can outlive the public map if something else shares it. It is paused while the
  // device still exists, and the scene's share of the device is released only after that.
  if (const auto core_map = core_map_.lock())
    core_map->pause_(device_, true);
  device_.reset();
  // Nothing is left to pulse.
  if (pulse_timer_)
    pulse_timer_->stop();
}

void Map_graphics_scene::on_map_destroyed_()
{
  // Only clears pointers: when this signal arrives the Map part of the object is already
  // destroyed, so nothing may be called on it.
  map_ = nullptr;
  map_impl_ = nullptr;
}

void Map_graphics_scene::forward_mouse_(QGraphicsSceneMouseEvent* event, QEvent::Type type,
                                        void (Map_impl::*handler)(QMouseEvent&, bool))
{
  if (!map_impl_)
    return;
  // Rounds to the nearest pixel: (10.6, 20.4) becomes (11, 20). The handler works on a copy, so
  // accepting that leaves the scene event as the items left it.
  QMouseEvent copy(type, QPointF(event->scenePos().toPoint()), event->button(), event->buttons(), event->modifiers());
  (map_impl_->*handler)(copy, event->isAccepted());
}

void Map_graphics_scene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
  QGraphicsScene::mousePressEvent(event);
  forward_mouse_(event, QEvent::MouseButtonPress, &Map_impl::mouse_press_event);
}

void Map_graphics_scene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
  QGraphicsScene::mouseMoveEvent(event);
  forward_mouse_(event, QEvent::MouseMove, &Map_impl::mouse_move_event);
}

void Map_graphics_scene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
  QGraphicsScene::mouseReleaseEvent(event);
  forward_mouse_(event, QEvent::MouseButtonRelease, &Map_impl::mouse_release_event);
}

void Map_graphics_scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
  QGraphicsScene::mouseDoubleClickEvent(event);
  forward_mouse_(event, QEvent::MouseButtonDblClick, &Map_impl::mouse_double_click_event);
}

void Map_graphics_scene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
  QGraphicsScene::wheelEvent(event);
  // Events from another sender carry no angle delta: take the one-axis one.
  QPoint angle = event->orientation() == Qt::Vertical ? QPoint(0, event->delta()) : QPoint(event->delta(), 0);
  // The view's own event keeps both axes: a diagonal turn of (30, 120) arrives whole, where the
  // one-axis form would give (0, 120).
  if (const auto* own = dynamic_cast<Map_graphics_scene_wheel_event*>(event))
    angle = own->angle_delta();
  if (!map_impl_)
    return;
  // The global position and the pixel delta are zero here, so the map's handler can rely only on
  // the position and the angle delta.
  QWheelEvent copy(QPointF(event->scenePos().toPoint()), QPointF(0, 0), QPoint(0, 0), angle, event->buttons(),
                   event->modifiers(), Qt::NoScrollPhase, false);
  map_impl_->wheel_event(copy, event->isAccepted());
}

void Map_graphics_scene::keyPressEvent(QKeyEvent* event)
{
  QGraphicsScene::keyPressEvent(event);
  if (!map_impl_)
    return;
  QKeyEvent copy(*event);
  map_impl_->key_press_event(copy, event->isAccepted());
}

void Map_graphics_scene::keyReleaseEvent(QKeyEvent* event)
{
  QGraphicsScene::keyReleaseEvent(event);
  if (!map_impl_)
    return;
  QKeyEvent copy(*event);
  map_impl_->key_release_event(copy, event->isAccepted());
}

bool Map_graphics_scene::event(QEvent* event)
{
  // The base class dispatches to the handlers above; its result is not used. Touch events then go
  // to the map as the original, not a copy, and the map's answer is returned. Other events report
  // true whether or not anything handled them.
  QGraphicsScene::event(event);
  switch (event->type()) {
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
    if (map_impl_)
      return map_impl_->touch_event(*static_cast<QTouchEvent*>(event), event->isAccepted());
    return true;
  default:
    return true;
  }
}

} // namespace Gavlin
