// Forwarding to the service parameters; the cut-off keeps only finite
// numbers, so a script's NaN or Infinity never reaches the request.
#include "qml_closest_facility_task_parameters.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/geometry/unit.h>

#include <cmath>
#include <limits>

using A = Gavlin::ClosestFacilityTaskParameters;

// The parameters are created as a child of this wrapper and are deleted with it.
QmlClosestFacilityTaskParameters::QmlClosestFacilityTaskParameters(QObject* parent)
    : QmlTNTaskParameters(parent), parameters_(new Gavlin::ClosestFacilityTaskParameters(this))
{
  setupNewRtPtr(parameters_);
}

// Wraps parameters that belong to someone else. Null is accepted: getters then return defaults
// such as false, 0, an empty string or NaN.
QmlClosestFacilityTaskParameters::QmlClosestFacilityTaskParameters(Gavlin::ClosestFacilityTaskParameters* parameters,
                                                                   QObject* parent)
    : QmlTNTaskParameters(parent), parameters_(parameters)
{
}

// For callers that hold only the base type. The cast gives null for parameters of another task,
// and the wrapper then acts as one without parameters.
QmlClosestFacilityTaskParameters::QmlClosestFacilityTaskParameters(Gavlin::TNTaskParameters* parameters,
                                                                   QObject* parent)
    : QmlClosestFacilityTaskParameters(qobject_cast<Gavlin::ClosestFacilityTaskParameters*>(parameters), parent)
{
}

// Announces the base class properties first, then those of this class, without comparing. A new
// property needs its signal here, or bindings keep its old value after setJson.
void QmlClosestFacilityTaskParameters::emitAllChanged()
{
  QmlTNTaskParameters::emitAllChanged();
  emit facilitiesChanged();
  emit incidentsChanged();
  emit returnDirectionsChanged();
  emit directionsLanguageChanged();
  emit directionsOutputTypeChanged();
  emit directionsStyleNameChanged();
  emit directionsLengthUnitChanged();
  emit directionsTimeAttributeNameChanged();
  emit returnCFRoutesChanged();
  emit returnFacilitiesChanged();
  emit returnIncidentsChanged();
  emit defaultCutoffChanged();
  emit defaultTargetFacilityCountChanged();
  emit travelDirectionChanged();
  emit timeOfDayChanged();
  emit timeOfDayUsageChanged();
}

QVariantMap QmlClosestFacilityTaskParameters::json() const
{
  // Returns the parameters as the request would carry them, so this need not be the same map that
  // setJson was given.
  return parameters_ ? parameters_->generateRequestParams() : QVariantMap();
}

void QmlClosestFacilityTaskParameters::setJson(const QVariantMap& json)
{
  if (parameters_)
    parameters_->fromJSON(JsonUtility::toString(json));
  // Any property may have changed with the JSON, so everything is announced, and this happens even
  // when there are no parameters to read into.
  emitAllChanged();
}

QmlTNFeatures* QmlClosestFacilityTaskParameters::facilities() const
{
  // The factory receives the features held by the parameters and picks the wrapper for them; the
  // caller gets null only for lack of parameters or if the factory returns it.
  return parameters_ ? QmlTNFeaturesFactory::create(parameters_->facilities(), nullptr) : nullptr;
}

// Unlike the symbol setters, null is warned about and still passed on, so it clears the
// facilities. There is no comparison, so assigning the same object again is written and announced
// again.
void QmlClosestFacilityTaskParameters::setFacilities(QmlTNFeatures* value)
{
  if (!value)
    setPropertyNullWarning(QStringLiteral("facilities"));
  // The parameters work with the wrapped features object, not with the QML wrapper around it.
  Gavlin::TNFeatures* input = value ? value->rtTNFeatures() : nullptr;
  if (parameters_)
    parameters_->setFacilities(input);
  // Hands over the input with what is needed to handle it later: a function to write the property,
  // one to read it and the signal to emit. The functions capture nothing and get the parameters as
  // an argument. The call is made for null too, so the watch follows the latest assignment.
  watchInput(
      QStringLiteral("facilities"), input, parameters_.data(),
      [](Gavlin::ClosestFacilityTaskParameters& p, Gavlin::TNFeatures* features) { p.setFacilities(features); },
      [](const Gavlin::ClosestFacilityTaskParameters& p) { return p.facilities(); },
      &QmlClosestFacilityTaskParameters::facilitiesChanged);
  emit facilitiesChanged();
}

QmlTNFeatures* QmlClosestFacilityTaskParameters::incidents() const
{
  return parameters_ ? QmlTNFeaturesFactory::create(parameters_->incidents(), nullptr) : nullptr;
}

// Follows the same steps as setFacilities: warn on null, write, watch, signal. The name, accessors
// and signal passed to watchInput must all be those of incidents, since a mix would tie this input
// to the other property.
void QmlClosestFacilityTaskParameters::setIncidents(QmlTNFeatures* value)
{
  if (!value)
    setPropertyNullWarning(QStringLiteral("incidents"));
  Gavlin::TNFeatures* input = value ? value->rtTNFeatures() : nullptr;
  if (parameters_)
    parameters_->setIncidents(input);
  watchInput(
      QStringLiteral("incidents"), input, parameters_.data(),
      [](Gavlin::ClosestFacilityTaskParameters& p, Gavlin::TNFeatures* features) { p.setIncidents(features); },
      [](const Gavlin::ClosestFacilityTaskParameters& p) { return p.incidents(); },
      &QmlClosestFacilityTaskParameters::incidentsChanged);
  emit incidentsChanged();
}

bool QmlClosestFacilityTaskParameters::returnDirections() const
{
  return parameters_ ? parameters_->isReturnDirections() : bool();
}

void QmlClosestFacilityTaskParameters::setReturnDirections(bool value)
{
  // Hands the comparison, the write and the signal to the shared helper; the other plain setters
  // here work the same way.
  setChanged(this, parameters_.data(), value, &A::isReturnDirections, &A::setReturnDirections,
             &QmlClosestFacilityTaskParameters::returnDirectionsChanged);
}

QString QmlClosestFacilityTaskParameters::directionsLanguage() const
{
  return parameters_ ? parameters_->directionsLanguage() : QString();
}

void QmlClosestFacilityTaskParameters::setDirectionsLanguage(const QString& value)
{
  setChanged(this, parameters_.data(), value, &A::directionsLanguage, &A::setDirectionsLanguage,
             &QmlClosestFacilityTaskParameters::directionsLanguageChanged);
}

QmlEnums::DirectionsOutputType QmlClosestFacilityTaskParameters::directionsOutputType() const
{
  // Goes through int because the two enumerations are unrelated types, so their members must have
  // equal numbers. Without parameters the result is the member numbered 0.
  return static_cast<QmlEnums::DirectionsOutputType>(parameters_ ? static_cast<int>(parameters_->directionsOutputType())
                                                                 : 0);
}

void QmlClosestFacilityTaskParameters::setDirectionsOutputType(QmlEnums::DirectionsOutputType value)
{
  // A script can pass a number that is no member of the enumeration, so the value is checked
  // before it is cast to the service's type.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // The pointer is tested first, as the getter also answers without parameters and its 0 would be
  // compared as if it were a stored value.
  if (!parameters_ || directionsOutputType() == value)
    return;
  parameters_->setDirectionsOutputType(static_cast<Gavlin::DirectionsOutputType>(value));
  emit directionsOutputTypeChanged();
}

QString QmlClosestFacilityTaskParameters::directionsOutputTypeString() const
{
  // Built on the getter, so without parameters it returns the text for the member numbered 0, not
  // an empty string.
  return Gavlin::TNTaskParameters::DirectionsOutputTypeToString(
      static_cast<Gavlin::DirectionsOutputType>(directionsOutputType()));
}

QString QmlClosestFacilityTaskParameters::directionsStyleName() const
{
  return parameters_ ? parameters_->directionsStyleName() : QString();
}

void QmlClosestFacilityTaskParameters::setDirectionsStyleName(const QString& value)
{
  setChanged(this, parameters_.data(), value, &A::directionsStyleName, &A::setDirectionsStyleName,
             &QmlClosestFacilityTaskParameters::directionsStyleNameChanged);
}

QmlEnums::DirectionsLengthUnit QmlClosestFacilityTaskParameters::directionsLengthUnit() const
{
  return static_cast<QmlEnums::DirectionsLengthUnit>(parameters_ ? static_cast<int>(parameters_->directionsLengthUnit())
                                                                 : 0);
}

// The same order as for the output type: accept the value, test the pointer, skip an equal value,
// then write and signal. A refused value leaves the stored unit as it was and emits nothing.
void QmlClosestFacilityTaskParameters::setDirectionsLengthUnit(QmlEnums::DirectionsLengthUnit value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  if (!parameters_ || directionsLengthUnit() == value)
    return;
  parameters_->setDirectionsLengthUnit(static_cast<Gavlin::DirectionsLengthUnit>(value));
  emit directionsLengthUnitChanged();
}

QString QmlClosestFacilityTaskParameters::directionsLengthUnitString() const
{
  return Gavlin::TNTaskParameters::DirectionsLengthUnitToString(
      static_cast<Gavlin::DirectionsLengthUnit>(directionsLengthUnit()));
}

QString QmlClosestFacilityTaskParameters::directionsTimeAttributeName() const
{
  return parameters_ ? parameters_->directionsTimeAttributeName() : QString();
}

void QmlClosestFacilityTaskParameters::setDirectionsTimeAttributeName(const QString& value)
{
  // The name is passed on as given; it is not checked here against the attributes of the service.
  setChanged(this, parameters_.data(), value, &A::directionsTimeAttributeName, &A::setDirectionsTimeAttributeName,
             &QmlClosestFacilityTaskParameters::directionsTimeAttributeNameChanged);
}

bool QmlClosestFacilityTaskParameters::returnCFRoutes() const
{
  return parameters_ ? parameters_->isReturnCFRoutes() : bool();
}

void QmlClosestFacilityTaskParameters::setReturnCFRoutes(bool value)
{
  setChanged(this, parameters_.data(), value, &A::isReturnCFRoutes, &A::setReturnCFRoutes,
             &QmlClosestFacilityTaskParameters::returnCFRoutesChanged);
}

bool QmlClosestFacilityTaskParameters::returnFacilities() const
{
  return parameters_ ? parameters_->isReturnFacilities() : bool();
}

void QmlClosestFacilityTaskParameters::setReturnFacilities(bool value)
{
  setChanged(this, parameters_.data(), value, &A::isReturnFacilities, &A::setReturnFacilities,
             &QmlClosestFacilityTaskParameters::returnFacilitiesChanged);
}

bool QmlClosestFacilityTaskParameters::returnIncidents() const
{
  return parameters_ ? parameters_->isReturnIncidents() : bool();
}

void QmlClosestFacilityTaskParameters::setReturnIncidents(bool value)
{
  setChanged(this, parameters_.data(), value, &A::isReturnIncidents, &A::setReturnIncidents,
             &QmlClosestFacilityTaskParameters::returnIncidentsChanged);
}

double QmlClosestFacilityTaskParameters::defaultCutoff() const
{
  // NaN stands for no cut-off of one's own, so a wrapper without parameters reads like one where
  // none was set. Test it with isNaN in scripts, since NaN equals nothing, itself included.
  return parameters_ ? parameters_->defaultCutoff() : std::numeric_limits<double>::quiet_NaN();
}

// Only finiteness is tested, not the range. For example, 15 is passed on as 15, while Infinity is
// logged and becomes NaN, which leaves the cut-off to the service.
void QmlClosestFacilityTaskParameters::setDefaultCutoff(double value)
{
  if (!std::isfinite(value)) {
    // Logged before the value is replaced, so the message shows what the script passed.
    qCWarning(QML_TN).noquote() << Q_FUNC_INFO << "defaultCutoff" << value
                                << "is no finite number: the service's default cut-off applies";
    // The three non-finite inputs, NaN and both infinities, are reduced to this one marker, so
    // later code has a single case to handle.
    value = std::numeric_limits<double>::quiet_NaN();
  }
  setChanged(this, parameters_.data(), value, &A::defaultCutoff, &A::setDefaultCutoff,
             &QmlClosestFacilityTaskParameters::defaultCutoffChanged);
}

int QmlClosestFacilityTaskParameters::defaultTargetFacilityCount() const
{
  return parameters_ ? parameters_->defaultTargetFacilityCount() : int();
}

void QmlClosestFacilityTaskParameters::setDefaultTargetFacilityCount(int value)
{
  // The count goes on without a range check here; 0 is also what the getter returns when there are
  // no parameters.
  setChanged(this, parameters_.data(), value, &A::defaultTargetFacilityCount, &A::setDefaultTargetFacilityCount,
             &QmlClosestFacilityTaskParameters::defaultTargetFacilityCountChanged);
}

QmlEnums::TNTravelDirection QmlClosestFacilityTaskParameters::travelDirection() const
{
  return static_cast<QmlEnums::TNTravelDirection>(parameters_ ? static_cast<int>(parameters_->travelDirection()) : 0);
}

void QmlClosestFacilityTaskParameters::setTravelDirection(QmlEnums::TNTravelDirection value)
{
  // The check comes first, so a number outside the enumeration is reported even when there are no
  // parameters.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  if (!parameters_ || travelDirection() == value)
    return;
  parameters_->setTravelDirection(static_cast<Gavlin::TNTravelDirection>(value));
  emit travelDirectionChanged();
}

QString QmlClosestFacilityTaskParameters::travelDirectionString() const
{
  return Gavlin::TNTaskParameters::TNTravelDirectionToString(static_cast<Gavlin::TNTravelDirection>(travelDirection()));
}

QString QmlClosestFacilityTaskParameters::timeOfDay() const
{
  // The number is given to QML as text. An empty string means there are no parameters, whereas a
  // stored zero reads as "0".
  return parameters_ ? QString::number(parameters_->timeOfDay()) : QString();
}

void QmlClosestFacilityTaskParameters::setTimeOfDay(const QString& value)
{
  // The comparison is between texts, not numbers: with 5 stored, "5" is skipped, while "05"
  // differs and is therefore written and announced.
  if (!parameters_ || value == timeOfDay())
    return;
  parameters_->setTimeOfDay(Utility::fromQString(value));
  emit timeOfDayChanged();
}

QmlEnums::TNTimeOfDayUsage QmlClosestFacilityTaskParameters::timeOfDayUsage() const
{
  // The usage says how the time of day is meant and is stored apart from it, so setting one does
  // not announce the other.
  return static_cast<QmlEnums::TNTimeOfDayUsage>(parameters_ ? static_cast<int>(parameters_->timeOfDayUsage()) : 0);
}

void QmlClosestFacilityTaskParameters::setTimeOfDayUsage(QmlEnums::TNTimeOfDayUsage value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // An equal value returns before the write, so a binding that writes back what it has read causes
  // no further signal.
  if (!parameters_ || timeOfDayUsage() == value)
    return;
  parameters_->setTimeOfDayUsage(static_cast<Gavlin::TNTimeOfDayUsage>(value));
  emit timeOfDayUsageChanged();
}

QString QmlClosestFacilityTaskParameters::timeOfDayUsageString() const
{
  // The service's own conversion supplies the text, so the QML value is cast back to its type
  // first.
  return Gavlin::TNTaskParameters::TNTimeOfDayUsageToString(static_cast<Gavlin::TNTimeOfDayUsage>(timeOfDayUsage()));
}
