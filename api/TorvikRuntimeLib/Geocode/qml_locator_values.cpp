// The geocoding value wrappers. Result wrappers that QML makes own a
// result of their own; those a locator hands out share its results, so a
// result QML holds stays readable after the locator's next answer.
#include "qml_locator_values.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <TorvikRuntimeLib/Core/qml_set_changed.h>

#include <cmath>

namespace {

// Each caller passes an object made without a parent, so its lifetime is left to the script engine
// and not tied to the wrapper it was read from.
template <typename T>
T* scriptOwned(T* object)
{
  return QmlObject::engineOwned(object);
}

} // namespace

// Find parameters.

QmlLocatorFindParameters::QmlLocatorFindParameters(QObject* parent) : QmlObject(parent) {}

// The values are copied, so setters called on this wrapper leave the given parameters as they
// were.
QmlLocatorFindParameters::QmlLocatorFindParameters(const Gavlin::LocatorFindParameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters)
{
}

// Built from the request parameters on each call and not kept, so a value set just before is
// already in the map.
QVariantMap QmlLocatorFindParameters::json() const { return parameters_.generateRequestParams(); }

void QmlLocatorFindParameters::setDistance(double distance)
{
  // NaN (no distance) compares unequal to itself: set it once only.
  if (parameters_.distance() == distance || (std::isnan(distance) && std::isnan(parameters_.distance())))
    return;
  // From NaN to 250 both tests above fail, so the value is stored and signalled; 250 to 250 stops
  // at the equality, NaN to NaN at the second test.
  parameters_.setDistance(distance);
  emit distanceChanged();
}

// Each read makes another wrapper, so two reads give script two different objects even when the
// reference has not changed.
QmlSpatialReference* QmlLocatorFindParameters::outSR() const
{
  return scriptOwned(new QmlSpatialReference(parameters_.outSR(), nullptr));
}

void QmlLocatorFindParameters::setOutSR(QmlSpatialReference* sr)
{
  // The warning does not end the call: the empty reference is still stored and the signal still
  // sent.
  if (!sr)
    setPropertyNullWarning(QStringLiteral("outSR"));
  parameters_.setOutSR(sr ? sr->value() : Gavlin::SpatialReference());
  emit outSRChanged();
}

QmlPoint* QmlLocatorFindParameters::location() const
{
  return scriptOwned(new QmlPoint(parameters_.location(), nullptr));
}

// The old point is not compared with the new one, so assigning an equal location signals again.
void QmlLocatorFindParameters::setLocation(QmlPoint* location)
{
  // A null point clears the location.
  parameters_.setLocation(location ? location->rtPoint() : Gavlin::Point());
  emit locationChanged();
}

// Getter, setter and signal are passed as member pointers and must belong to the same property, or
// one property would be read and another written.
void QmlLocatorFindParameters::setMaxLocations(int count)
{
  setChanged(this, &parameters_, count, &Gavlin::LocatorFindParameters::maxLocations,
             &Gavlin::LocatorFindParameters::setMaxLocations, &QmlLocatorFindParameters::maxLocationsChanged);
}

void QmlLocatorFindParameters::setOutFields(const QStringList& fields)
{
  setChanged(this, &parameters_, fields, &Gavlin::LocatorFindParameters::outFields,
             &Gavlin::LocatorFindParameters::setOutFields, &QmlLocatorFindParameters::outFieldsChanged);
}

QmlEnvelope* QmlLocatorFindParameters::searchExtent() const
{
  return scriptOwned(new QmlEnvelope(parameters_.searchExtent(), nullptr));
}

void QmlLocatorFindParameters::setSearchExtent(QmlEnvelope* extent)
{
  // A null envelope clears the extent.
  parameters_.setSearchExtent(extent ? extent->rtEnvelope() : Gavlin::Envelope());
  emit searchExtentChanged();
}

void QmlLocatorFindParameters::setSourceCountry(const QString& country)
{
  setChanged(this, &parameters_, country, &Gavlin::LocatorFindParameters::sourceCountry,
             &Gavlin::LocatorFindParameters::setSourceCountry, &QmlLocatorFindParameters::sourceCountryChanged);
}

void QmlLocatorFindParameters::setText(const QString& text)
{
  setChanged(this, &parameters_, text, &Gavlin::LocatorFindParameters::text, &Gavlin::LocatorFindParameters::setText,
             &QmlLocatorFindParameters::textChanged);
}

// Geocode candidates.

QmlLocatorGeocodeResult::QmlLocatorGeocodeResult(QObject* parent)
    : QmlObject(parent), result_(new Gavlin::LocatorGeocodeResult(this))
{
  // The new result is a child of this wrapper and shared_ stays empty, so the QObject parent alone
  // deletes it.
  setupNewRtPtr(result_);
}

// Members are initialised in the order of their declaration, result_ before shared_, so get()
// reads the pointer before the move empties the argument. With the two fields swapped in the
// class, result_ would be null here and the fallback below would replace a real result.
QmlLocatorGeocodeResult::QmlLocatorGeocodeResult(std::shared_ptr<Gavlin::LocatorGeocodeResult> result, QObject* parent)
    : QmlObject(parent), result_(result.get()), shared_(std::move(result))
{
  // A null argument becomes an empty result owned by the wrapper, because the getters use result_
  // without a null check.
  if (!result_)
    result_ = new Gavlin::LocatorGeocodeResult(this);
}

// Takes no ownership: shared_ stays empty and a given result keeps the parent it has. Only the
// replacement for null belongs to the wrapper.
QmlLocatorGeocodeResult::QmlLocatorGeocodeResult(Gavlin::LocatorGeocodeResult* result, QObject* parent)
    : QmlObject(parent), result_(result)
{
  if (!result_)
    result_ = new Gavlin::LocatorGeocodeResult(this);
}

// Parses into the existing result and does not make a new one, so a result shared with other
// holders changes for them as well.
void QmlLocatorGeocodeResult::setJson(const QVariantMap& json)
{
  result_->fromJson(JsonUtility::toString(json));
  // An empty map is the mark for "not read yet"; without this the next read would return the
  // attributes of the old JSON.
  attributes_.clear();
}

QVariantMap QmlLocatorGeocodeResult::attributes() const
{
  // A result that has no attributes is converted again on each read, which costs a little time but
  // gives the same empty map.
  if (attributes_.isEmpty())
    attributes_ = Utility::toVariantMap(result_->attributes());
  return attributes_;
}

QmlEnvelope* QmlLocatorGeocodeResult::extent() const
{
  return scriptOwned(new QmlEnvelope(result_->extent(), nullptr));
}

QmlPoint* QmlLocatorGeocodeResult::location() const { return scriptOwned(new QmlPoint(result_->location(), nullptr)); }

QmlSpatialReference* QmlLocatorGeocodeResult::spatialReference() const
{
  return scriptOwned(new QmlSpatialReference(result_->spatialReference(), nullptr));
}

// Reverse geocode answers.

QmlLocatorReverseGeocodeResult::QmlLocatorReverseGeocodeResult(QObject* parent) : QmlObject(parent)
{
  // The member is a shared_ptr to suit results shared with a locator. Here it only carries the
  // pointer: the empty deleter leaves the deletion to the QObject parent, so there is one owner
  // and not two.
  result_.reset(new Gavlin::LocatorReverseGeocodeResult(this), [](Gavlin::LocatorReverseGeocodeResult*) {
    // The wrapper's child: deleted with the wrapper.
  });
  setupNewRtPtr(result_.get());
}

// The argument is tested before it is moved from. For null a result without a parent is made,
// which the shared_ptr deletes itself, so result_ is set in either case.
QmlLocatorReverseGeocodeResult::QmlLocatorReverseGeocodeResult(
    std::shared_ptr<Gavlin::LocatorReverseGeocodeResult> result, QObject* parent)
    : QmlObject(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::LocatorReverseGeocodeResult>())
{
}

void QmlLocatorReverseGeocodeResult::setJson(const QVariantMap& json)
{
  result_->fromJson(JsonUtility::toString(json));
  addressFields_.clear();
}

QVariantMap QmlLocatorReverseGeocodeResult::addressFields() const
{
  if (addressFields_.isEmpty())
    addressFields_ = Utility::toVariantMap(result_->addressFields());
  return addressFields_;
}

QmlPoint* QmlLocatorReverseGeocodeResult::location() const
{
  return scriptOwned(new QmlPoint(result_->location(), nullptr));
}

QmlSpatialReference* QmlLocatorReverseGeocodeResult::spatialReference() const
{
  return scriptOwned(new QmlSpatialReference(result_->spatialReference(), nullptr));
}

// Batch geocode answers.

QmlBatchGeocodeResult::QmlBatchGeocodeResult(QObject* parent) : QmlObject(parent)
{
  // As with the reverse geocode result, the parent owns the object and the shared_ptr must not
  // delete it.
  result_.reset(new Gavlin::BatchGeocodeResult(this), [](Gavlin::BatchGeocodeResult*) {
    // The wrapper's child: deleted with the wrapper.
  });
  setupNewRtPtr(result_.get());
}

QmlBatchGeocodeResult::QmlBatchGeocodeResult(std::shared_ptr<Gavlin::BatchGeocodeResult> result, QObject* parent)
    : QmlObject(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::BatchGeocodeResult>())
{
}

void QmlBatchGeocodeResult::setJson(const QVariantMap& json)
{
  result_->fromJson(JsonUtility::toString(json));
  // Nobody else receives the locations read here: they go with the result.
  for (Gavlin::LocatorGeocodeResult* location : result_->locations())
    location->setParent(result_.get());
  // The cached pointers came from the list before this JSON; the next count or index access
  // fetches the new list.
  locations_.clear();
}

const QList<Gavlin::LocatorGeocodeResult*>& QmlBatchGeocodeResult::cachedLocations() const
{
  // QML walks a list by asking for the count and then for each index. For three locations that is
  // four calls, of which only the first reads the result.
  if (locations_.isEmpty())
    locations_ = result_->locations();
  return locations_;
}

QQmlListProperty<QmlLocatorGeocodeResult> QmlBatchGeocodeResult::locations()
{
  // Only count and at functions are given, so script can read the list but not append to it or
  // clear it. The data pointer is null because both functions reach the cache through the owning
  // object.
  return QQmlListProperty<QmlLocatorGeocodeResult>(this, nullptr, &QmlBatchGeocodeResult::locationCount,
                                                   &QmlBatchGeocodeResult::locationAt);
}

int QmlBatchGeocodeResult::locationCount(QQmlListProperty<QmlLocatorGeocodeResult>* list)
{
  return static_cast<QmlBatchGeocodeResult*>(list->object)->cachedLocations().size();
}

QmlLocatorGeocodeResult* QmlBatchGeocodeResult::locationAt(QQmlListProperty<QmlLocatorGeocodeResult>* list, int index)
{
  const auto& locations = static_cast<QmlBatchGeocodeResult*>(list->object)->cachedLocations();
  // With three locations, index 2 gives the last one, while 3 and -1 give null.
  if (index < 0 || index >= locations.size())
    return nullptr;
  // The wrapper is new on each access but refers to the same result, so reading an index twice
  // gives two objects showing one location.
  return scriptOwned(new QmlLocatorGeocodeResult(locations.at(index), nullptr));
}

QmlSpatialReference* QmlBatchGeocodeResult::spatialReference() const
{
  return scriptOwned(new QmlSpatialReference(result_->spatialReference(), nullptr));
}

// Field and locator descriptions.

QmlLocatorFieldInfo::QmlLocatorFieldInfo(QObject* parent) : QmlObject(parent) {}

QmlLocatorFieldInfo::QmlLocatorFieldInfo(const Gavlin::LocatorFieldInfo& field, QObject* parent)
    : QmlObject(parent), field_(field)
{
}

void QmlLocatorFieldInfo::setJson(const QVariantMap& json) { field_.fromJson(JsonUtility::toString(json)); }

QmlLocatorServiceInfo::QmlLocatorServiceInfo(QObject* parent) : QmlObject(parent) {}

QmlLocatorServiceInfo::QmlLocatorServiceInfo(const Gavlin::LocatorServiceInfo& info, QObject* parent)
    : QmlObject(parent), info_(info)
{
}

void QmlLocatorServiceInfo::setJson(const QVariantMap& json)
{
  // Every cache below is derived from info_, so all four have to be emptied whenever it is parsed
  // anew.
  info_.fromJson(JsonUtility::toString(json));
  properties_.clear();
  addressFields_.clear();
  candidateFields_.clear();
  intersectionFields_.clear();
}

// Serves three properties: the member pointer says which list to read, and the cache's address
// travels as the list's data. The cache must therefore be a field of this object; a local list
// would be gone when QML calls back.
QQmlListProperty<QmlLocatorFieldInfo>
QmlLocatorServiceInfo::fieldList(QList<Gavlin::LocatorFieldInfo>& cache,
                                 QList<Gavlin::LocatorFieldInfo> (Gavlin::LocatorServiceInfo::*read)() const)
{
  // The fill has to happen before the list is handed out, since the count and at functions only
  // look at the cache and never fill it.
  if (cache.isEmpty())
    cache = (info_.*read)();
  return QQmlListProperty<QmlLocatorFieldInfo>(this, &cache, &QmlLocatorServiceInfo::fieldCount,
                                               &QmlLocatorServiceInfo::fieldAt);
}

QQmlListProperty<QmlLocatorFieldInfo> QmlLocatorServiceInfo::addressFields()
{
  return fieldList(addressFields_, &Gavlin::LocatorServiceInfo::addressFields);
}

QQmlListProperty<QmlLocatorFieldInfo> QmlLocatorServiceInfo::candidateFields()
{
  return fieldList(candidateFields_, &Gavlin::LocatorServiceInfo::candidateFields);
}

QQmlListProperty<QmlLocatorFieldInfo> QmlLocatorServiceInfo::intersectionCandidateFields()
{
  return fieldList(intersectionFields_, &Gavlin::LocatorServiceInfo::intersectionCandidateFields);
}

int QmlLocatorServiceInfo::fieldCount(QQmlListProperty<QmlLocatorFieldInfo>* list)
{
  // The data pointer has lost its type; this cast is right only because fieldList stores the
  // address of exactly such a list.
  return static_cast<QList<Gavlin::LocatorFieldInfo>*>(list->data)->size();
}

QmlLocatorFieldInfo* QmlLocatorServiceInfo::fieldAt(QQmlListProperty<QmlLocatorFieldInfo>* list, int index)
{
  // With two fields, indexes 0 and 1 give the fields, and 2 or -1 a default one.
  const auto& fields = *static_cast<QList<Gavlin::LocatorFieldInfo>*>(list->data);
  // Never null: an index outside the list gives an empty field.
  const Gavlin::LocatorFieldInfo field =
      index >= 0 && index < fields.size() ? fields.at(index) : Gavlin::LocatorFieldInfo();
  return scriptOwned(new QmlLocatorFieldInfo(field, nullptr));
}

QVariantMap QmlLocatorServiceInfo::locatorProperties() const
{
  // Converted once and then returned from the cache until new JSON empties it.
  if (properties_.isEmpty())
    properties_ = Utility::toVariantMap(info_.locatorProperties());
  return properties_;
}

QmlLocatorFieldInfo* QmlLocatorServiceInfo::singleLineAddressField() const
{
  return scriptOwned(new QmlLocatorFieldInfo(info_.singleLineAddressField(), nullptr));
}

QmlSpatialReference* QmlLocatorServiceInfo::spatialReference() const
{
  return scriptOwned(new QmlSpatialReference(info_.spatialReference(), nullptr));
}
