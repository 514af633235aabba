// Forwarding to the service parameters; breaks keep only finite numbers,
// so a script's NaN or Infinity never reaches the request.
#include "qml_service_area_task_parameters.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/geometry/unit.h>

#include <cmath>
#include <limits>

using A = Gavlin::ServiceAreaTaskParameters;

// The public parameters are made as a child of this wrapper and are destroyed with it. parameters_
// is a guarded pointer that does not own them, so the parent link is what frees them.
QmlServiceAreaTaskParameters::QmlServiceAreaTaskParameters(QObject* parent)
    : QmlTNTaskParameters(parent), parameters_(new Gavlin::ServiceAreaTaskParameters(this))
{
  setupNewRtPtr(parameters_);
}

// Wraps parameters that exist already without becoming their parent, so their lifetime stays with
// whoever holds them. Once they are destroyed parameters_ turns null, which is why the members
// below test it: reads then give empty, false or zero values and writes change nothing.
QmlServiceAreaTaskParameters::QmlServiceAreaTaskParameters(Gavlin::ServiceAreaTaskParameters* parameters,
                                                           QObject* parent)
    : QmlTNTaskParameters(parent), parameters_(parameters)
{
}

// A failed cast passes null on to the constructor above, which gives a wrapper that behaves as if
// its parameters had been destroyed.
QmlServiceAreaTaskParameters::QmlServiceAreaTaskParameters(Gavlin::TNTaskParameters* parameters, QObject* parent)
    : QmlServiceAreaTaskParameters(qobject_cast<Gavlin::ServiceAreaTaskParameters*>(parameters), parent)
{
}

void QmlServiceAreaTaskParameters::emitAllChanged()
{
  // The base's signals go first, then one for each property declared here that has its own signal.
  // The three text properties for enums share the signal of their enum, so they need no line of
  // their own; a new property with its own signal does.
  QmlTNTaskParameters::emitAllChanged();
  emit facilitiesChanged();
  emit defaultBreaksChanged();
  emit excludeSourcesFromPolygonsChanged();
  emit mergeSimilarPolygonRangesChanged();
  emit outputPolygonsChanged();
  emit overlapLinesChanged();
  emit overlapPolygonsChanged();
  emit splitLinesAtBreaksChanged();
  emit splitPolygonsAtBreaksChanged();
  emit trimOuterPolygonChanged();
  emit trimPolygonDistanceChanged();
  emit trimPolygonDistanceUnitsChanged();
  emit isReturnFacilitiesChanged();
  emit timeOfDayChanged();
  emit travelDirectionChanged();
}

QVariantMap QmlServiceAreaTaskParameters::json() const
{
  return parameters_ ? parameters_->generateRequestParams() : QVariantMap();
}

void QmlServiceAreaTaskParameters::setJson(const QVariantMap& json)
{
  // fromJSON changes the public object directly and passes by the setters here, so none of their
  // signals fire. That is why everything is announced afterwards, whether or not a value changed,
  // and even when there are no parameters.
  if (parameters_)
    parameters_->fromJSON(JsonUtility::toString(json));
  emitAllChanged();
}

QmlTNFeatures* QmlServiceAreaTaskParameters::facilities() const
{
  return parameters_ ? QmlTNFeaturesFactory::create(parameters_->facilities(), nullptr) : nullptr;
}

void QmlServiceAreaTaskParameters::setFacilities(QmlTNFeatures* value)
{
  // Null is warned about but not refused; the method goes on and clears the input.
  if (!value)
    setPropertyNullWarning(QStringLiteral("facilities"));
  Gavlin::TNFeatures* input = value ? value->rtTNFeatures() : nullptr;
  if (parameters_)
    parameters_->setFacilities(input);
  // The base cannot know this input, so it gets the name, a way to write it, a way to read it and
  // the signal to emit. The lambdas take the parameters as an argument and capture nothing. The
  // call is made for null as well.
  watchInput(
      QStringLiteral("facilities"), input, parameters_.data(),
      [](Gavlin::ServiceAreaTaskParameters& p, Gavlin::TNFeatures* features) { p.setFacilities(features); },
      [](const Gavlin::ServiceAreaTaskParameters& p) { return p.facilities(); },
      &QmlServiceAreaTaskParameters::facilitiesChanged);
  // There is no comparison with the current facilities, so assigning the same object twice signals
  // twice.
  emit facilitiesChanged();
}

QList<double> QmlServiceAreaTaskParameters::defaultBreaks() const
{
  return parameters_ ? parameters_->defaultBreaks() : QList<double>();
}

void QmlServiceAreaTaskParameters::setDefaultBreaks(const QList<double>& value)
{
  // The finite breaks are copied in their order before anything is compared. Assigning 5, NaN, 10
  // stores 5, 10, so a read can return fewer elements than were assigned, and a list without a
  // finite number becomes empty.
  QList<double> breaks;
  for (double element : value) {
    if (std::isfinite(element))
      breaks.append(element);
    else
      qCWarning(QML_TN).noquote() << Q_FUNC_INFO << "defaultBreaks" << element << "is no finite number and is not sent";
  }
  // The filtered list is what gets compared: with 5, 10 stored, assigning 5, NaN, 10 logs the
  // warning but neither writes nor signals.
  setChanged(this, parameters_.data(), breaks, &A::defaultBreaks, &A::setDefaultBreaks,
             &QmlServiceAreaTaskParameters::defaultBreaksChanged);
}

QStringList QmlServiceAreaTaskParameters::excludeSourcesFromPolygons() const
{
  return parameters_ ? parameters_->excludeSourcesFromPolygons() : QStringList();
}

void QmlServiceAreaTaskParameters::setExcludeSourcesFromPolygons(const QStringList& value)
{
  setChanged(this, parameters_.data(), value, &A::excludeSourcesFromPolygons, &A::setExcludeSourcesFromPolygons,
             &QmlServiceAreaTaskParameters::excludeSourcesFromPolygonsChanged);
}

bool QmlServiceAreaTaskParameters::mergeSimilarPolygonRanges() const
{
  return parameters_ ? parameters_->mergeSimilarPolygonRanges() : bool();
}

void QmlServiceAreaTaskParameters::setMergeSimilarPolygonRanges(bool value)
{
  setChanged(this, parameters_.data(), value, &A::mergeSimilarPolygonRanges, &A::setMergeSimilarPolygonRanges,
             &QmlServiceAreaTaskParameters::mergeSimilarPolygonRangesChanged);
}

QmlEnums::TNOutputPolygon QmlServiceAreaTaskParameters::outputPolygons() const
{
  // The value crosses between the two enums by its number, so both must give the same number to
  // the same meaning. Without parameters the number is 0.
  return static_cast<QmlEnums::TNOutputPolygon>(parameters_ ? static_cast<int>(parameters_->outputPolygons()) : 0);
}

void QmlServiceAreaTaskParameters::setOutputPolygons(QmlEnums::TNOutputPolygon value)
{
  // A refused value leaves the property as it was and emits nothing.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // The QML enum and the public enum are different types, so the comparison goes through the
  // getter above, which already returns the QML type.
  if (!parameters_ || outputPolygons() == value)
    return;
  parameters_->setOutputPolygons(static_cast<Gavlin::TNOutputPolygon>(value));
  emit outputPolygonsChanged();
}

QString QmlServiceAreaTaskParameters::outputPolygonsString() const
{
  // Built from the getter, so without parameters this is the text for the number 0, not
  // necessarily an empty one.
  return Gavlin::TNTaskParameters::TNOutputPolygonToString(static_cast<Gavlin::TNOutputPolygon>(outputPolygons()));
}

bool QmlServiceAreaTaskParameters::overlapLines() const { return parameters_ ? parameters_->overlapLines() : bool(); }

void QmlServiceAreaTaskParameters::setOverlapLines(bool value)
{
  setChanged(this, parameters_.data(), value, &A::overlapLines, &A::setOverlapLines,
             &QmlServiceAreaTaskParameters::overlapLinesChanged);
}

bool QmlServiceAreaTaskParameters::overlapPolygons() const
{
  return parameters_ ? parameters_->overlapPolygons() : bool();
}

void QmlServiceAreaTaskParameters::setOverlapPolygons(bool value)
{
  setChanged(this, parameters_.data(), value, &A::overlapPolygons, &A::setOverlapPolygons,
             &QmlServiceAreaTaskParameters::overlapPolygonsChanged);
}

bool QmlServiceAreaTaskParameters::splitLinesAtBreaks() const
{
  return parameters_ ? parameters_->splitLinesAtBreaks() : bool();
}

void QmlServiceAreaTaskParameters::setSplitLinesAtBreaks(bool value)
{
  setChanged(this, parameters_.data(), value, &A::splitLinesAtBreaks, &A::setSplitLinesAtBreaks,
             &QmlServiceAreaTaskParameters::splitLinesAtBreaksChanged);
}

bool QmlServiceAreaTaskParameters::splitPolygonsAtBreaks() const
{
  return parameters_ ? parameters_->splitPolygonsAtBreaks() : bool();
}

void QmlServiceAreaTaskParameters::setSplitPolygonsAtBreaks(bool value)
{
  setChanged(this, parameters_.data(), value, &A::splitPolygonsAtBreaks, &A::setSplitPolygonsAtBreaks,
             &QmlServiceAreaTaskParameters::splitPolygonsAtBreaksChanged);
}

bool QmlServiceAreaTaskParameters::trimOuterPolygon() const
{
  return parameters_ ? parameters_->trimOuterPolygon() : bool();
}

void QmlServiceAreaTaskParameters::setTrimOuterPolygon(bool value)
{
  setChanged(this, parameters_.data(), value, &A::trimOuterPolygon, &A::setTrimOuterPolygon,
             &QmlServiceAreaTaskParameters::trimOuterPolygonChanged);
}

double QmlServiceAreaTaskParameters::trimPolygonDistance() const
{
  return parameters_ ? parameters_->trimPolygonDistance() : double();
}

void QmlServiceAreaTaskParameters::setTrimPolygonDistance(double value)
{
  // With 2.5 stored, assigning 2.5 does nothing and 3 is written and signalled; the comparison is
  // made on the stored number, whatever the units are.
  setChanged(this, parameters_.data(), value, &A::trimPolygonDistance, &A::setTrimPolygonDistance,
             &QmlServiceAreaTaskParameters::trimPolygonDistanceChanged);
}

QmlEnums::WexoUnit QmlServiceAreaTaskParameters::trimPolygonDistanceUnits() const
{
  // Converted by number as for the output polygons, with 0 when there are no parameters. Changing
  // the units leaves the distance number untouched.
  return static_cast<QmlEnums::WexoUnit>(parameters_ ? static_cast<int>(parameters_->trimPolygonDistanceUnits()) : 0);
}

void QmlServiceAreaTaskParameters::setTrimPolygonDistanceUnits(QmlEnums::WexoUnit value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  if (!parameters_ || trimPolygonDistanceUnits() == value)
    return;
  // Reached only by an accepted value that differs from the current one, so the signal below marks
  // a real change of units.
  parameters_->setTrimPolygonDistanceUnits(static_cast<Gavlin::WexoUnit>(value));
  emit trimPolygonDistanceUnitsChanged();
}

QString QmlServiceAreaTaskParameters::trimPolygonDistanceUnitsString() const
{
  return Gavlin::Unit::WexoUnitToString(static_cast<Gavlin::WexoUnit>(trimPolygonDistanceUnits()));
}

bool QmlServiceAreaTaskParameters::isReturnFacilities() const
{
  return parameters_ ? parameters_->isReturnFacilities() : bool();
}

void QmlServiceAreaTaskParameters::setIsReturnFacilities(bool value)
{
  // The public setter has no "Is" in its name, unlike the getter and the setter here, so the pair
  // has to be spelled out this way.
  setChanged(this, parameters_.data(), value, &A::isReturnFacilities, &A::setReturnFacilities,
             &QmlServiceAreaTaskParameters::isReturnFacilitiesChanged);
}

QString QmlServiceAreaTaskParameters::timeOfDay() const
{
  // Missing parameters give an empty text, which differs from the "0" of a stored zero.
  return parameters_ ? QString::number(parameters_->timeOfDay()) : QString();
}

void QmlServiceAreaTaskParameters::setTimeOfDay(const QString& value)
{
  // The check compares texts, not numbers. With 0 stored, "0" is ignored, while "abc" passes, is
  // written as 0 and is signalled although the number stays the same.
  if (!parameters_ || value == timeOfDay())
    return;
  parameters_->setTimeOfDay(Utility::fromQString(value));
  emit timeOfDayChanged();
}

QmlEnums::TNTravelDirection QmlServiceAreaTaskParameters::travelDirection() const
{
  // The number is shared between both enums here too, so a change to one of them has to be matched
  // in the other.
  return static_cast<QmlEnums::TNTravelDirection>(parameters_ ? static_cast<int>(parameters_->travelDirection()) : 0);
}

void QmlServiceAreaTaskParameters::setTravelDirection(QmlEnums::TNTravelDirection value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // Without parameters the method ends before the signal, so QML is not told of a change that was
  // never stored.
  if (!parameters_ || travelDirection() == value)
    return;
  parameters_->setTravelDirection(static_cast<Gavlin::TNTravelDirection>(value));
  emit travelDirectionChanged();
}

QString QmlServiceAreaTaskParameters::travelDirectionString() const
{
  // Follows the getter, so it needs no null check of its own and changes together with
  // travelDirection.
  return Gavlin::TNTaskParameters::TNTravelDirectionToString(static_cast<Gavlin::TNTravelDirection>(travelDirection()));
}
