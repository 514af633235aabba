// The fields of a replica creation request, the JSON they are saved in,
// and the hash that names a job's recovery folder.
#include "qt_api/generate_geodatabase_parameters.h"

#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_service_info.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

namespace Gavlin {

// Keeps what a replica request asks for and turns it into request fields, saved JSON and a hash.
// The constructors fill the record from a service's description or from explicit values, and the
// setters change it afterwards. One flag splits the requests in two: registering existing data
// sends only the replica options, while creating a replica sends the selection of layers, queries,
// extent and attachments. The request and the hash build that selection with the same function, so
// a member added there changes both. Here a format other than "sqlite" or "json" is ignored and
// the earlier one stays.
void Generate_geodatabase_parameters_impl::set_data_format(const QString& format)
{
  if (format == QLatin1String("sqlite") || format == QLatin1String("json"))
    data_format = format;
}

// The argument is inserted as it stands, so it must already be JSON text: {"a":1} becomes
// {"registerExistingData":{"a":1}}. Setting the flag also switches the request to the registering
// form, which leaves the selection out.
void Generate_geodatabase_parameters_impl::set_register_option(const QString& register_json)
{
  replica_options = QStringLiteral("{\"registerExistingData\":") + register_json + QLatin1Char('}');
  register_existing = true;
}

namespace {

void take_service(Generate_geodatabase_parameters_impl& d, const FeatureServiceInfo& info)
{
  // Ids are appended, which relies on the record being new; null layers are passed over.
  for (const FeatureLayerInfo* layer : info.layers())
    if (layer)
      d.layer_ids.append(layer->featureLayerId());
  d.extent = info.fullExtent();
  const SyncCapabilities capabilities = info.syncCapabilities();
  // A service that supports both models gets per-layer sync. With neither, sync_model_set stays as
  // it was and the request names no model.
  if (capabilities.supportsPerLayerSync()) {
    d.sync_model = SyncModel::Layer;
    d.sync_model_set = true;
  } else if (capabilities.supportsPerGeodatabaseSync()) {
    d.sync_model = SyncModel::Geodatabase;
    d.sync_model_set = true;
  }
}

QVariantMap json_object(const QString& text)
{
  QVariantMap map;
  json_to_variant_map(map, text);
  return map;
}

// The members that select the replica's content, shared by the request
// and by the hash.
void insert_selection(QVariantMap& fields, const Generate_geodatabase_parameters_impl& d)
{
  // An empty list leaves the member out instead of sending an empty one. Ids 0 and 2 become "0,2";
  // the order is kept, so 2 and 0 give "2,0" and with it a different text to hash.
  if (!d.layer_ids.isEmpty()) {
    QStringList ids;
    for (int id : d.layer_ids)
      ids.append(QString::number(id));
    fields.insert(QStringLiteral("layers"), ids.join(QLatin1Char(',')));
  }
  if (!d.layer_queries.isEmpty()) {
    QVariantMap queries;
    // The layer id is the key, so of two queries for one layer the later replaces the earlier.
    for (const LayerQuery& query : d.layer_queries)
      queries.insert(QString::number(query.layerId()), json_object(query.toJson()));
    fields.insert(QStringLiteral("layerQueries"), queries);
  }
  if (!d.extent.isEmpty()) {
    // Inserted as a nested object, not as text, which is the form fromJson looks for.
    fields.insert(QStringLiteral("geometry"), json_object(GeometryEngine::geometryToJson(d.extent)));
    fields.insert(QStringLiteral("geometryType"), GeometryEngine::toStringfromGeometryType(d.extent.geometryType()));
  }
  const SpatialReference extent_sr = d.extent.spatialReference();
  if (!extent_sr.isEmpty())
    fields.insert(QStringLiteral("inSR"), extent_sr.wkid());
  fields.insert(QStringLiteral("returnAttachments"),
                d.return_attachments ? QStringLiteral("true") : QStringLiteral("false"));
  // Left out until a model has been chosen, so that an unset model is not sent as if it were a
  // choice.
  if (d.sync_model_set)
    fields.insert(QStringLiteral("syncModel"), SyncGeodatabaseParameters::syncModelToString(d.sync_model));
}

// "layers" as toJson writes it (decimal ids joined by ",") or as a list of
// ids.
QList<int> read_layer_ids(const QVariant& value)
{
  QList<int> ids;
  if (value.type() == QVariant::String) {
    // "0, 2,,x" gives 0 and 2: the empty part is skipped, blanks are trimmed and text that is no
    // number is dropped.
    for (const QString& id : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      bool ok = false;
      const int number = id.trimmed().toInt(&ok);
      if (ok)
        ids.append(number);
    }
    return ids;
  }
  // As in the text form, an entry that is no layer id an int holds names
  // no layer: left out, never read as layer 0 or one it wraps onto.
  for (const QVariant& id : value.toList()) {
    int number = 0;
    if (try_variant_to_int(id, number))
      ids.append(number);
  }
  return ids;
}

// The id is set after fromJson so that the one the caller found wins over anything the query's own
// JSON brought in.
LayerQuery read_layer_query(const QVariantMap& object, int layer_id)
{
  LayerQuery query;
  query.fromJson(variant_map_to_json(object));
  query.setLayerId(layer_id);
  return query;
}

// "layerQueries" as toJson writes it (an object whose members are named by
// the layer id) or as a list of entries that carry their own "id".
QList<LayerQuery> read_layer_queries(const QVariant& value)
{
  QList<LayerQuery> queries;
  if (value.type() == QVariant::Map) {
    const QVariantMap members = value.toMap();
    // A member named "3" becomes the query of layer 3; a name that is no int, or a value that is
    // no object or an empty one, is dropped. Members come in text order, so "10" is read before
    // "2".
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
      bool ok = false;
      const int id = it.key().toInt(&ok);
      if (ok && !it.value().toMap().isEmpty())
        queries.append(read_layer_query(it.value().toMap(), id));
    }
    return queries;
  }
  for (const QVariant& entry : value.toList()) {
    const QVariantMap object = entry.toMap();
    if (!object.isEmpty()) {
      // An id no int holds is no layer's: -1, as a missing one; a null
      // one reads as 0, as it always has.
      const QVariant id = object.value(QStringLiteral("id"), -1);
      queries.append(read_layer_query(object, id.isNull() ? 0 : variant_to_int(id, -1)));
    }
  }
  return queries;
}

} // namespace

GenerateGeodatabaseParameters::GenerateGeodatabaseParameters() = default;

GenerateGeodatabaseParameters::GenerateGeodatabaseParameters(const FeatureServiceInfo& info)
{
  take_service(impl_.write(), info);
}

// The delegated constructor has already taken the service's full extent; this one replaces it, and
// the replica is asked for in the extent's own spatial reference.
GenerateGeodatabaseParameters::GenerateGeodatabaseParameters(const FeatureServiceInfo& info, const Geometry& extent)
    : GenerateGeodatabaseParameters(info)
{
  Generate_geodatabase_parameters_impl& d = impl_.write();
  d.extent = extent;
  d.out_spatial_reference = extent.spatialReference();
}

GenerateGeodatabaseParameters::GenerateGeodatabaseParameters(const FeatureServiceInfo& info, const Geometry& extent,
                                                             const QList<LayerQuery>& layerQueries,
                                                             bool returnAttachments)
    : GenerateGeodatabaseParameters(info, extent)
{
  Generate_geodatabase_parameters_impl& d = impl_.write();
  d.layer_queries = layerQueries;
  d.return_attachments = returnAttachments;
}

GenerateGeodatabaseParameters::GenerateGeodatabaseParameters(const QList<int>& layerIds, const Geometry& extent,
                                                             bool returnAttachments, SyncModel syncModel,
                                                             const SpatialReference& outSpatialReference,
                                                             const QList<LayerQuery>& layerQueries)
{
  Generate_geodatabase_parameters_impl& d = impl_.write();
  d.layer_ids = layerIds;
  d.layer_queries = layerQueries;
  d.extent = extent;
  // An empty output reference falls back to that of the extent. setExtent does not repeat this, so
  // a later change of extent keeps the reference chosen here.
  d.out_spatial_reference = outSpatialReference.isEmpty() ? extent.spatialReference() : outSpatialReference;
  d.return_attachments = returnAttachments;
  d.sync_model = syncModel;
  d.sync_model_set = true;
}

GenerateGeodatabaseParameters::GenerateGeodatabaseParameters(const GenerateGeodatabaseParameters& other) = default;
GenerateGeodatabaseParameters::GenerateGeodatabaseParameters(GenerateGeodatabaseParameters&& other) noexcept = default;
GenerateGeodatabaseParameters&
GenerateGeodatabaseParameters::operator=(const GenerateGeodatabaseParameters& other) = default;
GenerateGeodatabaseParameters&
GenerateGeodatabaseParameters::operator=(GenerateGeodatabaseParameters&& other) noexcept = default;
GenerateGeodatabaseParameters::~GenerateGeodatabaseParameters() = default;

QList<int> GenerateGeodatabaseParameters::layerIds() const { return impl_.read().layer_ids; }
void GenerateGeodatabaseParameters::setLayerIds(const QList<int>& ids) { impl_.write().layer_ids = ids; }
QList<LayerQuery> GenerateGeodatabaseParameters::layerQueries() const { return impl_.read().layer_queries; }
void GenerateGeodatabaseParameters::setLayerQueries(const QList<LayerQuery>& queries)
{
  impl_.write().layer_queries = queries;
}
Geometry GenerateGeodatabaseParameters::extent() const { return impl_.read().extent; }
void GenerateGeodatabaseParameters::setExtent(const Geometry& extent) { impl_.write().extent = extent; }
SpatialReference GenerateGeodatabaseParameters::outSpatialReference() const
{
  return impl_.read().out_spatial_reference;
}
void GenerateGeodatabaseParameters::setOutSpatialReference(const SpatialReference& sr)
{
  impl_.write().out_spatial_reference = sr;
}
bool GenerateGeodatabaseParameters::isReturnAttachments() const { return impl_.read().return_attachments; }
void GenerateGeodatabaseParameters::setIsReturnAttachments(bool returnAttachments)
{
  impl_.write().return_attachments = returnAttachments;
}
SyncModel GenerateGeodatabaseParameters::syncModel() const { return impl_.read().sync_model; }
// Marks the model as chosen even when the value is unchanged; from then on it is part of the
// request and of the hash.
void GenerateGeodatabaseParameters::setSyncModel(SyncModel model)
{
  Generate_geodatabase_parameters_impl& d = impl_.write();
  d.sync_model = model;
  d.sync_model_set = true;
}

// Any single choice makes the parameters non-empty, including a chosen sync model or the "json"
// format on its own.
bool GenerateGeodatabaseParameters::isEmpty() const
{
  const Generate_geodatabase_parameters_impl& d = impl_.read();
  return d.layer_ids.isEmpty() && d.layer_queries.isEmpty() && d.extent.isEmpty() &&
         d.out_spatial_reference.isEmpty() && !d.return_attachments && d.sync_model == SyncModel::Geodatabase &&
         !d.sync_model_set && d.replica_name.isEmpty() && d.replica_options.isEmpty() && !d.register_existing &&
         d.data_format == QLatin1String("sqlite");
}

// Replaces the whole record, so the replica name, the options and both flags go back to their
// initial state too.
void GenerateGeodatabaseParameters::clear() { impl_.write() = Generate_geodatabase_parameters_impl(); }

QMap<QString, QVariant> GenerateGeodatabaseParameters::generateRequestParams() const
{
  const Generate_geodatabase_parameters_impl& d = impl_.read();
  QVariantMap fields;
  // Creating a replica runs as a server job, while registering is asked to answer in the same
  // request.
  fields.insert(QStringLiteral("async"), d.register_existing ? QStringLiteral("false") : QStringLiteral("true"));
  // The current time in milliseconds, so two calls with equal parameters give different fields.
  if (d.data_format == QLatin1String("sqlite"))
    fields.insert(QStringLiteral("clientTime"), QString::number(QDateTime::currentMSecsSinceEpoch()));
  fields.insert(QStringLiteral("dataFormat"), d.data_format);
  if (!d.replica_name.isEmpty())
    fields.insert(QStringLiteral("replicaName"), d.replica_name);
  // The selection and the output reference are left out when registering, even if they are set.
  if (d.register_existing) {
    fields.insert(QStringLiteral("replicaOptions"), d.replica_options);
  } else {
    insert_selection(fields, d);
    if (!d.out_spatial_reference.isEmpty())
      fields.insert(QStringLiteral("replicaSR"), d.out_spatial_reference.wkid());
  }
  fields.insert(QStringLiteral("transportType"), QStringLiteral("wexoTransportTypeUrl"));
  return fields;
}

// Holds the request fields as they are at this moment, client time included. fromJson does not
// read the time, "async", "dataFormat" or "transportType" back.
QString GenerateGeodatabaseParameters::toJson() const { return variant_map_to_json(generateRequestParams()); }

// Built from its own smaller map and not from toJson, whose client time would change the hash on
// every call. The map sorts its keys, so the order in which members are inserted does not matter.
// The data format and the output reference do not take part.
uint GenerateGeodatabaseParameters::hashValue() const
{
  const Generate_geodatabase_parameters_impl& d = impl_.read();
  QVariantMap fields;
  if (!d.replica_name.isEmpty())
    fields.insert(QStringLiteral("replicaName"), d.replica_name);
  if (d.register_existing)
    fields.insert(QStringLiteral("replicaOptions"), d.replica_options);
  else
    insert_selection(fields, d);
  // The seed is fixed because the hash has to lead to the same folder in a later run of the
  // application.
  return qHash(variant_map_to_json(fields), 0);
}

// Members missing from the JSON are not all treated alike: name, options, layers and queries
// become empty and attachments are turned off, while the extent, the output reference and the data
// format keep their earlier values.
void GenerateGeodatabaseParameters::fromJson(const QString& json)
{
  const QVariantMap map = json_object(json);
  Generate_geodatabase_parameters_impl& d = impl_.write();
  d.replica_name = map.value(QStringLiteral("replicaName")).toString();
  d.replica_options = map.value(QStringLiteral("replicaOptions")).toString();
  // Saved options are the only sign in the JSON that the request was one to register existing
  // data.
  if (!d.replica_options.isEmpty())
    d.register_existing = true;
  d.layer_ids = read_layer_ids(map.value(QStringLiteral("layers")));
  d.layer_queries = read_layer_queries(map.value(QStringLiteral("layerQueries")));
  const QVariantMap geometry = map.value(QStringLiteral("geometry")).toMap();
  if (!geometry.isEmpty())
    d.extent = GeometryEngine::fromJsonToGeometry(variant_map_to_json(geometry));
  const auto sr = map.constFind(QStringLiteral("replicaSR"));
  if (sr != map.constEnd())
    d.out_spatial_reference = SpatialReference(variant_to_int(*sr));
  d.return_attachments = false;
  const auto attachments = map.constFind(QStringLiteral("returnAttachments"));
  // The saved value is the text "true" or "false"; QVariant reads the text "false" as false, not
  // as true for being non-empty.
  if (attachments != map.constEnd())
    d.return_attachments = attachments->toBool();
  // Reset first, so that JSON without "syncModel" leaves the model unchosen and a request made
  // from it omits the member again.
  d.sync_model_set = false;
  const auto model = map.constFind(QStringLiteral("syncModel"));
  if (model != map.constEnd()) {
    d.sync_model = SyncGeodatabaseParameters::syncModelFromString(model->toString());
    d.sync_model_set = true;
  }
}

} // namespace Gavlin
