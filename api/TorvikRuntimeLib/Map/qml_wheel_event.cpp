// Wheel positions are truncated toward zero, as the map's integer
// conversions take them.
#include "qml_wheel_event.h"

#include "qml_map.h"

#include <QQmlEngine>

QmlWheelEvent::QmlWheelEvent(QWheelEvent& event, const QmlMap* map, QObject* parent)
    : QmlInputEvent(parent), event_(event)
{
  if (map && map->rtMap())
    mapPoint_ = map->rtMap()->toMapPoint(x(), y());
}

int QmlWheelEvent::x() const { return static_cast<int>(event_.position().x()); }
int QmlWheelEvent::y() const { return static_cast<int>(event_.position().y()); }

QmlPoint* QmlWheelEvent::mapPoint() const
{
  auto* point = new QmlPoint(mapPoint_, nullptr);
  QQmlEngine::setObjectOwnership(point, QQmlEngine::JavaScriptOwnership);
  return point;
}
