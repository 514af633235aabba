// The read-only values a solve hands back: routes with their totals and
// turn-by-turn directions, the directions' events and texts, the solver's
// messages, and the explanation of a solve condition. Each wrapper holds a
// copy of its value; list elements are new wrappers per read, owned by the
// QML engine, and an index out of range reads an empty value.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/route.h>
#include <qt_api/solve_condition.h>
#include <qt_api/tn_message.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>

class QmlEnvelope;
class QmlGeometry;
class QmlGraphic;
class QmlRouteTaskParameters;

class QmlDirectionsString : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::DirectionsStringType directionsStringType READ directionsStringType CONSTANT)
  Q_PROPERTY(QString typeString READ typeString CONSTANT)
  Q_PROPERTY(QString value READ value CONSTANT)

public:
  explicit QmlDirectionsString(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlDirectionsString(const Gavlin::DirectionsString& value, QObject* parent) : QmlObject(parent), value_(value) {}

  QmlEnums::DirectionsStringType directionsStringType() const
  {
    return static_cast<QmlEnums::DirectionsStringType>(value_.directionsStringType());
  }
  QString typeString() const
  {
    return Gavlin::DirectionsString::DirectionsStringTypeToQString(value_.directionsStringType());
  }
  QString value() const { return value_.value(); }

private:
  Gavlin::DirectionsString value_;
};

class QmlDirectionsEvent : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString eta READ eta CONSTANT)
  Q_PROPERTY(QmlGeometry* geometry READ geometry CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlDirectionsString> directionsStrings READ directionsStrings CONSTANT)

public:
  explicit QmlDirectionsEvent(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlDirectionsEvent(const Gavlin::DirectionsEvent& value, QObject* parent) : QmlObject(parent), value_(value) {}

  // Milliseconds since the epoch as decimal text.
  QString eta() const { return QString::number(value_.eta()); }
  QmlGeometry* geometry() const;
  QQmlListProperty<QmlDirectionsString> directionsStrings();

private:
  Gavlin::DirectionsEvent value_;
  QList<Gavlin::DirectionsString> strings_;
};

class QmlRoutingDirection : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(double length READ length CONSTANT)
  Q_PROPERTY(double time READ time CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(QString eta READ eta CONSTANT)
  Q_PROPERTY(QmlGeometry* geometry READ geometry CONSTANT)
  Q_PROPERTY(QmlEnums::RoutingManeuver maneuver READ maneuver CONSTANT)
  Q_PROPERTY(QString maneuverString READ maneuverString CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlDirectionsString> directionsStrings READ directionsStrings CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlDirectionsEvent> directionsEvents READ directionsEvents CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlRoutingDirection(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlRoutingDirection(const Gavlin::RoutingDirection& value, QObject* parent) : QmlObject(parent), value_(value) {}

  // Reads one entry of a solve answer's directions features.
  void setJson(const QVariantMap& json) override;

  double length() const { return value_.length(); }
  double time() const { return value_.time(); }
  QString text() const { return value_.text(); }
  // Milliseconds since the epoch as decimal text.
  QString eta() const { return QString::number(value_.eta()); }
  QmlGeometry* geometry() const;
  QmlEnums::RoutingManeuver maneuver() const { return static_cast<QmlEnums::RoutingManeuver>(value_.maneuver()); }
  QString maneuverString() const { return Gavlin::RoutingDirection::RoutingManeuverToString(value_.maneuver()); }
  QQmlListProperty<QmlDirectionsString> directionsStrings();
  QQmlListProperty<QmlDirectionsEvent> directionsEvents();

private:
  Gavlin::RoutingDirection value_;
  QList<Gavlin::DirectionsString> strings_;
  QList<Gavlin::DirectionsEvent> events_;
};

class QmlRoute : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlGraphic* route READ route CONSTANT)
  Q_PROPERTY(int routeId READ routeId CONSTANT)
  Q_PROPERTY(QString routeName READ routeName CONSTANT)
  Q_PROPERTY(double totalMinutes READ totalMinutes CONSTANT)
  Q_PROPERTY(double totalDriveMinutes READ totalDriveMinutes CONSTANT)
  Q_PROPERTY(double totalMiles READ totalMiles CONSTANT)
  Q_PROPERTY(double totalKilometers READ totalKilometers CONSTANT)
  Q_PROPERTY(double totalWaitMinutes READ totalWaitMinutes CONSTANT)
  Q_PROPERTY(double totalViolationMinutes READ totalViolationMinutes CONSTANT)
  Q_PROPERTY(double totalStopMinutes READ totalStopMinutes CONSTANT)
  Q_PROPERTY(QmlEnvelope* envelope READ envelope CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlRoutingDirection> routingDirections READ routingDirections CONSTANT)

public:
  explicit QmlRoute(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlRoute(const Gavlin::Route& value, QObject* parent) : QmlObject(parent), value_(value) {}

  // The route's shape as a graphic; null for an empty route.
  QmlGraphic* route() const;
  int routeId() const { return value_.routeId(); }
  QString routeName() const { return value_.routeName(); }
  double totalMinutes() const { return value_.totalMinutes(); }
  double totalDriveMinutes() const { return value_.totalDriveMinutes(); }
  double totalMiles() const { return value_.totalMiles(); }
  double totalKilometers() const { return value_.totalKilometers(); }
  double totalWaitMinutes() const { return value_.totalWaitMinutes(); }
  double totalViolationMinutes() const { return value_.totalViolationMinutes(); }
  double totalStopMinutes() const { return value_.totalStopMinutes(); }
  QmlEnvelope* envelope() const;
  QQmlListProperty<QmlRoutingDirection> routingDirections();

  // The route's total of a cost attribute, as the solve reported it.
  Q_INVOKABLE double totalCost(const QString& name) const { return value_.totalCost(name); }

private:
  Gavlin::Route value_;
  QList<Gavlin::RoutingDirection> directions_;
};

class QmlTNMessage : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int type READ type CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlTNMessage(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlTNMessage(const Gavlin::TNMessage& value, QObject* parent) : QmlObject(parent), value_(value) {}

  void setJson(const QVariantMap& json) override;
  int type() const { return value_.type(); }
  QString description() const { return value_.description(); }

private:
  Gavlin::TNMessage value_;
};

class QmlSolveCondition : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::SolveCode solveCode READ solveCode CONSTANT)
  Q_PROPERTY(QList<int> details READ details CONSTANT)

public:
  // An unknown error without details.
  explicit QmlSolveCondition(QObject* parent = nullptr);
  QmlSolveCondition(Gavlin::SolveCondition* condition, QObject* parent);

  const QObject* rtObject() const override { return condition_; }
  QObject* rtObject() override { return condition_; }

  QmlEnums::SolveCode solveCode() const;
  QList<int> details() const;

  // The texts that explain the condition, naming the stops, attribute
  // parameter values or length units of the given parameters; empty for
  // null or for parameters that have no public object yet.
  Q_INVOKABLE QStringList messagesForCondition(QmlRouteTaskParameters* routeTaskParameters) const;

private:
  QPointer<Gavlin::SolveCondition> condition_;
};
