// The parameters of a route solve: the base's barriers and options plus
// stops and directions settings, and the two kinds QML declares, on-device
// (LocalRouteTaskParameters, in qml_local_route_task_parameters.h) and on a
// route service (OnlineRouteTaskParameters, here).
#pragma once

#include "qml_tn_task_parameters.h"

#include <qt_api/online_route_task_parameters.h>
#include <qt_api/route_task_parameters.h>

#include <QDateTime>
#include <QPointer>

// Declares the route parameters that QML binds to, in two layers. The abstract class holds the
// properties shared by both kinds of solve and reaches the public object only through
// rtRouteTaskParameters(), which a concrete class implements. Reads and writes pass through the
// cache helpers of the base, so they have to cope with that pointer being null. The online class
// supplies the pointer and adds the output type and the JSON form. A subclass with properties of
// its own extends emitAllChanged and calls the inherited version, so that a bulk change announces
// each level.
class QmlRouteTaskParameters : public QmlTNTaskParameters {
  Q_OBJECT
  Q_PROPERTY(bool returnDirections READ returnDirections WRITE setReturnDirections NOTIFY returnDirectionsChanged)
  Q_PROPERTY(bool returnRoutes READ returnRoutes WRITE setReturnRoutes NOTIFY returnRoutesChanged)
  Q_PROPERTY(bool returnStops READ returnStops WRITE setReturnStops NOTIFY returnStopsChanged)
  Q_PROPERTY(QmlTNFeatures* stops READ stops WRITE setStops NOTIFY stopsChanged)
  Q_PROPERTY(bool ignoreInvalidLocations READ ignoreInvalidLocations WRITE setIgnoreInvalidLocations NOTIFY
                 ignoreInvalidLocationsChanged)
  Q_PROPERTY(bool findBestSequence READ findBestSequence WRITE setFindBestSequence NOTIFY findBestSequenceChanged)
  Q_PROPERTY(bool preserveFirstStop READ preserveFirstStop WRITE setPreserveFirstStop NOTIFY preserveFirstStopChanged)
  Q_PROPERTY(bool preserveLastStop READ preserveLastStop WRITE setPreserveLastStop NOTIFY preserveLastStopChanged)
  Q_PROPERTY(bool useTimeWindows READ useTimeWindows WRITE setUseTimeWindows NOTIFY useTimeWindowsChanged)
  Q_PROPERTY(QDateTime startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
  Q_PROPERTY(
      QString directionsLanguage READ directionsLanguage WRITE setDirectionsLanguage NOTIFY directionsLanguageChanged)
  Q_PROPERTY(QString directionsStyleName READ directionsStyleName WRITE setDirectionsStyleName NOTIFY
                 directionsStyleNameChanged)
  Q_PROPERTY(QmlEnums::DirectionsLengthUnit directionsLengthUnit READ directionsLengthUnit WRITE setDirectionsLengthUnit
                 NOTIFY directionsLengthUnitChanged)
  Q_PROPERTY(QString directionsLengthUnitString READ directionsLengthUnitString NOTIFY directionsLengthUnitChanged)
  Q_PROPERTY(QString directionsTimeAttributeName READ directionsTimeAttributeName WRITE setDirectionsTimeAttributeName
                 NOTIFY directionsTimeAttributeNameChanged)

public:
  explicit QmlRouteTaskParameters(QObject* parent = nullptr) : QmlTNTaskParameters(parent) {}

  // The one link between the shared properties and a concrete public object. Implementations may
  // return null, so callers check the result or pass it on to a helper that takes the pointer.
  virtual const Gavlin::RouteTaskParameters* rtRouteTaskParameters() const = 0;
  virtual Gavlin::RouteTaskParameters* rtRouteTaskParameters() = 0;
  // Both overloads forward to the route accessor, so the base and this class work on the same
  // object and a subclass has a single pair to override.
  const Gavlin::TNTaskParameters* rtTNTaskParameters() const override { return rtRouteTaskParameters(); }
  Gavlin::TNTaskParameters* rtTNTaskParameters() override { return rtRouteTaskParameters(); }
  void emitAllChanged() override;
  // Returns true when the name belongs to this class, otherwise the base's answer. An override
  // should pass unknown names on in the same way, or inherited entries get lost.
  bool tnFlushCacheValue(const QString& name, const QVariant& value) override;

  bool returnDirections() const;
  // Like the other setters for cached properties, it emits its signal without comparing old and
  // new value.
  void setReturnDirections(bool value);
  bool returnRoutes() const;
  void setReturnRoutes(bool value);
  bool returnStops() const;
  void setReturnStops(bool value);
  QmlTNFeatures* stops() const;
  // Takes the QML wrapper, but what is written to the parameters is the public feature set behind
  // it.
  void setStops(QmlTNFeatures* value);
  bool ignoreInvalidLocations() const;
  void setIgnoreInvalidLocations(bool value);
  bool findBestSequence() const;
  void setFindBestSequence(bool value);
  bool preserveFirstStop() const;
  void setPreserveFirstStop(bool value);
  bool preserveLastStop() const;
  void setPreserveLastStop(bool value);
  bool useTimeWindows() const;
  void setUseTimeWindows(bool value);
  QDateTime startTime() const;
  void setStartTime(const QDateTime& value);
  QString directionsLanguage() const;
  void setDirectionsLanguage(const QString& value);
  QString directionsStyleName() const;
  void setDirectionsStyleName(const QString& value);
  QmlEnums::DirectionsLengthUnit directionsLengthUnit() const;
  // A value that fails the enum check is ignored and sends no signal.
  void setDirectionsLengthUnit(QmlEnums::DirectionsLengthUnit value);
  // Derived from directionsLengthUnit and without a signal of its own: it is declared with
  // directionsLengthUnitChanged, so one emit refreshes both.
  QString directionsLengthUnitString() const;
  QString directionsTimeAttributeName() const;
  void setDirectionsTimeAttributeName(const QString& value);

signals:
  void returnDirectionsChanged();
  void returnRoutesChanged();
  void returnStopsChanged();
  void stopsChanged();
  void ignoreInvalidLocationsChanged();
  void findBestSequenceChanged();
  void preserveFirstStopChanged();
  void preserveLastStopChanged();
  void useTimeWindowsChanged();
  void startTimeChanged();
  void directionsLanguageChanged();
  void directionsStyleNameChanged();
  void directionsLengthUnitChanged();
  void directionsTimeAttributeNameChanged();
};

// Route parameters for a solve on a service, either owning a fresh public object or wrapping one
// from elsewhere. The output type bypasses the cache, so it can be set only while a public object
// exists.
class QmlOnlineRouteTaskParameters : public QmlRouteTaskParameters {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::DirectionsOutputType directionsOutputType READ directionsOutputType WRITE setDirectionsOutputType
                 NOTIFY directionsOutputTypeChanged)
  Q_PROPERTY(QString directionsOutputTypeString READ directionsOutputTypeString NOTIFY directionsOutputTypeChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // Creates and owns its public object, so the wrapper is usable from QML straight away.
  explicit QmlOnlineRouteTaskParameters(QObject* parent = nullptr);
  QmlOnlineRouteTaskParameters(Gavlin::OnlineRouteTaskParameters* parameters, QObject* parent);
  // Null when the parameters are of another kind.
  QmlOnlineRouteTaskParameters(Gavlin::TNTaskParameters* parameters, QObject* parent);

  // The QPointer converts to a plain pointer here and gives null once the object is destroyed, so
  // don't hold the result across calls that may delete it.
  const Gavlin::RouteTaskParameters* rtRouteTaskParameters() const override { return parameters_; }
  Gavlin::RouteTaskParameters* rtRouteTaskParameters() override { return parameters_; }
  // Gives the concrete type for callers that need the online members; it is const but hands out a
  // modifiable object.
  Gavlin::OnlineRouteTaskParameters* rtOnlineRouteTaskParameters() const { return parameters_; }
  void emitAllChanged() override;
  // The form fields a solve request sends.
  QVariantMap json() const override;
  // Reads the service's JSON form of the parameters, then announces every
  // property.
  void setJson(const QVariantMap& json) override;

  // Complete when there is no public object.
  QmlEnums::DirectionsOutputType directionsOutputType() const;
  // Written and announced only when it differs.
  void setDirectionsOutputType(QmlEnums::DirectionsOutputType value);
  QString directionsOutputTypeString() const;

signals:
  // Also the notifier of directionsOutputTypeString, which is computed from the same value.
  void directionsOutputTypeChanged();

private:
  // Guards the object without owning it. Ownership, where there is any, comes from the QObject
  // parent set in the default constructor.
  QPointer<Gavlin::OnlineRouteTaskParameters> parameters_;
};
