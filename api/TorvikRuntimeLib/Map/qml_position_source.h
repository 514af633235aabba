// The QML "PositionSource" is not a QGeoPositionInfoSource, yet the map's
// position display and position layer take one. This adapter is a
// QGeoPositionInfoSource that drives a QML position source through its QML
// interface (properties, signals and invokable methods) and turns its
// position changes into positionUpdated. It never owns the QML source, and
// holds it through a QPointer, so a source QML deleted first leaves an adapter
// that answers neutrally.
#pragma once

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>

class QmlPositionSource : public QGeoPositionInfoSource {
  Q_OBJECT

public:
  QmlPositionSource(QObject* declarativeSource, QObject* parent);
  ~QmlPositionSource() override;

  QObject* declarativeSource() const { return source_; }
  void disconnectSignals();

  // The argument is ignored: the last valid position the source reported.
  QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
  PositioningMethods supportedPositioningMethods() const override;
  int minimumUpdateInterval() const override;
  // The QML source reports its errors to QML itself; this side has none.
  Error error() const override;

signals:
  void activeChanged(bool active);

public slots:
  void startUpdates() override;
  void stopUpdates() override;
  // The QML source takes no timeout: it is not passed on.
  void requestUpdate(int timeout) override;
  void requestUpdate() { requestUpdate(0); }

private slots:
  void onPositionChanged();
  void onActiveChanged();

private:
  void invoke(const char* method) const;

  QPointer<QObject> source_;
  QGeoPositionInfo last_;
  QMetaObject::Connection position_connection_;
  QMetaObject::Connection active_connection_;
};
