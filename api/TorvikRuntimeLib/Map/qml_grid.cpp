// The public grid throws for levels it lacks; QML calls never do, so the
// level is checked here first.
#include "qml_grid.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/grid.h>
#include <qt_api/map.h>

#include <exception>

namespace {

// The public grid throws for what it refuses; QML calls never do.
template <typename F, typename T>
T guarded(const char* what, F&& call, T neutral)
{
  // T is deduced from neutral, and the result of call() is converted to it. A setter therefore
  // passes a lambda returning true with false as neutral, which tells the caller whether the grid
  // accepted the value.
  try {
    return call();
  } catch (const std::exception& e) {
    qCWarning(QML_MAP) << what << e.what();
  } catch (...) {
    qCWarning(QML_MAP) << what << "refused by the grid";
  }
  return neutral;
}

} // namespace

QmlGrid::QmlGrid(QObject* parent) : QmlObject(parent) {}

QmlGrid::QmlGrid(Gavlin::Map* map, QObject* parent) : QmlObject(parent), map_(map) {}

// Asked of the map on each call instead of being kept, so a grid pointer is not held between
// calls. It is null without a map, which callers must allow for.
Gavlin::Grid* QmlGrid::grid() const { return map_ ? map_->grid() : nullptr; }

// With 5 levels, 0 to 4 pass, while -1 and 5 are logged and refused. Without a grid levelCount()
// is 0, so no level passes; this is why the per-level methods use grid() without a null check.
bool QmlGrid::hasLevel(int gridLevel) const
{
  if (gridLevel >= 0 && gridLevel < levelCount())
    return true;
  qCWarning(QML_MAP) << Q_FUNC_INFO << "No grid level" << gridLevel;
  return false;
}

bool QmlGrid::visible() const
{
  Gavlin::Grid* g = grid();
  return g && guarded(
                  Q_FUNC_INFO, [g] { return g->visible(); }, false);
}

void QmlGrid::setVisible(bool visible)
{
  Gavlin::Grid* g = grid();
  // A failed read counts as false here, so writing false after one returns early without reaching
  // the grid.
  if (!g || this->visible() == visible)
    return;
  // The signal follows only if the grid took the value without throwing, so bindings are not told
  // of a refused change.
  if (guarded(
          Q_FUNC_INFO,
          [&] {
            g->setVisible(visible);
            return true;
          },
          false))
    emit visibleChanged();
}

bool QmlGrid::labelVisible() const
{
  Gavlin::Grid* g = grid();
  return g && guarded(
                  Q_FUNC_INFO, [g] { return g->labelVisible(); }, false);
}

void QmlGrid::setLabelVisible(bool visible)
{
  Gavlin::Grid* g = grid();
  if (!g || labelVisible() == visible)
    return;
  if (guarded(
          Q_FUNC_INFO,
          [&] {
            g->setLabelVisible(visible);
            return true;
          },
          false))
    emit labelVisibleChanged();
}

// The type travels as an int because the two enums are matched by number. Without a grid, or when
// reading throws, the result is the value 0.
QmlEnums::GridType QmlGrid::gridType() const
{
  Gavlin::Grid* g = grid();
  return static_cast<QmlEnums::GridType>(g ? guarded(
                                                 Q_FUNC_INFO, [g] { return static_cast<int>(g->gridType()); }, 0)
                                           : 0);
}

void QmlGrid::setGridType(QmlEnums::GridType type)
{
  Gavlin::Grid* g = grid();
  if (!g || gridType() == type)
    return;
  // The enum argument can hold a number that names no grid type, so it is checked before the cast
  // to the public enum.
  if (!isQmlEnumValue(type)) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Invalid grid type:" << static_cast<int>(type);
    return;
  }
  if (guarded(
          Q_FUNC_INFO,
          [&] {
            g->setGridType(static_cast<Gavlin::GridType>(type));
            return true;
          },
          false))
    emit gridTypeChanged();
}

// Returning 0 on failure also closes the per-level methods, since hasLevel() depends on this
// count.
int QmlGrid::levelCount() const
{
  Gavlin::Grid* g = grid();
  return g ? guarded(
                 Q_FUNC_INFO, [g] { return g->levelCount(); }, 0)
           : 0;
}

int QmlGrid::lineWidth(int gridLevel) const
{
  return hasLevel(gridLevel) ? guarded(
                                   Q_FUNC_INFO, [&] { return grid()->lineWidth(gridLevel); }, 0)
                             : 0;
}

// The width is passed on unchecked; if the grid throws for it, the result is a logged warning. No
// signal is emitted either way.
void QmlGrid::setLineWidth(int gridLevel, int width)
{
  if (hasLevel(gridLevel))
    guarded(
        Q_FUNC_INFO,
        [&] {
          // The lambda needs a return value because guarded() returns what the call gives; here
          // the result is ignored.
          grid()->setLineWidth(gridLevel, width);
          return true;
        },
        false);
}

// A missing level or a throw gives a default QColor, whose isValid() is false, so it can be told
// apart from a real black.
QColor QmlGrid::lineColor(int gridLevel) const
{
  return hasLevel(gridLevel) ? guarded(
                                   Q_FUNC_INFO, [&] { return grid()->lineColor(gridLevel); }, QColor())
                             : QColor();
}

void QmlGrid::setLineColor(int gridLevel, const QColor& color)
{
  if (hasLevel(gridLevel))
    guarded(
        Q_FUNC_INFO,
        [&] {
          grid()->setLineColor(gridLevel, color);
          return true;
        },
        false);
}

// The level is checked first, so a bad one is logged by hasLevel() and the grid is not asked for
// its colour.
QColor QmlGrid::labelColor(int gridLevel) const
{
  return hasLevel(gridLevel) ? guarded(
                                   Q_FUNC_INFO, [&] { return grid()->labelColor(gridLevel); }, QColor())
                             : QColor();
}

// An invalid colour is not filtered out here but handed to the grid as it is; for a missing level
// the call ends with the warning alone.
void QmlGrid::setLabelColor(int gridLevel, const QColor& color)
{
  if (hasLevel(gridLevel))
    guarded(
        Q_FUNC_INFO,
        [&] {
          grid()->setLabelColor(gridLevel, color);
          return true;
        },
        false);
}
