// The Qt Quick item that shows a map: it renders the core map into a frame
// buffer on the render thread, paints the map's overlays over it, pulses
// the core map every 15 ms on the application's thread and hands its input
// to the map.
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

}  // namespace Gavlin
