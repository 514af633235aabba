// Route properties through the cache rule of the base; the online kind
// forwards to its service parameters, whose JSON is the solve request's.
#include "qml_route_task_parameters.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <memory>

using R = Gavlin::RouteTaskParameters;

namespace {

// Carries the route properties between QML and the public parameters object, with a keyed cache of
// the base class in between. A getter hands cachedRead a key, a fallback and a reader; a setter
// hands cachedWrite the key, the value and a writer, then announces the property.
// tnFlushCacheValue runs the other way and turns a stored key and value back into a setter call.
// The constants tie these places together, so one property must use the same key in its getter,
// its setter and the flush chain. The online class adds an output type and JSON access that bypass
// the cache.
const QString k_returnDirections = QStringLiteral("returnDirections");
const QString k_returnRoutes = QStringLiteral("returnRoutes");
const QString k_returnStops = QStringLiteral("returnStops");
const QString k_ignoreInvalidLocations = QStringLiteral("ignoreInvalidLocations");
const QString k_findBestSequence = QStringLiteral("findBestSequence");
const QString k_preserveFirstStop = QStringLiteral("preserveFirstStop");
const QString k_preserveLastStop = QStringLiteral("preserveLastStop");
const QString k_useTimeWindows = QStringLiteral("useTimeWindows");
const QString k_stops = QStringLiteral("stops");
const QString k_startTime = QStringLiteral("startTime");
const QString k_directionsLanguage = QStringLiteral("directionsLanguage");
const QString k_directionsStyleName = QStringLiteral("directionsStyleName");
const QString k_directionsTimeAttributeName = QStringLiteral("directionsTimeAttributeName");
const QString k_directionsLengthUnit = QStringLiteral("directionsLengthUnit");

} // namespace

// Serves changes that may touch many properties at once, such as setJson of the online class. A
// property added to this class needs its signal here as well, or bindings on it keep the old value
// after such a change.
void QmlRouteTaskParameters::emitAllChanged()
{
  QmlTNTaskParameters::emitAllChanged();
  emit returnDirectionsChanged();
  emit returnRoutesChanged();
  emit returnStopsChanged();
  emit stopsChanged();
  emit ignoreInvalidLocationsChanged();
  emit findBestSequenceChanged();
  emit preserveFirstStopChanged();
  emit preserveLastStopChanged();
  emit useTimeWindowsChanged();
  emit startTimeChanged();
  emit directionsLanguageChanged();
  emit directionsStyleNameChanged();
  emit directionsLengthUnitChanged();
  emit directionsTimeAttributeNameChanged();
}

// The public object can be null, for instance when a borrowed one has been destroyed. That is why
// the pointer goes to cachedRead together with the reader instead of being dereferenced here.
bool QmlRouteTaskParameters::returnDirections() const
{
  return cachedRead(k_returnDirections, false, rtRouteTaskParameters(),
                    [](const R& p) { return p.isReturnDirections(); });
}

void QmlRouteTaskParameters::setReturnDirections(bool value)
{
  cachedWrite(k_returnDirections, value, rtRouteTaskParameters(), [value](R& p) { p.setReturnDirections(value); });
  // Sent on each call, also when the value is the one already set. A directly connected handler
  // that assigns the property without a condition would therefore call itself again; the other
  // cached setters behave the same way.
  emit returnDirectionsChanged();
}

// Falls back to true, where returnDirections and returnStops fall back to false, so untouched
// parameters ask for routes alone.
bool QmlRouteTaskParameters::returnRoutes() const
{
  return cachedRead(k_returnRoutes, true, rtRouteTaskParameters(), [](const R& p) { return p.isReturnRoutes(); });
}

void QmlRouteTaskParameters::setReturnRoutes(bool value)
{
  cachedWrite(k_returnRoutes, value, rtRouteTaskParameters(), [value](R& p) { p.setReturnRoutes(value); });
  emit returnRoutesChanged();
}

bool QmlRouteTaskParameters::returnStops() const
{
  return cachedRead(k_returnStops, false, rtRouteTaskParameters(), [](const R& p) { return p.isReturnStops(); });
}

void QmlRouteTaskParameters::setReturnStops(bool value)
{
  cachedWrite(k_returnStops, value, rtRouteTaskParameters(), [value](R& p) { p.setReturnStops(value); });
  emit returnStopsChanged();
}

// Apart from returnRoutes this is the one flag whose fallback is true.
bool QmlRouteTaskParameters::ignoreInvalidLocations() const
{
  return cachedRead(k_ignoreInvalidLocations, true, rtRouteTaskParameters(),
                    [](const R& p) { return p.ignoreInvalidLocations(); });
}

void QmlRouteTaskParameters::setIgnoreInvalidLocations(bool value)
{
  cachedWrite(k_ignoreInvalidLocations, value, rtRouteTaskParameters(),
              [value](R& p) { p.setIgnoreInvalidLocations(value); });
  emit ignoreInvalidLocationsChanged();
}

bool QmlRouteTaskParameters::findBestSequence() const
{
  return cachedRead(k_findBestSequence, false, rtRouteTaskParameters(),
                    [](const R& p) { return p.findBestSequence(); });
}

void QmlRouteTaskParameters::setFindBestSequence(bool value)
{
  cachedWrite(k_findBestSequence, value, rtRouteTaskParameters(), [value](R& p) { p.setFindBestSequence(value); });
  emit findBestSequenceChanged();
}

// Kept independently of findBestSequence and preserveLastStop: no setter looks at another flag, so
// QML may assign the three in any order.
bool QmlRouteTaskParameters::preserveFirstStop() const
{
  return cachedRead(k_preserveFirstStop, false, rtRouteTaskParameters(),
                    [](const R& p) { return p.preserveFirstStop(); });
}

void QmlRouteTaskParameters::setPreserveFirstStop(bool value)
{
  cachedWrite(k_preserveFirstStop, value, rtRouteTaskParameters(), [value](R& p) { p.setPreserveFirstStop(value); });
  emit preserveFirstStopChanged();
}

bool QmlRouteTaskParameters::preserveLastStop() const
{
  return cachedRead(k_preserveLastStop, false, rtRouteTaskParameters(),
                    [](const R& p) { return p.preserveLastStop(); });
}

void QmlRouteTaskParameters::setPreserveLastStop(bool value)
{
  cachedWrite(k_preserveLastStop, value, rtRouteTaskParameters(), [value](R& p) { p.setPreserveLastStop(value); });
  emit preserveLastStopChanged();
}

bool QmlRouteTaskParameters::useTimeWindows() const
{
  return cachedRead(k_useTimeWindows, false, rtRouteTaskParameters(), [](const R& p) { return p.useTimeWindows(); });
}

void QmlRouteTaskParameters::setUseTimeWindows(bool value)
{
  cachedWrite(k_useTimeWindows, value, rtRouteTaskParameters(), [value](R& p) { p.setUseTimeWindows(value); });
  emit useTimeWindowsChanged();
}

// The fallback is a null QString, for which isEmpty() holds; the style name and the time attribute
// name do the same.
QString QmlRouteTaskParameters::directionsLanguage() const
{
  return cachedRead(k_directionsLanguage, QString(), rtRouteTaskParameters(),
                    [](const R& p) { return p.directionsLanguage(); });
}

void QmlRouteTaskParameters::setDirectionsLanguage(const QString& value)
{
  // The lambda captures value by reference, so it is valid only while this call runs. If
  // cachedWrite were changed to keep the writer for later, the capture would have to become a
  // copy; the bool setters already capture by value.
  cachedWrite(k_directionsLanguage, value, rtRouteTaskParameters(), [&value](R& p) { p.setDirectionsLanguage(value); });
  emit directionsLanguageChanged();
}

QString QmlRouteTaskParameters::directionsStyleName() const
{
  return cachedRead(k_directionsStyleName, QString(), rtRouteTaskParameters(),
                    [](const R& p) { return p.directionsStyleName(); });
}

void QmlRouteTaskParameters::setDirectionsStyleName(const QString& value)
{
  cachedWrite(k_directionsStyleName, value, rtRouteTaskParameters(),
              [&value](R& p) { p.setDirectionsStyleName(value); });
  emit directionsStyleNameChanged();
}

QString QmlRouteTaskParameters::directionsTimeAttributeName() const
{
  return cachedRead(k_directionsTimeAttributeName, QString(), rtRouteTaskParameters(),
                    [](const R& p) { return p.directionsTimeAttributeName(); });
}

void QmlRouteTaskParameters::setDirectionsTimeAttributeName(const QString& value)
{
  cachedWrite(k_directionsTimeAttributeName, value, rtRouteTaskParameters(),
              [&value](R& p) { p.setDirectionsTimeAttributeName(value); });
  emit directionsTimeAttributeNameChanged();
}

// Stops are an object and not a plain value, so they take the readInput path, which needs no
// fallback argument and returns the QML wrapper for the public feature set.
QmlTNFeatures* QmlRouteTaskParameters::stops() const
{
  return readInput(k_stops, rtRouteTaskParameters(), [](const R& p) { return p.stops(); });
}

void QmlRouteTaskParameters::setStops(QmlTNFeatures* value)
{
  // The writer receives the public Gavlin::TNFeatures, not the QML wrapper passed in. The reader
  // and the change signal go along for the base's handling of inputs, while the emit below
  // announces the assignment itself.
  writeInput(
      k_stops, value, rtRouteTaskParameters(), [](R& p, Gavlin::TNFeatures* input) { p.setStops(input); },
      [](const R& p) { return p.stops(); }, &QmlRouteTaskParameters::stopsChanged);
  emit stopsChanged();
}

// The fallback is an invalid QDateTime, so callers tell "no start time" from a real one with
// isValid().
QDateTime QmlRouteTaskParameters::startTime() const
{
  return cachedRead(k_startTime, QDateTime(), rtRouteTaskParameters(), [](const R& p) { return p.startTime(); });
}

void QmlRouteTaskParameters::setStartTime(const QDateTime& value)
{
  cachedWrite(k_startTime, value, rtRouteTaskParameters(), [&value](R& p) { p.setStartTime(value); });
  emit startTimeChanged();
}

QmlEnums::DirectionsLengthUnit QmlRouteTaskParameters::directionsLengthUnit() const
{
  // The unit travels through the cache as an int, because the flush restores it with
  // QVariant::toInt(). Fallback and reader must both yield int for that reason, and the cast back
  // to the QML enum happens only here.
  return static_cast<QmlEnums::DirectionsLengthUnit>(
      cachedRead(k_directionsLengthUnit, static_cast<int>(QmlEnums::DirectionsLengthUnitKilometers),
                 rtRouteTaskParameters(), [](const R& p) { return static_cast<int>(p.directionsLengthUnit()); }));
}

void QmlRouteTaskParameters::setDirectionsLengthUnit(QmlEnums::DirectionsLengthUnit value)
{
  // A refused value returns before the write and the signal, so the former unit stays and bindings
  // are not woken.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // The conversion between the QML enum and the public one is by number, so matching enumerators
  // of the two must keep equal values.
  cachedWrite(k_directionsLengthUnit, static_cast<int>(value), rtRouteTaskParameters(),
              [value](R& p) { p.setDirectionsLengthUnit(static_cast<Gavlin::DirectionsLengthUnit>(value)); });
  emit directionsLengthUnitChanged();
}

// Reads through directionsLengthUnit() and not from the public object, so the text agrees with the
// enum property even when the value comes from the cache or the fallback.
QString QmlRouteTaskParameters::directionsLengthUnitString() const
{
  return Gavlin::TNTaskParameters::DirectionsLengthUnitToString(
      static_cast<Gavlin::DirectionsLengthUnit>(directionsLengthUnit()));
}

// Replays one cached entry through the matching public setter, so it passes the same checks and
// sends the same signals as an assignment from QML. For example, the key "returnStops" with true
// ends in setReturnStops(true) and returns true. A key that no comparison matches goes to the
// base, whose answer is returned. A cached property left out of this chain would never reach its
// setter.
bool QmlRouteTaskParameters::tnFlushCacheValue(const QString& name, const QVariant& value)
{
  if (name == k_returnDirections)
    setReturnDirections(value.toBool());
  else if (name == k_returnRoutes)
    setReturnRoutes(value.toBool());
  else if (name == k_returnStops)
    setReturnStops(value.toBool());
  else if (name == k_ignoreInvalidLocations)
    setIgnoreInvalidLocations(value.toBool());
  else if (name == k_findBestSequence)
    setFindBestSequence(value.toBool());
  else if (name == k_preserveFirstStop)
    setPreserveFirstStop(value.toBool());
  else if (name == k_preserveLastStop)
    setPreserveLastStop(value.toBool());
  else if (name == k_useTimeWindows)
    setUseTimeWindows(value.toBool());
  else if (name == k_stops) {
    // The cache holds a guarded pointer to the public feature set, while setStops wants a QML
    // wrapper. A temporary one is made without a parent, and the unique_ptr deletes it when this
    // branch ends.
    std::unique_ptr<QmlTNFeatures> input(
        QmlTNFeaturesFactory::create(value.value<QPointer<Gavlin::TNFeatures>>().data(), nullptr));
    // When no wrapper could be made, the stops are left as they are and no signal is sent; the key
    // still counts as handled.
    if (input)
      setStops(input.get());
  } else if (name == k_startTime)
    setStartTime(value.toDateTime());
  else if (name == k_directionsLanguage)
    setDirectionsLanguage(value.toString());
  else if (name == k_directionsStyleName)
    setDirectionsStyleName(value.toString());
  else if (name == k_directionsTimeAttributeName)
    setDirectionsTimeAttributeName(value.toString());
  else if (name == k_directionsLengthUnit)
    setDirectionsLengthUnit(static_cast<QmlEnums::DirectionsLengthUnit>(value.toInt()));
  else
    return QmlTNTaskParameters::tnFlushCacheValue(name, value);
  // Reached for each key of this class, also when the setter refused the value, as an unaccepted
  // length unit is. True means that the name was recognised, not that something was written.
  return true;
}

// The new public object is a QObject child of this wrapper and is deleted with it.
QmlOnlineRouteTaskParameters::QmlOnlineRouteTaskParameters(QObject* parent)
    : QmlRouteTaskParameters(parent), parameters_(new Gavlin::OnlineRouteTaskParameters(this))
{
  setupNewRtPtr(parameters_);
}

// Borrows the object: it is neither reparented nor passed to setupNewRtPtr, so its lifetime stays
// with whoever made it.
QmlOnlineRouteTaskParameters::QmlOnlineRouteTaskParameters(Gavlin::OnlineRouteTaskParameters* parameters,
                                                           QObject* parent)
    : QmlRouteTaskParameters(parent), parameters_(parameters)
{
}

// qobject_cast yields null for another kind and for a null argument; the wrapper then exists
// without a public object.
QmlOnlineRouteTaskParameters::QmlOnlineRouteTaskParameters(Gavlin::TNTaskParameters* parameters, QObject* parent)
    : QmlOnlineRouteTaskParameters(qobject_cast<Gavlin::OnlineRouteTaskParameters*>(parameters), parent)
{
}

void QmlOnlineRouteTaskParameters::emitAllChanged()
{
  QmlRouteTaskParameters::emitAllChanged();
  emit directionsOutputTypeChanged();
}

QVariantMap QmlOnlineRouteTaskParameters::json() const
{
  return parameters_ ? parameters_->generateRequestParams() : QVariantMap();
}

void QmlOnlineRouteTaskParameters::setJson(const QVariantMap& json)
{
  if (parameters_)
    parameters_->fromJson(JsonUtility::toString(json));
  // Announced even without a public object. The JSON can touch properties of each level, so the
  // whole chain of signals is sent instead of working out which ones changed.
  emitAllChanged();
}

// Reads the object directly, with no cached value behind it; without an object the answer is the
// complete type.
QmlEnums::DirectionsOutputType QmlOnlineRouteTaskParameters::directionsOutputType() const
{
  return parameters_ ? static_cast<QmlEnums::DirectionsOutputType>(parameters_->directionsOutputType())
                     : QmlEnums::DirectionsOutputTypeComplete;
}

void QmlOnlineRouteTaskParameters::setDirectionsOutputType(QmlEnums::DirectionsOutputType value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // Without an object the value is dropped, not kept for later as the cached properties are.
  // Comparing first also means that assigning the current type neither writes nor signals.
  if (!parameters_ || directionsOutputType() == value)
    return;
  parameters_->setDirectionsOutputType(static_cast<Gavlin::DirectionsOutputType>(value));
  emit directionsOutputTypeChanged();
}

QString QmlOnlineRouteTaskParameters::directionsOutputTypeString() const
{
  return Gavlin::TNTaskParameters::DirectionsOutputTypeToString(
      static_cast<Gavlin::DirectionsOutputType>(directionsOutputType()));
}
