// Plain parameters under the change rule, objects always set; the time
// extent the query refers to is this wrapper's own copy.
#include "qml_query.h"

#include "qml_dynamic_layer_info.h"
#include "qml_time_extent.h"

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/time_info.h>

#include <QJSValue>

#include <cmath>

// Holds one Gavlin::Query and gives QML typed access to it: getters read straight from it, setters
// write into it and emit the matching signal. Object-valued properties are handed out as new
// wrappers on each read. Time extents and layer records written through their setters are cloned
// with this wrapper as Qt parent, and that parent decides whether a replaced object may be deleted
// here. Output statistics go through a lazily filled list, which the list callbacks keep in step
// with the query. Task code turns a loose QML value into a query through the static rtQuery.
QmlQuery::QmlQuery(QObject* parent) : QmlObject(parent) {}

QmlQuery::QmlQuery(const Gavlin::Query& query, QObject* parent) : QmlObject(parent), query_(query)
{
  // The copied query can still point to an extent whose parent is another object, so it is cloned
  // before anything else uses it.
  adoptTimeExtent_();
}

QmlQuery::QmlQuery(const QVariantMap& properties, QObject* parent) : QmlObject(parent) { setProperties(properties); }

Gavlin::Query QmlQuery::rtQuery(const QVariant& value)
{
  // The wrapper test comes first; qobject_cast yields null for a null or foreign object, and the
  // value then goes on to the map test.
  if (auto* wrapper = qobject_cast<QmlQuery*>(value.value<QObject*>()))
    return wrapper->rtQuery();
  // A script object may arrive as a QJSValue, whose variant type is not Map; without unwrapping it
  // would fall through to the default query.
  const QVariant plain = value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
  if (plain.type() == QVariant::Map) {
    Gavlin::Query query;
    query.fromJson(JsonUtility::toString(plain.toMap()));
    return query;
  }
  return Gavlin::Query();
}

// Does nothing without an extent or when the extent is already a child of this wrapper, so calling
// it again makes no second clone. A foreign extent is left alone, not deleted, because its parent
// frees it.
void QmlQuery::adoptTimeExtent_()
{
  if (Gavlin::TimeExtent* extent = query_.timeExtent())
    if (extent->parent() != this)
      query_.setTimeExtent(extent->clone(this));
}

QVariantMap QmlQuery::json() const
{
  QVariantMap map;
  const QMap<QString, QVariant> fields = query_.generateRequestParams();
  for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
    map.insert(it.key(), it.value());
  return map;
}

void QmlQuery::setJson(const QVariantMap& json)
{
  // Both pointers are taken before the parse, since afterwards the query may hold others. An old
  // object is deleted only if the query no longer refers to it and this wrapper is its parent;
  // deleting one that the parse kept would leave the query with a dangling pointer.
  Gavlin::TimeExtent* previous = query_.timeExtent();
  Gavlin::DynamicLayerInfo* previous_info = query_.dynamicLayerInfo();
  query_.fromJson(JsonUtility::toString(json));
  if (query_.timeExtent() != previous && previous && previous->parent() == this)
    delete previous;
  if (query_.dynamicLayerInfo() != previous_info && previous_info && previous_info->parent() == this)
    delete previous_info;
  adoptTimeExtent_();
  // The parse may touch many fields at once, so these signals go out without comparing old and new
  // values, and only after the extent is adopted, so handlers read the finished state.
  emit textChanged();
  emit whereChanged();
  emit returnGeometryChanged();
  emit returnZChanged();
  emit returnMChanged();
  emit returnIdsOnlyChanged();
  emit returnCountOnlyChanged();
  emit returnDistinctValuesChanged();
  emit maxFeaturesChanged();
  emit maxAllowableOffsetChanged();
  emit objectIdsChanged();
  emit outFieldsChanged();
  emit geometryChanged();
  emit geometryPrecisionChanged();
  emit outSpatialReferenceChanged();
  emit spatialRelationshipChanged();
  emit dynamicLayerInfoChanged();
  emit timeExtentChanged();
  emit geodatabaseVersionChanged();
  emit groupByFieldsForStatisticsChanged();
  emit orderByFieldsChanged();
}

// Writes and signals only when the value differs: with maxFeatures at 100, setting 100 again does
// nothing, which also stops two bindings from triggering each other endlessly. T comes from the
// value and must be comparable with what the getter returns. The getter and setter are passed as
// member pointers of deduced type, so an overloaded member of Gavlin::Query cannot be named here
// without a cast.
template <typename T, typename G, typename S>
void QmlQuery::change_(G get, S set, const T& value, void (QmlQuery::*changed)())
{
  if ((query_.*get)() == value)
    return;
  (query_.*set)(value);
  // The macro emit expands to nothing; this is a plain call of the signal through its member
  // pointer.
  emit(this->*changed)();
}

void QmlQuery::setText(const QString& value)
{
  change_(&Gavlin::Query::text, &Gavlin::Query::setText, value, &QmlQuery::textChanged);
}

void QmlQuery::setWhere(const QString& value)
{
  change_(&Gavlin::Query::where, &Gavlin::Query::setWhere, value, &QmlQuery::whereChanged);
}

void QmlQuery::setReturnGeometry(bool value)
{
  change_(&Gavlin::Query::isReturnGeometry, &Gavlin::Query::setReturnGeometry, value, &QmlQuery::returnGeometryChanged);
}

void QmlQuery::setReturnZ(bool value)
{
  change_(&Gavlin::Query::isReturnZ, &Gavlin::Query::setReturnZ, value, &QmlQuery::returnZChanged);
}

void QmlQuery::setReturnM(bool value)
{
  change_(&Gavlin::Query::isReturnM, &Gavlin::Query::setReturnM, value, &QmlQuery::returnMChanged);
}

void QmlQuery::setReturnIdsOnly(bool value)
{
  change_(&Gavlin::Query::isReturnIdsOnly, &Gavlin::Query::setReturnIdsOnly, value, &QmlQuery::returnIdsOnlyChanged);
}

void QmlQuery::setReturnCountOnly(bool value)
{
  change_(&Gavlin::Query::isReturnCountOnly, &Gavlin::Query::setReturnCountOnly, value,
          &QmlQuery::returnCountOnlyChanged);
}

void QmlQuery::setReturnDistinctValues(bool value)
{
  change_(&Gavlin::Query::isReturnDistinctValues, &Gavlin::Query::setReturnDistinctValues, value,
          &QmlQuery::returnDistinctValuesChanged);
}

void QmlQuery::setMaxFeatures(int value)
{
  change_(&Gavlin::Query::maxFeatures, &Gavlin::Query::setMaxFeatures, value, &QmlQuery::maxFeaturesChanged);
}

void QmlQuery::setMaxAllowableOffset(double value)
{
  const double current = maxAllowableOffset();
  // Does not use change_, because NaN never equals itself: writing NaN over NaN would count as a
  // change and signal every time.
  if (current == value || (std::isnan(current) && std::isnan(value)))
    return;
  query_.setMaxAllowableOffset(value);
  emit maxAllowableOffsetChanged();
}

QStringList QmlQuery::objectIds() const { return Utility::toQStringList(query_.objectIds()); }

void QmlQuery::setObjectIds(const QStringList& ids)
{
  // Compared as strings and in order, so the same ids in another sequence count as a change.
  if (objectIds() == ids)
    return;
  query_.setObjectIds(Utility::fromQStringList(ids));
  emit objectIdsChanged();
}

void QmlQuery::setOutFields(const QStringList& fields)
{
  change_(&Gavlin::Query::outFields, &Gavlin::Query::setOutFields, fields, &QmlQuery::outFieldsChanged);
}

QmlGeometry* QmlQuery::geometry() const
{
  const Gavlin::Geometry geometry = query_.geometry();
  // Only an empty geometry of the base type means that none is set. An empty one of a concrete
  // type still gets a wrapper, so QML can see its type.
  if (geometry.isEmpty() && geometry.geometryType() == Gavlin::GeometryType::Geometry)
    return nullptr;
  return QmlGeometryFactory::create(geometry, nullptr);
}

void QmlQuery::setGeometry(QmlGeometry* geometry)
{
  // Null is an ordinary way to clear the geometry and gives no warning, unlike a null spatial
  // reference, layer record or time extent.
  query_.setGeometry(geometry ? geometry->rtGeometry() : Gavlin::Geometry());
  emit geometryChanged();
}

void QmlQuery::setGeometryPrecision(int value)
{
  change_(&Gavlin::Query::geometryPrecision, &Gavlin::Query::setGeometryPrecision, value,
          &QmlQuery::geometryPrecisionChanged);
}

QmlSpatialReference* QmlQuery::outSpatialReference() const
{
  return engineOwned(new QmlSpatialReference(query_.outSpatialReference(), nullptr));
}

void QmlQuery::setOutSpatialReference(QmlSpatialReference* reference)
{
  if (reference) {
    query_.setOutSpatialReference(reference->value());
  } else {
    setPropertyNullWarning(QStringLiteral("outSpatialReference"));
    query_.setOutSpatialReference(Gavlin::SpatialReference());
  }
  emit outSpatialReferenceChanged();
}

QmlEnums::SpatialRelationship QmlQuery::spatialRelationship() const
{
  // The cast carries the number over unchanged, here and in the setter, so both enumerations must
  // keep the same values for the same relationships.
  return static_cast<QmlEnums::SpatialRelationship>(query_.spatialRelationship());
}

void QmlQuery::setSpatialRelationship(QmlEnums::SpatialRelationship value)
{
  if (spatialRelationship() == value)
    return;
  query_.setSpatialRelationship(static_cast<Gavlin::SpatialRelationship>(value));
  emit spatialRelationshipChanged();
}

QString QmlQuery::spatialRelationshipString() const
{
  return Gavlin::Query::fromSpatialRelationshipType(query_.spatialRelationship());
}

QmlDynamicLayerInfo* QmlQuery::dynamicLayerInfo() const
{
  Gavlin::DynamicLayerInfo* info = query_.dynamicLayerInfo();
  return info ? engineOwned(new QmlDynamicLayerInfo(info, nullptr)) : nullptr;
}

void QmlQuery::setDynamicLayerInfo(QmlDynamicLayerInfo* info)
{
  // The query keeps a copy that this wrapper owns: QML may collect the
  // record it was given while the query is still sent.
  Gavlin::DynamicLayerInfo* previous = query_.dynamicLayerInfo();
  if (!info)
    setPropertyNullWarning(QStringLiteral("dynamicLayerInfo"));
  Gavlin::DynamicLayerInfo* given = info ? info->rtDynamicLayerInfo() : nullptr;
  // The clone must be made before the previous record is deleted: a wrapper read from this same
  // query may stand over that very record, as when QML assigns the property to itself. A wrapper
  // without a record clears the property, with no warning.
  query_.setDynamicLayerInfo(given ? given->clone(this) : nullptr);
  if (previous && previous->parent() == this)
    delete previous;
  emit dynamicLayerInfoChanged();
}

QmlTimeExtent* QmlQuery::timeExtent() const
{
  const Gavlin::TimeExtent* extent = query_.timeExtent();
  return extent ? engineOwned(new QmlTimeExtent(extent, nullptr)) : nullptr;
}

void QmlQuery::setTimeExtent(QmlTimeExtent* extent)
{
  Gavlin::TimeExtent* previous = query_.timeExtent();
  if (extent) {
    // The new extent is in place before the old one is deleted below, so the query never holds a
    // freed pointer. Handlers of the signal run after both steps.
    query_.setTimeExtent(extent->rtTimeExtent()->clone(this));
  } else {
    setPropertyNullWarning(QStringLiteral("timeExtent"));
    query_.setTimeExtent(nullptr);
  }
  if (previous && previous->parent() == this)
    delete previous;
  emit timeExtentChanged();
}

void QmlQuery::setGeodatabaseVersion(const QString& value)
{
  change_(&Gavlin::Query::geodatabaseVersion, &Gavlin::Query::setGeodatabaseVersion, value,
          &QmlQuery::geodatabaseVersionChanged);
}

void QmlQuery::setGroupByFieldsForStatistics(const QStringList& fields)
{
  change_(&Gavlin::Query::groupByFieldsForStatistics, &Gavlin::Query::setGroupByFieldsForStatistics, fields,
          &QmlQuery::groupByFieldsForStatisticsChanged);
}

QVariantList QmlQuery::orderByFields() const
{
  QVariantList list;
  // Uses the same two keys that setOrderByFields reads, so a list read here can be changed and
  // written back.
  for (const auto& field : query_.orderByFields())
    list.append(QVariantMap{{QStringLiteral("fieldName"), field.first},
                            {QStringLiteral("order"), static_cast<int>(field.second)}});
  return list;
}

void QmlQuery::setOrderByFields(const QVariantList& fields)
{
  QList<QPair<QString, Gavlin::OrderByFields>> pairs;
  for (const QVariant& element : fields) {
    const QVariant plain =
        element.userType() == qMetaTypeId<QJSValue>() ? element.value<QJSValue>().toVariant() : element;
    const QVariantMap map = plain.toMap();
    // An order as the enumeration takes a number: truncated, so that 0.6
    // is ascending, not rounded to descending. One that is no order leaves
    // the field ascending, as an absent one does.
    const QVariant orderValue = map.value(QStringLiteral("order"));
    const std::optional<int> order = scriptInt(orderValue);
    // The order is dereferenced only once it is known to be set. Only numbers are warned about; an
    // absent order, or one that is not a number, becomes ascending silently.
    if (isScriptNumber(orderValue) && (!order || !isQmlEnumValue(static_cast<QmlEnums::OrderByFields>(*order))))
      qCWarning(QML_TASK) << Q_FUNC_INFO << "Invalid order:" << orderValue.toDouble();
    // An empty optional compares unequal to any value, so a missing order ends up ascending
    // without a check of its own. An element that is not a map is kept as an entry with an empty
    // field name.
    pairs.append({map.value(QStringLiteral("fieldName")).toString(), order == QmlEnums::OrderByFieldsDescending
                                                                         ? Gavlin::OrderByFields::Descending
                                                                         : Gavlin::OrderByFields::Ascending});
  }
  query_.setOrderByFields(pairs);
  emit orderByFieldsChanged();
}

QQmlListProperty<QmlOutStatistics> QmlQuery::outStatistics()
{
  // The list carries this wrapper as its data pointer; the static callbacks cast it back to reach
  // the query and the cache.
  return QQmlListProperty<QmlOutStatistics>(this, this, &appendStatistics_, &statisticsCount_, &statisticsAt_,
                                            &clearStatistics_);
}

// An empty cache means either not loaded yet or no statistics, so in both cases the query is asked
// again. The reference is to the member itself, and appendStatistics_ relies on that to add in
// place.
QList<Gavlin::OutStatistics>& QmlQuery::cachedStatistics_()
{
  if (statistics_.isEmpty())
    statistics_ = query_.outStatistics();
  return statistics_;
}

void QmlQuery::appendStatistics_(QQmlListProperty<QmlOutStatistics>* list, QmlOutStatistics* statistics)
{
  auto* self = static_cast<QmlQuery*>(list->data);
  if (!statistics) {
    self->setPropertyNullWarning(QStringLiteral("outStatistics"));
    return;
  }
  // Loading the cache first keeps what the query already has: with two statistics in the query and
  // an empty cache, the two are loaded, the third is added and all three are written back.
  self->cachedStatistics_().append(statistics->value());
  self->query_.setOutStatistics(self->statistics_);
  emit self->outStatisticsChanged();
}

int QmlQuery::statisticsCount_(QQmlListProperty<QmlOutStatistics>* list)
{
  return static_cast<QmlQuery*>(list->data)->cachedStatistics_().size();
}

QmlOutStatistics* QmlQuery::statisticsAt_(QQmlListProperty<QmlOutStatistics>* list, int index)
{
  const QList<Gavlin::OutStatistics>& all = static_cast<QmlQuery*>(list->data)->cachedStatistics_();
  const bool inside = index >= 0 && index < all.size();
  // An index outside the list gives a wrapper over default statistics, not null; with two entries,
  // index 2 does so.
  return engineOwned(new QmlOutStatistics(inside ? all.at(index) : Gavlin::OutStatistics(), nullptr));
}

void QmlQuery::clearStatistics_(QQmlListProperty<QmlOutStatistics>* list)
{
  auto* self = static_cast<QmlQuery*>(list->data);
  // Both sides must be emptied: clearing the cache alone would let cachedStatistics_ refill it
  // from the query.
  self->statistics_.clear();
  self->query_.setOutStatistics({});
  emit self->outStatisticsChanged();
}
