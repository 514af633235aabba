// QML's copy of a span of time, as the map element takes and gives its
// time window. The wrapper owns its extent: nothing it is made from or
// handed to can leave it pointing at a deleted one.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/time_info.h>

class QmlTimeExtent : public QmlObject {
  Q_OBJECT

public:
  explicit QmlTimeExtent(QObject* parent = nullptr);
  // A copy of extent (an empty span for null).
  QmlTimeExtent(const Gavlin::TimeExtent* extent, QObject* parent);

  Gavlin::TimeExtent* rtTimeExtent() const { return extent_; }
  const QObject* rtObject() const override { return extent_; }
  QObject* rtObject() override { return extent_; }

private:
  Gavlin::TimeExtent* extent_;
};
