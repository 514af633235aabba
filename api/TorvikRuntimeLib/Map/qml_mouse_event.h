// A mouse event for QML: element pixels, buttons and the map point under
// the cursor at the moment the event arrived.
#pragma once

#include "qml_input_event.h"

#include <TorvikRuntimeLib/Geometry/qml_point.h>

#include <QMouseEvent>

class QmlMap;

class QmlMouseEvent : public QmlInputEvent {
  Q_OBJECT
  Q_PROPERTY(int x READ x CONSTANT)
  Q_PROPERTY(int y READ y CONSTANT)
  Q_PROPERTY(int button READ button CONSTANT)
  Q_PROPERTY(int buttons READ buttons CONSTANT)
  Q_PROPERTY(double mapX READ mapX CONSTANT)
  Q_PROPERTY(double mapY READ mapY CONSTANT)
  Q_PROPERTY(QmlPoint* mapPoint READ mapPoint CONSTANT)

public:
  // Without a map element the map point stays empty.
  QmlMouseEvent(QMouseEvent& event, const QmlMap* map, QObject* parent = nullptr);

  const QInputEvent& inputEvent() const override { return event_; }
  QInputEvent& inputEvent() override { return event_; }

  int x() const { return event_.x(); }
  int y() const { return event_.y(); }
  int button() const { return static_cast<int>(event_.button()); }
  int buttons() const { return static_cast<int>(event_.buttons()); }
  double mapX() const { return mapPoint_.x(); }
  double mapY() const { return mapPoint_.y(); }
  // A new point at each read, owned by the QML engine.
  QmlPoint* mapPoint() const;

private:
  QMouseEvent& event_;
  Gavlin::Point mapPoint_;
};
