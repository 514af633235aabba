// The QML "PositionSource" is not a QGeoPositionInfoSource, yet the map's
// position display and position layer take one. This adapter is a
// QGeoPositionInfoSource that drives a QML position source through its QML
// interface (properties, signals and invokable methods) and turns its
// position changes into positionUpdated, and its errors into error. It never
// owns the QML source, and
// holds it through a QPointer, so a source QML deleted first leaves an adapter
// that answers neutrally.
#pragma once

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QPointer>

class QmlPositionSource : public QGeoPositionInfoSource {
  Q_OBJECT

public:
  QmlPositionSource(QObject* declarativeSource, QObject* parent);
  ~QmlPositionSource() override;

  QObject* declarativeSource() const { return source_; }
  void disconnectSignals();

  // Replaces the adapter held in `adapter` by one over `source` (none for
  // null or for an object that is no QML "PositionSource", which is logged).
  // hand_over(new adapter or null) runs while the old adapter still lives,
  // so its user never holds a deleted source; the old one is deleted after.
  // False, with nothing done, when the adapter already drives `source`.
  template <typename HandOver>
  static bool replace(QPointer<QmlPositionSource>& adapter, QObject* source, QObject* owner,
                      const QLoggingCategory& category, HandOver hand_over);

  // The argument is ignored: the last valid position the source reported.
  QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
  PositioningMethods supportedPositioningMethods() const override;
  int minimumUpdateInterval() const override;
  // The QML source's own error ("sourceError"), read by its key names.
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
  void onSourceErrorChanged();

private:
  void invoke(const char* method) const;

  QPointer<QObject> source_;
  QGeoPositionInfo last_;
  QMetaObject::Connection position_connection_;
  QMetaObject::Connection active_connection_;
  QMetaObject::Connection error_connection_;
};

template <typename HandOver>
bool QmlPositionSource::replace(QPointer<QmlPositionSource>& adapter, QObject* source, QObject* owner,
                                const QLoggingCategory& category, HandOver hand_over)
{
  if (adapter && adapter->declarativeSource() == source)
    return false;
  QmlPositionSource* old = adapter;
  adapter = nullptr;
  if (source) {
    if (source->inherits("QDeclarativePositionSource"))
      adapter = new QmlPositionSource(source, owner);
    else
      qCCritical(category) << "Not a QDeclarativePositionSource";
  }
  hand_over(adapter.data());
  delete old;
  return true;
}
