// The solve inputs: the plain base, graphics (JSON or compressed points)
// and layer queries, each written as the request builders send it.
#include "tn_features_impl.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/point.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/tn_features_as_layer.h"

#include <exception>

namespace Gavlin {

namespace {

// Turns solve inputs into the values a request carries. The public classes are thin handles: their
// accessors read and write a record reached through impl_, the record's request_value() builds a
// variant from it, and toJson() turns that variant into text. Graphics give either a JSON object
// or a compact point string, and layer queries give an object. Each subclass constructor must pass
// its own kind of record to the base, because the typed accessors cast impl_ without a check.
QVariantMap parsed_object(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

QString compressed_coordinate(double value) { return QString::number(value, 'f', 14); }

} // namespace

TNFeatures::TNFeatures(QObject* parent) : TNFeatures(new TN_features_impl(), parent) {}

// Subclasses hand in their own record here. It becomes a QObject child of this object and is
// deleted with it, so it must be non-null and not shared with another input.
TNFeatures::TNFeatures(TN_features_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

TNFeatures::~TNFeatures() = default;

// The plain base has no content to write, so its text is empty.
QString TNFeatures::toJson() const { return QString(); }

TNFeaturesAsFeature::TNFeaturesAsFeature(QObject* parent) : TNFeatures(new TN_features_as_feature_impl(), parent) {}

// Stores the pointers as given, nulls included. The graphics are neither copied nor given a new
// parent here, so they must outlive their use through this list.
TNFeaturesAsFeature::TNFeaturesAsFeature(const QList<Graphic*>& features, QObject* parent) : TNFeaturesAsFeature(parent)
{
  feature_impl_()->features = features;
}

TNFeaturesAsFeature::TNFeaturesAsFeature(const QList<Graphic*>& features, const bool& hasZ,
                                         const bool& doNotLocateOnRestrictedElements, QObject* parent)
    : TNFeaturesAsFeature(features, parent)
{
  feature_impl_()->has_z = hasZ;
  feature_impl_()->do_not_locate_on_restricted_elements = doNotLocateOnRestrictedElements;
}

TNFeaturesAsFeature::TNFeaturesAsFeature(QString url, QObject* parent) : TNFeaturesAsFeature(parent)
{
  feature_impl_()->url = std::move(url);
}

TNFeaturesAsFeature::TNFeaturesAsFeature(QString url, const bool& hasZ, const bool& doNotLocateOnRestrictedElements,
                                         QObject* parent)
    : TNFeaturesAsFeature(std::move(url), parent)
{
  feature_impl_()->has_z = hasZ;
  feature_impl_()->do_not_locate_on_restricted_elements = doNotLocateOnRestrictedElements;
}

TNFeaturesAsFeature::~TNFeaturesAsFeature() = default;

// The static_cast holds because every constructor of this class ends up in the one that creates a
// TN_features_as_feature_impl.
TN_features_as_feature_impl* TNFeaturesAsFeature::feature_impl_() const
{
  return static_cast<TN_features_as_feature_impl*>(impl_);
}

QList<Graphic*> TNFeaturesAsFeature::features() const { return feature_impl_()->features; }

void TNFeaturesAsFeature::setFeatures(const QList<Graphic*>& features) { feature_impl_()->features = features; }

// A list of StopGraphic pointers can't be assigned to a list of Graphic pointers, so the entries
// are appended one by one. Unlike the Graphic overload, this drops nulls: {a, null, b} is stored
// as {a, b}, which moves b from index 2 to index 1.
void TNFeaturesAsFeature::setFeatures(const QList<StopGraphic*>& stops)
{
  clearFeatures();
  addFeatures(stops);
}

// Appends even a null, unlike addFeatures(); request_value() skips nulls when it writes the list.
void TNFeaturesAsFeature::addFeature(Graphic* feature) { feature_impl_()->features.append(feature); }

void TNFeaturesAsFeature::addFeature(StopGraphic* stop) { feature_impl_()->features.append(stop); }

void TNFeaturesAsFeature::addFeatures(const QList<Graphic*>& features)
{
  for (Graphic* feature : features)
    if (feature)
      feature_impl_()->features.append(feature);
}

void TNFeaturesAsFeature::addFeatures(const QList<StopGraphic*>& stops)
{
  for (StopGraphic* stop : stops)
    if (stop)
      feature_impl_()->features.append(stop);
}

void TNFeaturesAsFeature::clearFeatures() { feature_impl_()->features.clear(); }

QString TNFeaturesAsFeature::URL() const { return feature_impl_()->url; }
void TNFeaturesAsFeature::setURL(const QString& url) { feature_impl_()->url = url; }
bool TNFeaturesAsFeature::isHasZ() const { return feature_impl_()->has_z; }
void TNFeaturesAsFeature::setHasZ(const bool& hasZ) { feature_impl_()->has_z = hasZ; }
bool TNFeaturesAsFeature::isDoNotLocateOnRestrictedElements() const
{
  return feature_impl_()->do_not_locate_on_restricted_elements;
}
void TNFeaturesAsFeature::setDoNotLocateOnRestrictedElements(const bool& value)
{
  feature_impl_()->do_not_locate_on_restricted_elements = value;
}
bool TNFeaturesAsFeature::isCompressedRequest() const { return feature_impl_()->compressed_request; }
void TNFeaturesAsFeature::setCompressedRequest(const bool& value) { feature_impl_()->compressed_request = value; }

// Returns a string in compressed form and a map otherwise, so a caller must check the type before
// converting, as toJson() does.
QVariant TN_features_as_feature_impl::request_value() const
{
  // The compressed form carries coordinates only: attributes, the URL and the restricted-elements
  // flag are not part of it.
  if (compressed_request) {
    QStringList points;
    for (const Graphic* graphic : features) {
      if (!graphic)
        continue;
      const Geometry geometry = graphic->geometry();
      // A point list has no form for another geometry (nor for an empty
      // point): such a location is left out rather than sent as "nan".
      if (geometry.type() != GeometryType::Point || geometry.isEmpty())
        continue;
      const Point point(geometry);
      // The points (1, 2) and (3, 4) become
      // "1.00000000000000,2.00000000000000;3.00000000000000,4.00000000000000". With has_z each
      // point gets a third number.
      QString text = compressed_coordinate(point.x()) + QLatin1Char(',') + compressed_coordinate(point.y());
      if (has_z)
        text += QLatin1Char(',') + compressed_coordinate(point.z());
      points.append(text);
    }
    // If no graphic qualifies, the result is an empty string, still of string type.
    return points.join(QLatin1Char(';'));
  }
  QVariantMap map;
  map.insert(QStringLiteral("type"), QStringLiteral("features"));
  // The URL and the features are independent: if both are set, both are written.
  if (!url.isEmpty())
    map.insert(QStringLiteral("url"), url);
  map.insert(QStringLiteral("hasZ"), has_z);
  // An empty list leaves the key out, while a list holding only nulls writes an empty array.
  if (!features.isEmpty()) {
    QVariantList list;
    for (const Graphic* graphic : features)
      if (graphic)
        list.append(graphic->toJsonValue(SpatialReference()));
    map.insert(QStringLiteral("features"), list);
  }
  // Written only when true, whereas hasZ is written either way.
  if (do_not_locate_on_restricted_elements)
    map.insert(QStringLiteral("doNotLocateOnRestrictedElements"), true);
  return map;
}

QString TNFeaturesAsFeature::toJson() const
{
  const QVariant value = feature_impl_()->request_value();
  // Converting the compressed string with toMap() would give an empty map and lose the points, so
  // a string is returned as it is.
  return value.type() == QVariant::String ? value.toString() : variant_map_to_json(value.toMap());
}

TNFeaturesAsLayer::TNFeaturesAsLayer(QObject* parent) : TNFeatures(new TN_features_as_layer_impl(), parent) {}

TNFeaturesAsLayer::TNFeaturesAsLayer(const QString& layerName, QObject* parent) : TNFeaturesAsLayer(parent)
{
  layer_impl_()->layer_name = layerName;
}

TNFeaturesAsLayer::TNFeaturesAsLayer(const QString& layerName, const QString& where, QObject* parent)
    : TNFeaturesAsLayer(layerName, parent)
{
  layer_impl_()->where = where;
}

TNFeaturesAsLayer::TNFeaturesAsLayer(const QString& layerName, const SpatialFilter& spatialFilter, QObject* parent)
    : TNFeaturesAsLayer(layerName, parent)
{
  layer_impl_()->spatial_filter = spatialFilter;
}

TNFeaturesAsLayer::~TNFeaturesAsLayer() = default;

TN_features_as_layer_impl* TNFeaturesAsLayer::layer_impl_() const
{
  return static_cast<TN_features_as_layer_impl*>(impl_);
}

QString TNFeaturesAsLayer::layerName() const { return layer_impl_()->layer_name; }
void TNFeaturesAsLayer::setLayerName(const QString& name) { layer_impl_()->layer_name = name; }
QString TNFeaturesAsLayer::where() const { return layer_impl_()->where; }
void TNFeaturesAsLayer::setWhere(const QString& where) { layer_impl_()->where = where; }
SpatialFilter TNFeaturesAsLayer::spatialFilter() const { return layer_impl_()->spatial_filter; }
void TNFeaturesAsLayer::setSpatialFilter(const SpatialFilter& filter) { layer_impl_()->spatial_filter = filter; }
bool TNFeaturesAsLayer::isDoNotLocateOnRestrictedElements() const
{
  return layer_impl_()->do_not_locate_on_restricted_elements;
}
void TNFeaturesAsLayer::setDoNotLocateOnRestrictedElements(const bool& value)
{
  layer_impl_()->do_not_locate_on_restricted_elements = value;
}

// Starts from the type alone and adds only what is set, so a default-built query gives a map with
// just "type".
QVariant TN_features_as_layer_impl::request_value() const
{
  QVariantMap map;
  map.insert(QStringLiteral("type"), QStringLiteral("layer"));
  if (!layer_name.isEmpty())
    map.insert(QStringLiteral("layerName"), layer_name);
  if (!where.isEmpty())
    map.insert(QStringLiteral("where"), where);
  if (!spatial_filter.isEmpty()) {
    try {
      // The geometry's JSON is parsed back into a map so that it nests as an object instead of a
      // quoted string. The conversion runs before the insert, so if it throws, neither the
      // geometry nor the relationship has been added.
      map.insert(QStringLiteral("geometry"), parsed_object(GeometryEngine::geometryToJson(spatial_filter.geometry())));
      map.insert(QStringLiteral("spatialRel"),
                 Query::fromSpatialRelationshipType(spatial_filter.spatialRelationship()));
    } catch (const std::exception&) {
      // The filter's entries are optional: the layer query goes without them.
    }
  }
  if (do_not_locate_on_restricted_elements)
    map.insert(QStringLiteral("doNotLocateOnRestrictedElements"), true);
  return map;
}

// A layer query has no compressed form, so its value is a map in every case and needs no type
// check.
QString TNFeaturesAsLayer::toJson() const { return variant_map_to_json(layer_impl_()->request_value().toMap()); }

} // namespace Gavlin
