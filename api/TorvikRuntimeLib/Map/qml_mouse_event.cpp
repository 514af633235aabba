// The map point is taken when the event object is made, from the map's
// extent of that moment.
#include "qml_mouse_event.h"

#include "qml_map.h"

#include <QQmlEngine>

QmlMouseEvent::QmlMouseEvent(QMouseEvent& event, const QmlMap* map, QObject* parent)
    : QmlInputEvent(parent), event_(event)
{
  if (map && map->rtMap())
    mapPoint_ = map->rtMap()->toMapPoint(event.x(), event.y());
}

QmlPoint* QmlMouseEvent::mapPoint() const
{
  auto* point = new QmlPoint(mapPoint_, nullptr);
  QQmlEngine::setObjectOwnership(point, QQmlEngine::JavaScriptOwnership);
  return point;
}
