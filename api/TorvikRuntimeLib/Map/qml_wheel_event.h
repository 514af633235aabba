// A wheel event for QML: the position truncated to whole pixels, the
// deltas and the map point there.
#pragma once

#include "qml_input_event.h"

#include <TorvikRuntimeLib/Geometry/qml_point.h>

#include <QPoint>
#include <QWheelEvent>

class QmlMap;

// Positions and deltas are read from the event at each call, while the map point is worked out
// once in the constructor.
class QmlWheelEvent : public QmlInputEvent {
  Q_OBJECT
  Q_PROPERTY(int x READ x CONSTANT)
  Q_PROPERTY(int y READ y CONSTANT)
  Q_PROPERTY(QPoint pixelDelta READ pixelDelta CONSTANT)
  Q_PROPERTY(QPoint angleDelta READ angleDelta CONSTANT)
  Q_PROPERTY(int buttons READ buttons CONSTANT)
  Q_PROPERTY(double mapX READ mapX CONSTANT)
  Q_PROPERTY(double mapY READ mapY CONSTANT)
  Q_PROPERTY(QmlPoint* mapPoint READ mapPoint CONSTANT)

public:
  // The event is kept by reference and must outlive this object. Without a map the map point stays
  // a default Gavlin::Point.
  QmlWheelEvent(QWheelEvent& event, const QmlMap* map, QObject* parent = nullptr);

  const QInputEvent& inputEvent() const override { return event_; }
  QInputEvent& inputEvent() override { return event_; }

  int x() const;
  int y() const;
  QPoint pixelDelta() const { return event_.pixelDelta(); }
  QPoint angleDelta() const { return event_.angleDelta(); }
  int buttons() const { return static_cast<int>(event_.buttons()); }
  double mapX() const { return mapPoint_.x(); }
  double mapY() const { return mapPoint_.y(); }
  // Each read makes a new wrapper of the stored point, owned by the JavaScript engine, so changing
  // it does not affect the event.
  QmlPoint* mapPoint() const;

private:
  QWheelEvent& event_;
  Gavlin::Point mapPoint_;
};
