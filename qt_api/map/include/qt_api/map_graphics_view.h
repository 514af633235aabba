// The Qt Widgets view that shows a map: a QGraphicsView whose viewport is a
// QOpenGLWidget. The core map draws straight into the viewport's context
// from the scene's background, the map's overlays are painted over it with
// the same painter, a 15 ms timer pulses the core map, and mouse, wheel, key
// and touch input reach the map through the graphics scene.
//
// Ownership: the caller or the parent widget owns the view; the view owns
// its viewport and scene. The map is not the view's, with one exception:
// when the viewport's OpenGL context is about to be destroyed (the view is
// deleted, or the viewport moves to another window) the view deletes the
// map it shows, and map() turns null. A map the application deletes first
// is forgotten by the view and never deleted a second time.
//
// A program that uses the view links Qt5::Widgets and has a QApplication.
#pragma once

#include <QGraphicsView>

namespace Gavlin {

class Map;

class MapGraphicsView : public QGraphicsView {
public:
  // A view of map with parent; null when construction throws.
  static MapGraphicsView* create(Map* map, QWidget* parent);

  ~MapGraphicsView() override = default;

  // The map given at creation; null once it was destroyed.
  virtual Map* map() const = 0;

protected:
  explicit MapGraphicsView(QWidget* parent) : QGraphicsView(parent) {}
};

} // namespace Gavlin
