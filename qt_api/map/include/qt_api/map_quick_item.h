// The Qt Quick item that shows a map: it renders the core map into a frame
// buffer on the render thread, paints the map's overlays over it, pulses
// the core map every 15 ms on the application's thread and hands its input
// to the map.
//
// Ownership: the item is a Qt child of its parent item. It shows a Map it
// does not own unless the map is made its Qt child (map->setParent(item)),
// in which case the item deletes the map with itself or when its OpenGL
// context is destroyed. Any other map must outlive the item or be deleted
// by the application; the item forgets a map that is deleted first.
// The item draws on the context Qt Quick gives it: OpenGL ES 2 or desktop
// OpenGL 2.1 and later (no environment variables or surface format needed).
#pragma once

#include <QQuickItem>

namespace Gavlin {

class Map;

class MapQuickItem : public QQuickItem {
public:
  explicit MapQuickItem(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  virtual Map* map() const = 0;

  // A child item of parent showing map; null when construction throws.
  static MapQuickItem* create(Map* map, QQuickItem* parent);
};

} // namespace Gavlin
