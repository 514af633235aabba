// Every setter stores and notifies only on a change; a JSON write replaces
// the whole value and so announces every property.
#include "qml_layer_query.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

using Query = Gavlin::LayerQuery;
using Self = QmlLayerQuery;

// Gives QML editable access to one layer query held by value. Setters pass the address of query_
// with the matching getter, setter and signal to setChanged(), while JSON goes in and out as text
// that the Gavlin type parses and writes.
QmlLayerQuery::QmlLayerQuery(QObject* parent) : QmlObject(parent) {}

QmlLayerQuery::QmlLayerQuery(const Query& query, QObject* parent) : QmlObject(parent), query_(query) {}

QVariantMap QmlLayerQuery::json() const { return JsonUtility::toVariantMap(query_.toJson()); }

void QmlLayerQuery::setJson(const QVariantMap& json)
{
  // The whole value is in place before the first signal, so a handler of layerIdChanged already
  // reads the new where.
  query_.fromJson(JsonUtility::toString(json));
  emit layerIdChanged();
  emit queryOptionChanged();
  emit whereChanged();
  emit useGeometryChanged();
  emit includeRelatedFeaturesChanged();
}

void QmlLayerQuery::setLayerId(int id)
{
  setChanged(this, &query_, id, &Query::layerId, &Query::setLayerId, &Self::layerIdChanged);
}

QmlEnums::QueryOption QmlLayerQuery::queryOption() const
{
  // Converted by number, here and in the setter, so the two enums must keep equal values.
  return static_cast<QmlEnums::QueryOption>(query_.queryOption());
}

void QmlLayerQuery::setQueryOption(QmlEnums::QueryOption option)
{
  // Cast first, so the comparison and the store both use the Gavlin type.
  setChanged(this, &query_, static_cast<Gavlin::QueryOption>(option), &Query::queryOption, &Query::setQueryOption,
             &Self::queryOptionChanged);
}

void QmlLayerQuery::setWhere(const QString& where)
{
  setChanged(this, &query_, where, &Query::where, &Query::setWhere, &Self::whereChanged);
}

void QmlLayerQuery::setUseGeometry(bool use)
{
  // The runtime getter is isUseGeometry; the setter and getter passed must belong to the same
  // field, or changes would be missed.
  setChanged(this, &query_, use, &Query::isUseGeometry, &Query::setUseGeometry, &Self::useGeometryChanged);
}

void QmlLayerQuery::setIncludeRelatedFeatures(bool include)
{
  setChanged(this, &query_, include, &Query::isIncludeRelatedFeatures, &Query::setIncludeRelatedFeatures,
             &Self::includeRelatedFeaturesChanged);
}
