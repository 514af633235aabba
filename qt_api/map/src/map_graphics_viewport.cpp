// The map graphics view's viewport: a frame straight into the window while
// the viewport is all the window shows, and the widget's frame buffer drawn
// again when a grab finds it behind the window.
#include "map_graphics_viewport.h"

#include <QGraphicsView>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QWindow>

namespace Gavlin {

namespace {

// The widget's context takes framebuffer 0 for the widget's own frame
// buffer, so the window's is bound through the driver's own entry point.
void bind_window_frame_buffer(QOpenGLContext& context)
{
  using Bind = void(QOPENGLF_APIENTRYP)(GLenum, GLuint);
  if (auto bind = reinterpret_cast<Bind>(context.getProcAddress("glBindFramebuffer")))
    bind(GL_FRAMEBUFFER, 0);
}

// What the widget's own frame buffer starts a frame with: the viewport's
// background, under a map that leaves some of it uncovered.
void clear_to(QOpenGLFunctions& f, const QColor& color)
{
  const float alpha = static_cast<float>(color.alphaF());
  f.glClearColor(static_cast<float>(color.redF()) * alpha, static_cast<float>(color.greenF()) * alpha,
                 static_cast<float>(color.blueF()) * alpha, alpha);
  f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace

Map_graphics_viewport::Map_graphics_viewport(Draw draw) : draw_(std::move(draw)) {}

Map_graphics_viewport::~Map_graphics_viewport() = default;

bool Map_graphics_viewport::fills_window_of(const QGraphicsView& view) const
{
  if (!view.isWindow() || view.viewport() != this || geometry() != view.rect())
    return false;
  // Scroll bars, a corner widget or a widget over the viewport would be
  // lost from a frame that only the viewport drew.
  for (const QObject* child : view.children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget && widget != this && widget->isVisible())
      return false;
  }
  for (const QObject* child : children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget && widget->isVisible())
      return false;
  }
  return true;
}

bool Map_graphics_viewport::present()
{
  QWindow* window = this->window() ? this->window()->windowHandle() : nullptr;
  QOpenGLContext* gl = context();
  if (!window || !window->isExposed() || !isValid() || !gl)
    return false;
  if (!gl->makeCurrent(window)) {
    makeCurrent();
    return false;
  }
  bind_window_frame_buffer(*gl);
  QOpenGLFunctions* f = gl->functions();
  f->glDisable(GL_SCISSOR_TEST);
  f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  f->glDepthMask(GL_TRUE);
  f->glStencilMask(0xff);
  paint_bound_frame_buffer_(*f);
  gl->swapBuffers(window);
  // Back on the widget's own surface and frame buffer, as Qt left them.
  makeCurrent();
  behind_ = true;
  emit frameSwapped();
  return true;
}

void Map_graphics_viewport::paintGL()
{
  // Only a grab calls this (the view paints the viewport itself): the grab
  // must see the frame the window shows.
  if (!behind_)
    return;
  paint_bound_frame_buffer_(*context()->functions());
  behind_ = false;
}

void Map_graphics_viewport::paint_bound_frame_buffer_(QOpenGLFunctions& f)
{
  // The core map and the painter each set the GL viewport they draw in.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  clear_to(f, palette().color(QPalette::Window));
  if (!paint_device_ || paint_device_->size() != pixels)
    paint_device_ = std::make_unique<QOpenGLPaintDevice>(pixels);
  paint_device_->setDevicePixelRatio(ratio);
  // Its own paint device rather than the widget: a grab redirects the
  // widget's painters to the image it makes.
  QPainter painter(paint_device_.get());
  draw_(painter);
}

} // namespace Gavlin
