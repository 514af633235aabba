// The shared parameters: each property through the cache rule of the
// header, the attribute parameter values list always through the public
// object when there is one.
#include "qml_tn_task_parameters.h"

#include "qml_attribute_parameter_value.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

#include <qt_api/geometry/unit.h>

#include <cmath>
#include <memory>

// The cache keeps an output spatial reference by value.
Q_DECLARE_METATYPE(Gavlin::SpatialReference)

using P = Gavlin::TNTaskParameters;

namespace {

// Each name is the key under which a written value is cached and also what tnFlushCacheValue
// compares to find the setter. A new cached property needs a key here, a branch there and a signal
// in emitAllChanged. The attribute parameter values have no key, as their list is kept in a member
// of its own.
const QString k_returnZ = QStringLiteral("returnZ");
const QString k_useHierarchy = QStringLiteral("useHierarchy");
const QString k_outputGeometryPrecision = QStringLiteral("outputGeometryPrecision");
const QString k_outputGeometryPrecisionUnits = QStringLiteral("outputGeometryPrecisionUnits");
const QString k_restrictUTurns = QStringLiteral("restrictUTurns");
const QString k_restrictionAttributeNames = QStringLiteral("restrictionAttributeNames");
const QString k_impedanceAttributeName = QStringLiteral("impedanceAttributeName");
const QString k_accumulateAttributeNames = QStringLiteral("accumulateAttributeNames");
const QString k_outputLines = QStringLiteral("outputLines");
const QString k_outSpatialReference = QStringLiteral("outSpatialReference");
const QString k_returnPointBarriers = QStringLiteral("returnPointBarriers");
const QString k_returnPolylineBarriers = QStringLiteral("returnPolylineBarriers");
const QString k_returnPolygonBarriers = QStringLiteral("returnPolygonBarriers");
const QString k_pointBarriers = QStringLiteral("pointBarriers");
const QString k_polylineBarriers = QStringLiteral("polylineBarriers");
const QString k_polygonBarriers = QStringLiteral("polygonBarriers");

} // namespace

// One signal for each of the sixteen keys above and one for the attribute parameter values. A
// property left out would leave its QML bindings at the old value.
void QmlTNTaskParameters::emitAllChanged()
{
  emit returnZChanged();
  emit useHierarchyChanged();
  emit outputGeometryPrecisionChanged();
  emit outputGeometryPrecisionUnitsChanged();
  emit restrictUTurnsChanged();
  emit restrictionAttributeNamesChanged();
  emit impedanceAttributeNameChanged();
  emit accumulateAttributeNamesChanged();
  emit outputLinesChanged();
  emit outSpatialReferenceChanged();
  emit returnPointBarriersChanged();
  emit returnPolylineBarriersChanged();
  emit returnPolygonBarriersChanged();
  emit attributeParameterValuesChanged();
  emit pointBarriersChanged();
  emit polylineBarriersChanged();
  emit polygonBarriersChanged();
}

bool QmlTNTaskParameters::returnZ() const
{
  // The pattern of the plain properties: key, default, public object (which may be null) and the
  // getter to call on it.
  return cachedRead(k_returnZ, false, rtTNTaskParameters(), [](const P& p) { return p.isReturnZ(); });
}

void QmlTNTaskParameters::setReturnZ(bool value)
{
  cachedWrite(k_returnZ, value, rtTNTaskParameters(), [value](P& p) { p.setReturnZ(value); });
  // Sent on every write, also when the value is the same as before; the setters here do not
  // compare.
  emit returnZChanged();
}

bool QmlTNTaskParameters::useHierarchy() const
{
  // The default is true here, unlike the other booleans of this file, which start from false.
  return cachedRead(k_useHierarchy, true, rtTNTaskParameters(), [](const P& p) { return p.useHierarchy(); });
}

void QmlTNTaskParameters::setUseHierarchy(bool value)
{
  cachedWrite(k_useHierarchy, value, rtTNTaskParameters(), [value](P& p) { p.setUseHierarchy(value); });
  emit useHierarchyChanged();
}

double QmlTNTaskParameters::outputGeometryPrecision() const
{
  // NaN is the default, and it compares unequal even to itself, so a caller has to test for it
  // with std::isnan and not with ==.
  return cachedRead(k_outputGeometryPrecision, std::nan(""), rtTNTaskParameters(),
                    [](const P& p) { return p.outputGeometryPrecision(); });
}

void QmlTNTaskParameters::setOutputGeometryPrecision(double value)
{
  cachedWrite(k_outputGeometryPrecision, value, rtTNTaskParameters(),
              [value](P& p) { p.setOutputGeometryPrecision(value); });
  emit outputGeometryPrecisionChanged();
}

QmlEnums::WexoUnit QmlTNTaskParameters::outputGeometryPrecisionUnits() const
{
  // Enums pass through the cache as int, which a QVariant holds without registration, and are cast
  // back here.
  return static_cast<QmlEnums::WexoUnit>(
      cachedRead(k_outputGeometryPrecisionUnits, 0, rtTNTaskParameters(),
                 [](const P& p) { return static_cast<int>(p.outputGeometryPrecisionUnits()); }));
}

void QmlTNTaskParameters::setOutputGeometryPrecisionUnits(QmlEnums::WexoUnit value)
{
  // A refused value returns before the write and the signal, so the property keeps what it had.
  // The flush comes through this setter too and meets the same check.
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  // The cast to the public enum carries the number over unchanged, so both enums must give the
  // same number to the same unit.
  cachedWrite(k_outputGeometryPrecisionUnits, static_cast<int>(value), rtTNTaskParameters(),
              [value](P& p) { p.setOutputGeometryPrecisionUnits(static_cast<Gavlin::WexoUnit>(value)); });
  emit outputGeometryPrecisionUnitsChanged();
}

QString QmlTNTaskParameters::outputGeometryPrecisionUnitsString() const
{
  // Built from the property's own getter, so the text follows the same cache rule as the number.
  return Gavlin::Unit::WexoUnitToString(static_cast<Gavlin::WexoUnit>(outputGeometryPrecisionUnits()));
}

QmlEnums::UTurnRestriction QmlTNTaskParameters::restrictUTurns() const
{
  // Cast to int like the units above; the default is the enumerator for the server's own setting,
  // not a plain 0.
  return static_cast<QmlEnums::UTurnRestriction>(
      cachedRead(k_restrictUTurns, static_cast<int>(QmlEnums::UTurnRestrictionServerDefault), rtTNTaskParameters(),
                 [](const P& p) { return static_cast<int>(p.restrictUTurns()); }));
}

void QmlTNTaskParameters::setRestrictUTurns(QmlEnums::UTurnRestriction value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  cachedWrite(k_restrictUTurns, static_cast<int>(value), rtTNTaskParameters(),
              [value](P& p) { p.setRestrictUTurns(static_cast<Gavlin::UTurnRestriction>(value)); });
  emit restrictUTurnsChanged();
}

QString QmlTNTaskParameters::restrictUTurnsString() const
{
  return P::UTurnRestrictionToString(static_cast<Gavlin::UTurnRestriction>(restrictUTurns()));
}

QStringList QmlTNTaskParameters::restrictionAttributeNames() const
{
  return cachedRead(k_restrictionAttributeNames, QStringList(), rtTNTaskParameters(),
                    [](const P& p) { return p.restrictionAttributeNames(); });
}

void QmlTNTaskParameters::setRestrictionAttributeNames(const QStringList& value)
{
  // The lambda holds a reference to the argument, so it may only run within this call and must not
  // be stored.
  cachedWrite(k_restrictionAttributeNames, value, rtTNTaskParameters(),
              [&value](P& p) { p.setRestrictionAttributeNames(value); });
  emit restrictionAttributeNamesChanged();
}

QString QmlTNTaskParameters::impedanceAttributeName() const
{
  return cachedRead(k_impedanceAttributeName, QString(), rtTNTaskParameters(),
                    [](const P& p) { return p.impedanceAttributeName(); });
}

void QmlTNTaskParameters::setImpedanceAttributeName(const QString& value)
{
  cachedWrite(k_impedanceAttributeName, value, rtTNTaskParameters(),
              [&value](P& p) { p.setImpedanceAttributeName(value); });
  emit impedanceAttributeNameChanged();
}

QStringList QmlTNTaskParameters::accumulateAttributeNames() const
{
  return cachedRead(k_accumulateAttributeNames, QStringList(), rtTNTaskParameters(),
                    [](const P& p) { return p.accumulateAttributeNames(); });
}

void QmlTNTaskParameters::setAccumulateAttributeNames(const QStringList& value)
{
  cachedWrite(k_accumulateAttributeNames, value, rtTNTaskParameters(),
              [&value](P& p) { p.setAccumulateAttributeNames(value); });
  emit accumulateAttributeNamesChanged();
}

QmlEnums::TNOutputLine QmlTNTaskParameters::outputLines() const
{
  return static_cast<QmlEnums::TNOutputLine>(
      cachedRead(k_outputLines, static_cast<int>(QmlEnums::TNOutputLineServerDefault), rtTNTaskParameters(),
                 [](const P& p) { return static_cast<int>(p.outputLines()); }));
}

void QmlTNTaskParameters::setOutputLines(QmlEnums::TNOutputLine value)
{
  if (!acceptedEnumValue(value, Q_FUNC_INFO))
    return;
  cachedWrite(k_outputLines, static_cast<int>(value), rtTNTaskParameters(),
              [value](P& p) { p.setOutputLines(static_cast<Gavlin::TNOutputLine>(value)); });
  emit outputLinesChanged();
}

QString QmlTNTaskParameters::outputLinesString() const
{
  // Goes through outputLines() for the value, so text and enum cannot differ.
  return P::TNOutputLineToString(static_cast<Gavlin::TNOutputLine>(outputLines()));
}

QmlSpatialReference* QmlTNTaskParameters::outSpatialReference() const
{
  // Each read makes a new wrapper without a parent for the QML engine to own. With no reference
  // set it wraps a default one, so QML does not get null.
  return engineOwned(
      new QmlSpatialReference(cachedRead(k_outSpatialReference, Gavlin::SpatialReference(), rtTNTaskParameters(),
                                         [](const P& p) { return p.outSpatialReference(); }),
                              nullptr));
}

void QmlTNTaskParameters::setOutSpatialReference(QmlSpatialReference* value)
{
  if (!value) {
    setPropertyNullWarning(k_outSpatialReference);
    // A null is written only with caching off and a public object present: it stores an empty
    // reference. This path does not use cachedWrite, so it reports the write through
    // tnWroteProperty itself.
    if (!tnCachingEnabled() && rtTNTaskParameters()) {
      rtTNTaskParameters()->setOutSpatialReference(Gavlin::SpatialReference());
      tnWroteProperty(k_outSpatialReference);
    }
  } else {
    const Gavlin::SpatialReference& reference = value->value();
    // The reference goes into the cache as a copy inside a QVariant, which needs the metatype
    // declaration at the top of the file. The caller's wrapper may go after the call.
    cachedWrite(k_outSpatialReference, QVariant::fromValue(reference), rtTNTaskParameters(),
                [&reference](P& p) { p.setOutSpatialReference(reference); });
  }
  emit outSpatialReferenceChanged();
}

bool QmlTNTaskParameters::returnPointBarriers() const
{
  return cachedRead(k_returnPointBarriers, false, rtTNTaskParameters(),
                    [](const P& p) { return p.isReturnPointBarriers(); });
}

void QmlTNTaskParameters::setReturnPointBarriers(bool value)
{
  cachedWrite(k_returnPointBarriers, value, rtTNTaskParameters(), [value](P& p) { p.setReturnPointBarriers(value); });
  emit returnPointBarriersChanged();
}

bool QmlTNTaskParameters::returnPolylineBarriers() const
{
  return cachedRead(k_returnPolylineBarriers, false, rtTNTaskParameters(),
                    [](const P& p) { return p.isReturnPolylineBarriers(); });
}

void QmlTNTaskParameters::setReturnPolylineBarriers(bool value)
{
  cachedWrite(k_returnPolylineBarriers, value, rtTNTaskParameters(),
              [value](P& p) { p.setReturnPolylineBarriers(value); });
  emit returnPolylineBarriersChanged();
}

bool QmlTNTaskParameters::returnPolygonBarriers() const
{
  return cachedRead(k_returnPolygonBarriers, false, rtTNTaskParameters(),
                    [](const P& p) { return p.isReturnPolygonBarriers(); });
}

void QmlTNTaskParameters::setReturnPolygonBarriers(bool value)
{
  cachedWrite(k_returnPolygonBarriers, value, rtTNTaskParameters(),
              [value](P& p) { p.setReturnPolygonBarriers(value); });
  emit returnPolygonBarriersChanged();
}

QmlTNFeatures* QmlTNTaskParameters::pointBarriers() const
{
  // Barriers are objects and not values, so they take readInput and writeInput in place of the
  // cachedRead and cachedWrite pair.
  return readInput(k_pointBarriers, rtTNTaskParameters(), [](const P& p) { return p.pointBarriers(); });
}

void QmlTNTaskParameters::setPointBarriers(QmlTNFeatures* value)
{
  // Besides the setter, writeInput is given the getter and the changed signal of this property.
  // All three must name the same kind of barrier, which the compiler cannot check because their
  // types are alike.
  writeInput(
      k_pointBarriers, value, rtTNTaskParameters(), [](P& p, Gavlin::TNFeatures* input) { p.setPointBarriers(input); },
      [](const P& p) { return p.pointBarriers(); }, &QmlTNTaskParameters::pointBarriersChanged);
  emit pointBarriersChanged();
}

QmlTNFeatures* QmlTNTaskParameters::polylineBarriers() const
{
  return readInput(k_polylineBarriers, rtTNTaskParameters(), [](const P& p) { return p.polylineBarriers(); });
}

void QmlTNTaskParameters::setPolylineBarriers(QmlTNFeatures* value)
{
  writeInput(
      k_polylineBarriers, value, rtTNTaskParameters(),
      [](P& p, Gavlin::TNFeatures* input) { p.setPolylineBarriers(input); },
      [](const P& p) { return p.polylineBarriers(); }, &QmlTNTaskParameters::polylineBarriersChanged);
  emit polylineBarriersChanged();
}

QmlTNFeatures* QmlTNTaskParameters::polygonBarriers() const
{
  return readInput(k_polygonBarriers, rtTNTaskParameters(), [](const P& p) { return p.polygonBarriers(); });
}

void QmlTNTaskParameters::setPolygonBarriers(QmlTNFeatures* value)
{
  writeInput(
      k_polygonBarriers, value, rtTNTaskParameters(),
      [](P& p, Gavlin::TNFeatures* input) { p.setPolygonBarriers(input); },
      [](const P& p) { return p.polygonBarriers(); }, &QmlTNTaskParameters::polygonBarriersChanged);
  emit polygonBarriersChanged();
}

QHash<QString, QVariant> QmlTNTaskParameters::takeCache()
{
  QHash<QString, QVariant> cache;
  // The swap leaves cache_ empty before the caller applies anything, so a setter that touches
  // cache_ during the flush cannot disturb the hash being walked.
  cache.swap(cache_);
  return cache;
}

// The member pointer lets one routine serve the three barrier setters. The wrapper made here only
// borrows the input, so deleting it at the end leaves the input in place.
void QmlTNTaskParameters::applyCachedInput(const QString& name, const QVariant& value,
                                           void (QmlTNTaskParameters::*set)(QmlTNFeatures*))
{
  // Input wrappers do not cache: the one made for the setter goes with it.
  std::unique_ptr<QmlTNFeatures> input(
      QmlTNFeaturesFactory::create(value.value<QPointer<Gavlin::TNFeatures>>().data(), nullptr));
  // The cached QPointer turns null when its input is destroyed, and the factory then gives null.
  // The setter is not called, so the public object keeps the barriers it has.
  if (!input) {
    qCWarning(QML_TN).noquote() << Q_FUNC_INFO << name << "was set to an input that is gone; it is not applied";
    return;
  }
  (this->*set)(input.get());
}

bool QmlTNTaskParameters::tnFlushCacheValue(const QString& name, const QVariant& value)
{
  // Each value goes back through its ordinary setter, so enum checks and change signals apply as
  // for a write from QML. For example, a cached restrictUTurns is read with toInt, cast to the
  // enum and given to setRestrictUTurns.
  if (name == k_returnZ)
    setReturnZ(value.toBool());
  else if (name == k_useHierarchy)
    setUseHierarchy(value.toBool());
  else if (name == k_outputGeometryPrecision)
    setOutputGeometryPrecision(value.toDouble());
  else if (name == k_outputGeometryPrecisionUnits)
    setOutputGeometryPrecisionUnits(static_cast<QmlEnums::WexoUnit>(value.toInt()));
  else if (name == k_restrictUTurns)
    setRestrictUTurns(static_cast<QmlEnums::UTurnRestriction>(value.toInt()));
  else if (name == k_restrictionAttributeNames)
    setRestrictionAttributeNames(value.toStringList());
  else if (name == k_impedanceAttributeName)
    setImpedanceAttributeName(value.toString());
  else if (name == k_accumulateAttributeNames)
    setAccumulateAttributeNames(value.toStringList());
  else if (name == k_outputLines)
    setOutputLines(static_cast<QmlEnums::TNOutputLine>(value.toInt()));
  else if (name == k_outSpatialReference) {
    // The setter takes a wrapper, so a temporary one is made on the stack. This works because the
    // setter copies the value out and does not keep the pointer.
    QmlSpatialReference reference(value.value<Gavlin::SpatialReference>(), nullptr);
    setOutSpatialReference(&reference);
  } else if (name == k_returnPointBarriers)
    setReturnPointBarriers(value.toBool());
  else if (name == k_returnPolylineBarriers)
    setReturnPolylineBarriers(value.toBool());
  else if (name == k_returnPolygonBarriers)
    setReturnPolygonBarriers(value.toBool());
  else if (name == k_pointBarriers)
    applyCachedInput(name, value, &QmlTNTaskParameters::setPointBarriers);
  else if (name == k_polylineBarriers)
    applyCachedInput(name, value, &QmlTNTaskParameters::setPolylineBarriers);
  else if (name == k_polygonBarriers)
    applyCachedInput(name, value, &QmlTNTaskParameters::setPolygonBarriers);
  else
    return false;
  // Says that the name was known, not that the value was applied: a barrier input that is gone
  // also ends here. An unknown name gives false.
  return true;
}

QQmlListProperty<QmlAttributeParameterValue> QmlTNTaskParameters::attributeParameterValues()
{
  // An empty list counts as not read and is asked of the public object again. Without a public
  // object the list kept here is shown as it is.
  if (attributeParameterValues_.isEmpty())
    if (const Gavlin::TNTaskParameters* parameters = rtTNTaskParameters())
      attributeParameterValues_ = parameters->attributeParameterValues();
  // With append and clear given, QML can assign and change this list, unlike the graphics list of
  // the inputs. The callbacks are static and find the member through the object passed first.
  return QQmlListProperty<QmlAttributeParameterValue>(this, &attributeParameterValues_, &appendAttributeParameterValue,
                                                      &countAttributeParameterValues, &attributeParameterValueAt,
                                                      &clearAttributeParameterValues);
}

void QmlTNTaskParameters::appendAttributeParameterValue(QQmlListProperty<QmlAttributeParameterValue>* list,
                                                        QmlAttributeParameterValue* value)
{
  auto* self = static_cast<QmlTNTaskParameters*>(list->object);
  // A null element has nothing to send.
  if (!value || !value->rtAttributeParameterValue())
    return;
  // The list keeps the public value's pointer, not the QML wrapper. A value appended twice is
  // listed twice but watched once.
  self->attributeParameterValues_.append(value->rtAttributeParameterValue());
  self->watchAttributeParameterValue(value->rtAttributeParameterValue());
  // The whole list is handed over at each append. Assigning three values in QML clears once and
  // appends three times, which makes four hand-overs and four signals.
  self->updateAttributeParameterValues();
}

int QmlTNTaskParameters::countAttributeParameterValues(QQmlListProperty<QmlAttributeParameterValue>* list)
{
  return static_cast<QmlTNTaskParameters*>(list->object)->attributeParameterValues_.size();
}

QmlAttributeParameterValue*
QmlTNTaskParameters::attributeParameterValueAt(QQmlListProperty<QmlAttributeParameterValue>* list, int index)
{
  const auto& values = static_cast<QmlTNTaskParameters*>(list->object)->attributeParameterValues_;
  // An index outside the list gives null, where QList::at requires a valid one.
  if (index < 0 || index >= values.size())
    return nullptr;
  return getWrapper<Gavlin::AttributeParameterValue, QmlAttributeParameterValue>(values.at(index), nullptr);
}

void QmlTNTaskParameters::clearAttributeParameterValues(QQmlListProperty<QmlAttributeParameterValue>* list)
{
  auto* self = static_cast<QmlTNTaskParameters*>(list->object);
  self->attributeParameterValues_.clear();
  // The empty list has to reach the public object: the next read finds this list empty, asks that
  // object, and would otherwise bring the old values back. The watches stay until their values go.
  self->updateAttributeParameterValues();
}

void QmlTNTaskParameters::updateAttributeParameterValues()
{
  // Without a public object (parameters still waiting for their network)
  // the list is kept here and handed over by the flush.
  if (Gavlin::TNTaskParameters* parameters = rtTNTaskParameters())
    parameters->setAttributeParameterValues(attributeParameterValues_);
  // Announced with or without a public object, since the list QML reads has changed in both cases.
  emit attributeParameterValuesChanged();
}

void QmlTNTaskParameters::watchAttributeParameterValue(Gavlin::AttributeParameterValue* value)
{
  // One connection per value, bound to this object's lifetime through the context argument.
  if (!valueWatches_.contains(value))
    valueWatches_.insert(
        value, connect(value, &QObject::destroyed, this, [this, value] { forgetAttributeParameterValue(value); }));
}

// The pointer is only compared: the value is being destroyed.
void QmlTNTaskParameters::forgetAttributeParameterValue(Gavlin::AttributeParameterValue* gone)
{
  // Dropped first and in every case, so that a new value at the same address can be watched again.
  valueWatches_.remove(gone);
  // Takes out duplicates as well; the update then hands over the shortened list and announces it,
  // so the public object needs no separate search.
  if (attributeParameterValues_.removeAll(gone) > 0) {
    updateAttributeParameterValues();
    return;
  }
  // Handed over before this list was read again from a new public object.
  Gavlin::TNTaskParameters* parameters = rtTNTaskParameters();
  if (!parameters)
    return;
  // Reached when the value is not in the list kept here. The public object may still name it, so
  // its own list is filtered and written back.
  QList<Gavlin::AttributeParameterValue*> sent = parameters->attributeParameterValues();
  // Not listed there either: nothing to write and nothing to announce.
  if (sent.removeAll(gone) == 0)
    return;
  parameters->setAttributeParameterValues(sent);
  emit attributeParameterValuesChanged();
}

void QmlTNTaskParameters::tnAdoptAttributeParameterValues(bool carryOver)
{
  // With carryOver, values kept so far go to the present public object, and this is announced.
  // Otherwise the list is emptied without a signal, and the next read takes the values of that
  // object. An empty list is not carried over, so it does not wipe what the object already has.
  if (carryOver && !attributeParameterValues_.isEmpty())
    updateAttributeParameterValues();
  else
    attributeParameterValues_.clear();
}
