// The map graphics view behind the public class: sets up the OpenGL
// viewport and the scene, maps the view's wheel events into the scene and
// makes the viewport's context current for the map.
#pragma once

#include "qt_api/map_graphics_view.h"

#include <QThread>

namespace Gavlin {

class Map_graphics_scene;

class Map_graphics_view_impl : public MapGraphicsView {
  Q_OBJECT

public:
  Map_graphics_view_impl(Map* map, QWidget* parent);
  ~Map_graphics_view_impl() override;

  Map* map() const override;

  // The scene's rectangle, and with it the core map's size.
  virtual void set_scene_rect(qreal x, qreal y, qreal width, qreal height);
  // Makes the viewport's context current; only on the thread that made this
  // view and while the viewport is a valid OpenGL widget.
  virtual void make_context_current();

  Map_graphics_scene* graphics_scene() const { return scene_; }

protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  Map_graphics_scene* scene_ = nullptr;
  // Each view keeps the thread that made it: views made on other threads
  // later must not take the context away from this one.
  Qt::HANDLE creating_thread_ = nullptr;
};

} // namespace Gavlin
