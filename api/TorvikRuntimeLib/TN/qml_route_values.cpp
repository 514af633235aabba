// Lists are cached on the first read that finds them filled.
#include "qml_route_values.h"

#include "qml_route_task_parameters.h"
#include "qml_value_lists.h"

#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Gives QML access to the geometries, lists and messages inside solve values. Geometries and
// envelopes are built without a parent on each read and handed to the QML engine. Lists are copied
// from the held value into a member list, and the list property then works on that copy, so
// replacing the value means clearing the copies. The solve condition differs: it refers to a
// public object that can be null, and its readers check for that.
QmlGeometry* QmlDirectionsEvent::geometry() const
{
  return engineOwned(QmlGeometryFactory::create(value_.geometry(), nullptr));
}

QQmlListProperty<QmlDirectionsString> QmlDirectionsEvent::directionsStrings()
{
  return QmlValueLists::over<QmlDirectionsString>(
      this, QmlValueLists::cached(strings_, [this] { return value_.directionsStrings(); }));
}

void QmlRoutingDirection::setJson(const QVariantMap& json)
{
  value_.fromJson(JsonUtility::toString(json));
  // Both lists were filled from the former value. Left in place, they would go on showing its
  // texts and events beside the new length and geometry.
  strings_.clear();
  events_.clear();
}

QmlGeometry* QmlRoutingDirection::geometry() const
{
  return engineOwned(QmlGeometryFactory::create(value_.geometry(), nullptr));
}

QQmlListProperty<QmlDirectionsString> QmlRoutingDirection::directionsStrings()
{
  return QmlValueLists::over<QmlDirectionsString>(
      this, QmlValueLists::cached(strings_, [this] { return value_.directionsStrings(); }));
}

QQmlListProperty<QmlDirectionsEvent> QmlRoutingDirection::directionsEvents()
{
  return QmlValueLists::over<QmlDirectionsEvent>(
      this, QmlValueLists::cached(events_, [this] { return value_.directionsEvents(); }));
}

QmlGraphic* QmlRoute::route() const { return getWrapper<Gavlin::Graphic, QmlGraphic>(value_.route(), nullptr); }

QmlEnvelope* QmlRoute::envelope() const { return engineOwned(new QmlEnvelope(value_.envelope(), nullptr)); }

QQmlListProperty<QmlRoutingDirection> QmlRoute::routingDirections()
{
  return QmlValueLists::over<QmlRoutingDirection>(
      this, QmlValueLists::cached(directions_, [this] { return value_.routingDirections(); }));
}

// Nothing to clear here, since a message keeps no list copied from its value.
void QmlTNMessage::setJson(const QVariantMap& json) { value_.fromJson(JsonUtility::toString(json)); }

QmlSolveCondition::QmlSolveCondition(QObject* parent) : QmlObject(parent), condition_(new Gavlin::SolveCondition(this))
{
  setupNewRtPtr(condition_);
}

// Borrows the condition without taking ownership; the QPointer turns null when it is destroyed.
QmlSolveCondition::QmlSolveCondition(Gavlin::SolveCondition* condition, QObject* parent)
    : QmlObject(parent), condition_(condition)
{
}

QmlEnums::SolveCode QmlSolveCondition::solveCode() const
{
  // A missing condition reads as an unknown error, never as a success.
  return condition_ ? static_cast<QmlEnums::SolveCode>(condition_->solveCode()) : QmlEnums::SolveCodeUnknownError;
}

QList<int> QmlSolveCondition::details() const { return condition_ ? condition_->details() : QList<int>(); }

QStringList QmlSolveCondition::messagesForCondition(QmlRouteTaskParameters* routeTaskParameters) const
{
  Gavlin::RouteTaskParameters* parameters =
      routeTaskParameters ? routeTaskParameters->rtRouteTaskParameters() : nullptr;
  // Three cases end in an empty list: no condition, a null argument, and a wrapper whose public
  // parameters are null.
  if (!condition_ || !parameters)
    return {};
  return condition_->messagesForCondition(parameters);
}
