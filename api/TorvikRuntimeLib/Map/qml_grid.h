// The grid the map draws over itself, as QML sees it. The wrapper keeps no
// grid state: each call fetches the map's grid anew, and once its map has
// gone (after the element's reset) every call answers neutrally.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <QColor>
#include <QPointer>

namespace Gavlin {
class Grid;
class Map;
} // namespace Gavlin

class QmlGrid : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
  Q_PROPERTY(bool labelVisible READ labelVisible WRITE setLabelVisible NOTIFY labelVisibleChanged)
  Q_PROPERTY(QmlEnums::GridType gridType READ gridType WRITE setGridType NOTIFY gridTypeChanged)
  Q_PROPERTY(int levelCount READ levelCount CONSTANT)

public:
  explicit QmlGrid(QObject* parent = nullptr);
  QmlGrid(Gavlin::Map* map, QObject* parent);

  bool visible() const;
  void setVisible(bool visible);
  bool labelVisible() const;
  void setLabelVisible(bool visible);
  QmlEnums::GridType gridType() const;
  void setGridType(QmlEnums::GridType type);
  int levelCount() const;

  // Levels the grid does not have answer 0 or an invalid colour and are
  // not set.
  Q_INVOKABLE int lineWidth(int gridLevel) const;
  Q_INVOKABLE void setLineWidth(int gridLevel, int width);
  Q_INVOKABLE QColor lineColor(int gridLevel) const;
  Q_INVOKABLE void setLineColor(int gridLevel, const QColor& color);
  Q_INVOKABLE QColor labelColor(int gridLevel) const;
  Q_INVOKABLE void setLabelColor(int gridLevel, const QColor& color);

signals:
  void visibleChanged();
  void labelVisibleChanged();
  void gridTypeChanged();

private:
  Gavlin::Grid* grid() const;
  bool hasLevel(int gridLevel) const;

  QPointer<Gavlin::Map> map_;
};
