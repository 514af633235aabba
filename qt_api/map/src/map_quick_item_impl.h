// The map item: the only link between the Qt Quick scene graph and the core
// map. On the render thread it draws the core map into a frame buffer the
// size of the item in device pixels, paints the map's overlays on it and
// hands it to the scene graph as a texture; on the GUI thread its 15 ms
// timer pulses the core map and its event handlers feed the map's input.
#pragma once

#include "qt_api/map_quick_item.h"
#include "qt_api/map_view.h"

#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QTimer>

#include <atomic>
#include <memory>

class QOpenGLContext;
class QOpenGLPaintDevice;

namespace Wexo_ostrel {
namespace Map_renderer {
class Map;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Map_impl;

// A frame buffer as a scene graph texture.
class Render_target : public QSGTexture {
public:
  Render_target(const QSize& size, QOpenGLContext* context);
  ~Render_target() override;

  int textureId() const override;
  QSize textureSize() const override;
  bool hasAlphaChannel() const override { return true; }
  bool hasMipmaps() const override { return true; }
  void bind() override;

  QOpenGLFramebufferObject* frame_buffer() const { return frame_buffer_; }

private:
  QOpenGLFramebufferObject* frame_buffer_;
  QOpenGLContext* context_;
};

// Owns its target and deletes it first.
class Texture_node : public QSGSimpleTextureNode {
public:
  explicit Texture_node(Render_target* target);
  ~Texture_node() override;
  Render_target* target() const { return target_; }

private:
  Render_target* target_;
};

class Map_quick_item_impl : public MapQuickItem, public MapView {
  Q_OBJECT

public:
  Map_quick_item_impl(Map* map, QQuickItem* parent);
  ~Map_quick_item_impl() override;

  Map* map() const override { return map_; }

  int getWidth() override;
  int getHeight() override;
  void draw_requested() override;
  bool handles_touch_updates() override { return true; }
  std::shared_ptr<Wexo_ostrel::HAL::Device> device() override { return device_; }
  void release_mouse_grab() override { ungrabMouse(); }
  QObject* getParent() override { return parent(); }

  // Frame buffers made so far (tests and diagnostics).
  int frame_buffers_made() const { return frame_buffers_made_; }
  QSize frame_size() const { return frame_size_; }

signals:
  void start_timer();

protected:
  QSGNode* updatePaintNode(QSGNode* old_node, UpdatePaintNodeData* data) override;
  void geometryChanged(const QRectF& new_geometry, const QRectF& old_geometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void touchEvent(QTouchEvent* event) override;
  bool event(QEvent* event) override { return QQuickItem::event(event); }
  // The item leaves its window: the map's GPU objects go now, on the
  // thread that owns the window's OpenGL context.
  void releaseResources() override;

private slots:
  void run_();
  void cleanup_();
  void on_map_destroyed_();

private:
  // Disposes of the node and returns null: the frame failed.
  QSGNode* drop_frame_(Texture_node* node, QOpenGLFramebufferObject* bound);

  // Whether the map is the item's Qt child, which the item then deletes.
  bool owns_map_() const;

  // Releases every GPU object of the map (its layers' buffers, the
  // pipeline's programs and textures, the disposals waiting for a frame)
  // on the render thread, with the window's context current, and waits for
  // it; the map is paused until the item draws again. Without a window or
  // a scene graph there is nothing to release on.
  void release_map_resources_();

  Map* map_ = nullptr;
  Map_impl* map_impl_ = nullptr;
  QOpenGLPaintDevice* paint_device_ = nullptr;
  std::weak_ptr<Wexo_ostrel::Map_renderer::Map> core_map_;
  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
  QTimer* pulse_timer_ = nullptr;
  bool timer_started_ = false;
  // Set and cleared on the render thread, read on the GUI thread too.
  std::atomic<bool> cleanup_connected_{false};
  // The map's GPU objects were released while it kept its item: the next
  // frame starts the map again.
  std::atomic<bool> released_{false};
  int frame_buffers_made_ = 0;
  QSize frame_size_;
};

} // namespace Gavlin
