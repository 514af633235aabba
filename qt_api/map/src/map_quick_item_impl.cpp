// The map item's drawing loop, pulse, clean-up and input forwarding.
//
// Threads: the GUI thread constructs the item, handles events and geometry
// changes and runs the pulse; the render thread runs updatePaintNode while
// the GUI thread is blocked in the scene graph's synchronisation; the
// thread that destroys the OpenGL context runs cleanup_ (direct connection).
#include "map_quick_item_impl.h"

#include "map_impl.h"
#include "qt_api/map.h"

#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "map_renderer/map.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QQuickWindow>
#include <QRunnable>
#include <QSemaphore>

#include <algorithm>
#include <cmath>

namespace Gavlin {

namespace hal = Wexo_ostrel::HAL;

namespace {

bool same(double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

// Whether a logical side rounds to a device pixel count an int holds, as
// the frame rounds it (whole logical pixels times the ratio). A script may
// size the item NaN, infinite or 1e300 wide, and rounding such a side would
// be undefined. 2147483520 is the largest float below 2^31.
bool rounds_to_device_pixels(double size, float ratio)
{
  return std::fabs(size) < 2147483520.0 && std::fabs(std::floor(size + 0.5) * ratio) < 2147483520.0;
}

// Whether the context makes a frame buffer of these pixels: none past its
// largest texture or render buffer side, which a side an int counts may
// well be (a script may size the map element 1e8 wide). Asked for one, the
// software driver overran its stack and ended the program. A context that
// answers nothing is left to try.
bool frame_buffer_fits(QOpenGLContext* context, const QSize& pixels)
{
  QOpenGLFunctions* gl = context ? context->functions() : nullptr;
  if (!gl)
    return true;
  GLint texture = 0;
  GLint render_buffer = 0;
  gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &render_buffer);
  for (const GLint largest : {texture, render_buffer})
    if (largest > 0 && (pixels.width() > largest || pixels.height() > largest))
      return false;
  return true;
}

// The render thread's half of an item's release: the map paused with its
// GPU objects freed in the window's context. The waiting GUI thread is let
// go when the job ends, whether the scene graph ran it or dropped it
// unrun (a window that can no longer render).
class Release_job : public QRunnable {
public:
  Release_job(std::shared_ptr<Wexo_ostrel::Map_renderer::Map> map, std::shared_ptr<hal::Device> device,
              std::shared_ptr<QSemaphore> done)
      : map_(std::move(map)), device_(std::move(device)), done_(std::move(done))
  {
  }
  ~Release_job() override
  {
    map_.reset();
    done_->release();
  }
  void run() override { map_->pause_(device_, true); }

private:
  std::shared_ptr<Wexo_ostrel::Map_renderer::Map> map_;
  std::shared_ptr<hal::Device> device_;
  std::shared_ptr<QSemaphore> done_;
};

// Long enough for a frame under a software renderer; a render thread that
// does not answer in that time is stuck, and the map goes without it.
constexpr int release_wait_ms = 10000;

} // namespace

Render_target::Render_target(const QSize& size, QOpenGLContext* context) : context_(context)
{
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  format.setTextureTarget(GL_TEXTURE_2D);
  frame_buffer_ = new QOpenGLFramebufferObject(size, format);
}

Render_target::~Render_target() { delete frame_buffer_; }

int Render_target::textureId() const { return static_cast<int>(frame_buffer_->texture()); }

QSize Render_target::textureSize() const { return frame_buffer_->size(); }

void Render_target::bind()
{
  if (context_ && context_->functions())
    context_->functions()->glBindTexture(GL_TEXTURE_2D, frame_buffer_->texture());
}

Texture_node::Texture_node(Render_target* target) : target_(target)
{
  setTexture(target_);
  setFiltering(QSGTexture::Nearest);
}

Texture_node::~Texture_node() { delete target_; }

MapQuickItem* MapQuickItem::create(Map* map, QQuickItem* parent)
{
  try {
    return new Map_quick_item_impl(map, parent);
  } catch (...) {
    return nullptr;
  }
}

Map_quick_item_impl::Map_quick_item_impl(Map* map, QQuickItem* parent) : MapQuickItem(parent)
{
  setFlag(ItemHasContents, true);
  setAcceptedMouseButtons(Qt::AllButtons);
  setAcceptHoverEvents(true);
  setAcceptTouchEvents(true);

  pulse_timer_ = new QTimer(this);
  pulse_timer_->setInterval(15);
  connect(this, &Map_quick_item_impl::start_timer, pulse_timer_, qOverload<>(&QTimer::start));
  connect(pulse_timer_, &QTimer::timeout, this, &Map_quick_item_impl::run_);

  if (!map)
    return;
  map_ = map;
  connect(map_, &QObject::destroyed, this, &Map_quick_item_impl::on_map_destroyed_);
  map_impl_ = map_->impl();
  if (!map_impl_)
    return;
  map_impl_->bind_view(this);
  core_map_ = map_impl_->core_map();
  device_ = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
}

Map_quick_item_impl::~Map_quick_item_impl()
{
  disconnect(pulse_timer_, &QTimer::timeout, this, &Map_quick_item_impl::run_);
  if (pulse_timer_->isActive())
    pulse_timer_->stop();
  delete pulse_timer_;
  pulse_timer_ = nullptr;
  // Deleted while still in a window (a map reset, an item deleted by the
  // application): QQuickItem's destructor cannot reach releaseResources.
  release_map_resources_();
  // A map the item owns goes with it, while the item is still whole; any
  // other map outlives its item and must not reach back into a deleted view.
  if (owns_map_()) {
    delete map_;
    map_ = nullptr;
  }
  if (map_impl_)
    map_impl_->forget_view(this);
  device_.reset();
  core_map_.reset();
  delete paint_device_;
}

int Map_quick_item_impl::getWidth() { return static_cast<int>(width()); }

int Map_quick_item_impl::getHeight() { return static_cast<int>(height()); }

void Map_quick_item_impl::draw_requested() { update(); }

QSGNode* Map_quick_item_impl::drop_frame_(Texture_node* node, QOpenGLFramebufferObject* bound)
{
  if (bound && bound->isBound())
    bound->release();
  delete node;
  if (window())
    window()->resetOpenGLState();
  return nullptr;
}

QSGNode* Map_quick_item_impl::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*)
{
  if (!timer_started_) {
    emit start_timer();
    timer_started_ = true;
  }
  auto* node = static_cast<Texture_node*>(old_node);
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Map> core_map = core_map_.lock();
  if (!core_map || !map_impl_) {
    delete node;
    return nullptr;
  }
  const QRectF rect = boundingRect();
  const float ratio = map_impl_->pixel_ratio();
  if (!rounds_to_device_pixels(rect.width(), ratio) || !rounds_to_device_pixels(rect.height(), ratio)) {
    delete node;
    return nullptr;
  }
  const QSize pixels(qRound(qRound(rect.width()) * ratio), qRound(qRound(rect.height()) * ratio));
  if (pixels.width() <= 0 || pixels.height() <= 0) {
    delete node;
    return nullptr;
  }
  if (!map_impl_->is_ready())
    return node;

  QOpenGLContext* context = window() ? window()->openglContext() : QOpenGLContext::currentContext();
  if (!node || node->target()->textureSize() != pixels) {
    delete node;
    // Too large a frame shows nothing, as no size does; one that fits
    // draws again.
    if (!frame_buffer_fits(context, pixels))
      return nullptr;
    node = new Texture_node(new Render_target(pixels, context));
    ++frame_buffers_made_;
    frame_size_ = pixels;
  }
  QOpenGLFramebufferObject* fbo = node->target()->frame_buffer();
  // The scene graph leaves its own state behind (depth, stencil and
  // scissor tests among it); the core map draws from GL's defaults.
  if (window())
    window()->resetOpenGLState();
  if (fbo->bind()) {
    if (!cleanup_connected_ && context) {
      connect(context, &QOpenGLContext::aboutToBeDestroyed, this, &Map_quick_item_impl::cleanup_, Qt::DirectConnection);
      cleanup_connected_ = true;
    }
    try {
      if (released_) {
        // Back in a window after a release: the map runs again.
        released_ = false;
        core_map->un_pause(device_);
      }
      core_map->set_size(pixels.width(), pixels.height());
      hal::load_GL_functions();
      core_map->draw(device_);
      if (context && context->functions())
        context->functions()->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } catch (...) {
      // A failed frame shows nothing; the next update draws again.
      return drop_frame_(node, fbo);
    }
    if (!paint_device_ || paint_device_->size() != pixels) {
      delete paint_device_;
      paint_device_ = new QOpenGLPaintDevice(pixels);
      paint_device_->setDevicePixelRatio(ratio);
    }
    {
      QPainter painter(paint_device_);
      map_impl_->paint_overlays(painter);
    }
    fbo->release();
    if (window())
      window()->resetOpenGLState();
  }
  node->setRect(rect.x(), rect.y() + rect.height(), rect.width(), -rect.height());
  node->markDirty(QSGNode::DirtyMaterial);
  return node;
}

void Map_quick_item_impl::releaseResources()
{
  release_map_resources_();
  MapQuickItem::releaseResources();
}

void Map_quick_item_impl::release_map_resources_()
{
  QQuickWindow* const shown_in = window();
  const auto core_map = core_map_.lock();
  // Only a map that drew holds GPU objects, and only while the context it
  // drew in lives: cleanup_ ran when that went (it took the objects with
  // it), and a window being destroyed has let its scene graph go by now.
  if (!shown_in || !core_map || !device_ || !cleanup_connected_ || released_)
    return;
  released_ = true;
  auto done = std::make_shared<QSemaphore>(0);
  shown_in->scheduleRenderJob(new Release_job(core_map, device_, done), QQuickWindow::NoStage);
  if (!done->tryAcquire(1, release_wait_ms))
    qWarning("Gavlin: the render thread did not release the map's GPU resources");
}

void Map_quick_item_impl::run_()
{
  const auto core_map = core_map_.lock();
  if (!core_map)
    return;
  core_map->on_pulse_();
}

bool Map_quick_item_impl::owns_map_() const { return map_ && map_->parent() == this; }

void Map_quick_item_impl::cleanup_()
{
  // Only a map the item owns (its Qt child) is deleted with the context;
  // the application deletes its own, on the stack or wherever it is.
  if (owns_map_()) {
    // The map lives on the GUI thread; this may be the render thread.
    map_->deleteLater();
    map_ = nullptr;
  }
  if (const auto core_map = core_map_.lock())
    core_map->pause_(device_, true);
  device_.reset();
  cleanup_connected_ = false;
  delete paint_device_;
  paint_device_ = nullptr;
}

void Map_quick_item_impl::on_map_destroyed_()
{
  map_ = nullptr;
  map_impl_ = nullptr;
}

void Map_quick_item_impl::geometryChanged(const QRectF& new_geometry, const QRectF& old_geometry)
{
  const auto core_map = core_map_.lock();
  if (!map_impl_ || !core_map) {
    QQuickItem::geometryChanged(new_geometry, old_geometry);
    return;
  }
  QQuickItem::geometryChanged(new_geometry, old_geometry);
  map_impl_->emit_rect_changed(new_geometry);
  if (same(new_geometry.x(), old_geometry.x()) && same(new_geometry.y(), old_geometry.y()) &&
      same(new_geometry.width(), old_geometry.width()) && same(new_geometry.height(), old_geometry.height()))
    return;
  // Device pixels, as the frame sets them: logical pixels here would give
  // wrong conversions and a spurious extent change until the next frame.
  const float ratio = map_impl_->pixel_ratio();
  // A size of no whole pixel leaves the map as it is, and so does one whose
  // device pixels no int counts.
  if (new_geometry.width() >= 1.0 && new_geometry.height() >= 1.0 &&
      rounds_to_device_pixels(new_geometry.width(), ratio) && rounds_to_device_pixels(new_geometry.height(), ratio)) {
    const int w = qRound(qRound(new_geometry.width()) * ratio);
    const int h = qRound(qRound(new_geometry.height()) * ratio);
    core_map->set_size(w, h);
    map_impl_->record_extent();
  }
}

void Map_quick_item_impl::mousePressEvent(QMouseEvent* event)
{
  QQuickItem::mousePressEvent(event);
  if (!map_impl_)
    return;
  QMouseEvent copy(*event);
  map_impl_->mouse_press_event(copy, event->isAccepted());
  event->setAccepted(true);
}

void Map_quick_item_impl::mouseMoveEvent(QMouseEvent* event)
{
  QQuickItem::mouseMoveEvent(event);
  if (!map_impl_)
    return;
  QMouseEvent copy(*event);
  map_impl_->mouse_move_event(copy, event->isAccepted());
}

void Map_quick_item_impl::mouseReleaseEvent(QMouseEvent* event)
{
  QQuickItem::mouseReleaseEvent(event);
  if (!map_impl_)
    return;
  QMouseEvent copy(*event);
  map_impl_->mouse_release_event(copy, event->isAccepted());
}

void Map_quick_item_impl::mouseDoubleClickEvent(QMouseEvent* event)
{
  QQuickItem::mouseDoubleClickEvent(event);
  if (!map_impl_)
    return;
  event->setAccepted(false);
  QMouseEvent copy(*event);
  map_impl_->mouse_double_click_event(copy, false);
}

void Map_quick_item_impl::wheelEvent(QWheelEvent* event)
{
  QQuickItem::wheelEvent(event);
  if (!map_impl_)
    return;
  QWheelEvent copy(*event);
  map_impl_->wheel_event(copy, event->isAccepted());
  event->setAccepted(true);
}

void Map_quick_item_impl::keyPressEvent(QKeyEvent* event)
{
  QQuickItem::keyPressEvent(event);
  if (!map_impl_)
    return;
  QKeyEvent copy(*event);
  map_impl_->key_press_event(copy, event->isAccepted());
}

void Map_quick_item_impl::keyReleaseEvent(QKeyEvent* event)
{
  QQuickItem::keyReleaseEvent(event);
  if (!map_impl_)
    return;
  QKeyEvent copy(*event);
  map_impl_->key_release_event(copy, event->isAccepted());
}

void Map_quick_item_impl::touchEvent(QTouchEvent* event)
{
  QQuickItem::touchEvent(event);
  if (!map_impl_)
    return;
  map_impl_->touch_event(*event, event->isAccepted());
  // The item takes its touch sequences: the rest of each reaches it.
  event->setAccepted(true);
  update();
}

} // namespace Gavlin
