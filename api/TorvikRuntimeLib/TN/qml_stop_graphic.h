// A stop of a route as QML holds it: a graphic with a name, the route it
// belongs to, its place in the sequence and its time window. The stop may
// belong to someone else (an input list, a result); once it is destroyed
// the wrapper reads empty values and ignores writes.
#pragma once

#include <TorvikRuntimeLib/Geometry/qml_graphic.h>

#include <qt_api/stop_graphic.h>

#include <QPointer>

class QmlStopGraphic : public QmlGraphic {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString routeName READ routeName WRITE setRouteName NOTIFY routeNameChanged)
  Q_PROPERTY(int sequence READ sequence WRITE setSequence NOTIFY sequenceChanged)
  Q_PROPERTY(QString timeWindowStart READ timeWindowStart WRITE setTimeWindowStart NOTIFY timeWindowStartChanged)
  Q_PROPERTY(QString timeWindowEnd READ timeWindowEnd WRITE setTimeWindowEnd NOTIFY timeWindowEndChanged)

public:
  explicit QmlStopGraphic(QObject* parent = nullptr);
  QmlStopGraphic(Gavlin::StopGraphic* stop, QObject* parent);
  // Null when the feature is no stop.
  QmlStopGraphic(Gavlin::Feature* feature, QObject* parent);

  Gavlin::StopGraphic* rtStopGraphic() const { return stop_; }

  void setJson(const QVariantMap& json) override;
  void emitAllChanged() override;
  // A new wrapper over a parentless copy of the stop, which the wrapper
  // then owns; null without a stop.
  Q_INVOKABLE QmlGraphic* clone() const override;

  QString name() const;
  void setName(const QString& name);
  QString routeName() const;
  void setRouteName(const QString& routeName);
  int sequence() const;
  void setSequence(int sequence);
  // Milliseconds since the epoch as decimal text; a text that is no number
  // writes 0.
  QString timeWindowStart() const;
  void setTimeWindowStart(const QString& start);
  QString timeWindowEnd() const;
  void setTimeWindowEnd(const QString& end);

signals:
  void nameChanged();
  void routeNameChanged();
  void sequenceChanged();
  void timeWindowStartChanged();
  void timeWindowEndChanged();

private:
  void emitStopChanged();

  // Guarded: the stop is often owned by an input list or a result that
  // outlives neither this wrapper nor QML's references to it.
  QPointer<Gavlin::StopGraphic> stop_;
};
