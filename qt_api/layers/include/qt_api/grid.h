// The map's grid settings: which grid the map draws over its layers, its
// visibility and the style of each of its levels. A grid not bound to a
// map answers neutral values and has no levels.
#pragma once

#include <QColor>

#include "qt_api/object.h"

namespace Gavlin {

class Grid_impl;

enum GridType { GridTypeNone = 0, GridTypeUtm = 1, GridTypeMgrs = 2, GridTypeUsng = 3, GridTypeLatLong = 4 };

class Grid : public Object {
  Q_OBJECT
public:
  explicit Grid(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  Grid(Grid_impl* impl, QObject* parent);

  GridType gridType() const;
  GridType type() const { return gridType(); }
  void setGridType(GridType type);
  void setType(GridType type) { setGridType(type); }

  bool visible() const;
  void setVisible(bool visible);
  int levelCount() const;
  bool labelVisible() const;
  void setLabelVisible(bool visible);

  // The getters leave the level check to the grid layer, which throws for
  // a level it does not have.
  QColor lineColor(int level) const;
  QColor labelColor(int level) const;
  int lineWidth(int level) const;
  // Throw Exception for a level outside 0 .. levelCount() − 1.
  void setLineColor(int level, const QColor& color);
  void setLabelColor(int level, const QColor& color);
  void setLineWidth(int level, int width);

private:
  Grid_impl* impl_;
};

} // namespace Gavlin
