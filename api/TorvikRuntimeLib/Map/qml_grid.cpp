// The public grid throws for levels it lacks; QML calls never do, so the
// level is checked here first.
#include "qml_grid.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/grid.h>
#include <qt_api/map.h>

QmlGrid::QmlGrid(QObject* parent) : QmlObject(parent) {}

QmlGrid::QmlGrid(Gavlin::Map* map, QObject* parent) : QmlObject(parent), map_(map) {}

Gavlin::Grid* QmlGrid::grid() const { return map_ ? map_->grid() : nullptr; }

bool QmlGrid::hasLevel(int gridLevel) const {
  Gavlin::Grid* g = grid();
  if (g && gridLevel >= 0 && gridLevel < g->levelCount())
    return true;
  qCWarning(QML_MAP) << Q_FUNC_INFO << "No grid level" << gridLevel;
  return false;
}

bool QmlGrid::visible() const {
  Gavlin::Grid* g = grid();
  return g && g->visible();
}

void QmlGrid::setVisible(bool visible) {
  Gavlin::Grid* g = grid();
  if (!g || g->visible() == visible)
    return;
  g->setVisible(visible);
  emit visibleChanged();
}

bool QmlGrid::labelVisible() const {
  Gavlin::Grid* g = grid();
  return g && g->labelVisible();
}

void QmlGrid::setLabelVisible(bool visible) {
  Gavlin::Grid* g = grid();
  if (!g || g->labelVisible() == visible)
    return;
  g->setLabelVisible(visible);
  emit labelVisibleChanged();
}

QmlEnums::GridType QmlGrid::gridType() const {
  Gavlin::Grid* g = grid();
  return static_cast<QmlEnums::GridType>(g ? static_cast<int>(g->gridType()) : 0);
}

void QmlGrid::setGridType(QmlEnums::GridType type) {
  Gavlin::Grid* g = grid();
  if (!g || gridType() == type)
    return;
  g->setGridType(static_cast<Gavlin::GridType>(type));
  emit gridTypeChanged();
}

int QmlGrid::levelCount() const {
  Gavlin::Grid* g = grid();
  return g ? g->levelCount() : 0;
}

int QmlGrid::lineWidth(int gridLevel) const { return hasLevel(gridLevel) ? grid()->lineWidth(gridLevel) : 0; }

void QmlGrid::setLineWidth(int gridLevel, int width) {
  if (hasLevel(gridLevel))
    grid()->setLineWidth(gridLevel, width);
}

QColor QmlGrid::lineColor(int gridLevel) const { return hasLevel(gridLevel) ? grid()->lineColor(gridLevel) : QColor(); }

void QmlGrid::setLineColor(int gridLevel, const QColor& color) {
  if (hasLevel(gridLevel))
    grid()->setLineColor(gridLevel, color);
}

QColor QmlGrid::labelColor(int gridLevel) const {
  return hasLevel(gridLevel) ? grid()->labelColor(gridLevel) : QColor();
}

void QmlGrid::setLabelColor(int gridLevel, const QColor& color) {
  if (hasLevel(gridLevel))
    grid()->setLabelColor(gridLevel, color);
}
