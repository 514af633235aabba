// Reading a feature service's REST description.
#include "qt_api/feature_service_info.h"

#include "qt_api/internal/feature_layer_info_impl.h"
#include "qt_api/internal/feature_service_info_impl.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "service_extent.h"

namespace Gavlin {

// Copies member by member except for the layers, which are held by pointer and so need clones of
// their own; with shared pointers, one copy's release_layers would delete the other's layers. A
// new member has to be added to this list by hand.
Feature_service_info_impl::Feature_service_info_impl(const Feature_service_info_impl& o)
    : service_description(o.service_description), description(o.description), copyright_text(o.copyright_text),
      tables(o.tables), spatial_reference(o.spatial_reference), initial_extent(o.initial_extent),
      full_extent(o.full_extent), units(o.units), url(o.url), capabilities(o.capabilities),
      max_record_count(o.max_record_count), has_versioned_data(o.has_versioned_data), version(o.version),
      disconnected_editing_supported(o.disconnected_editing_supported), has_static_data(o.has_static_data),
      supported_query_formats(o.supported_query_formats), allow_geometry_updates(o.allow_geometry_updates),
      sync_enabled(o.sync_enabled), default_z(o.default_z), default_z_enabled(o.default_z_enabled),
      sync_capabilities(o.sync_capabilities), editor_tracking_info(o.editor_tracking_info)
{
  // The clones have no parent, which marks them as this copy's to delete. Layers that were deleted
  // elsewhere are null by now and are left out, so the copy's list can be shorter.
  for (const QPointer<FeatureLayerInfo>& layer : o.layers) {
    if (layer)
      layers.append(layer->clone(nullptr));
  }
}

// Deletes just the layers that have no parent; one with a parent belongs to that object and is
// merely dropped from the list. The QPointer turns null when a layer has been deleted elsewhere,
// so no layer is deleted twice.
void Feature_service_info_impl::release_layers()
{
  for (const QPointer<FeatureLayerInfo>& layer : layers) {
    if (layer && !layer->parent())
      delete layer.data();
  }
  layers.clear();
}

// The present layers are deleted before the new ones are stored, so replacement must not name a
// layer that is already in the list. No parent is set on the new ones.
void Feature_service_info_impl::set_layers(const QList<FeatureLayerInfo*>& replacement)
{
  for (const QPointer<FeatureLayerInfo>& layer : layers)
    delete layer.data();
  layers.clear();
  for (FeatureLayerInfo* layer : replacement)
    layers.append(layer);
}

namespace {

// A flag the text leaves out keeps its value.
void read_flag(const QVariantMap& map, const char* key, bool& flag)
{
  const QString k = QLatin1String(key);
  // Presence decides, not truth: a key given as false does switch the flag off.
  if (map.contains(k))
    flag = map.value(k).toBool();
}

} // namespace

// These are defaulted here, where Feature_service_info_impl is a complete type, and leave copying
// and moving to impl_.
FeatureServiceInfo::FeatureServiceInfo() = default;
FeatureServiceInfo::FeatureServiceInfo(const FeatureServiceInfo& other) = default;
FeatureServiceInfo::FeatureServiceInfo(FeatureServiceInfo&& other) noexcept = default;
FeatureServiceInfo& FeatureServiceInfo::operator=(const FeatureServiceInfo& other) = default;
FeatureServiceInfo& FeatureServiceInfo::operator=(FeatureServiceInfo&& other) noexcept = default;
FeatureServiceInfo::~FeatureServiceInfo() = default;

// An empty url keeps the current one, as in fromVariantMap, which does the work.
void FeatureServiceInfo::fromJson(const QString& json, const QString& url)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map, url);
}

// Reads a parsed description into the implementation. Texts, layers, tables and the record count
// are replaced on each call; the reference, the extents, the query formats, the flags, and the
// sync and tracking parts keep their earlier values when the description leaves them out.
void FeatureServiceInfo::fromVariantMap(const QVariantMap& map, const QString& url)
{
  // Fetched for writing once and used throughout, so that all the members below go into the same
  // implementation object.
  Feature_service_info_impl& d = impl_.write();
  auto text = [&map](const char* key) { return map.value(QLatin1String(key)).toString(); };

  // Has to come before the layers, whose own urls are built from it.
  if (!url.isEmpty())
    d.url = url;
  // Kept as text, whether the service sends a number or a string: 10.5 becomes "10.5".
  d.version = text("currentVersion");
  d.service_description = text("serviceDescription");
  d.description = text("description");
  d.copyright_text = text("copyrightText");
  // A missing, null or empty object reads as an empty map and is passed over. The extents and the
  // sync and tracking parts below follow the same rule.
  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    d.spatial_reference.fromJson(variant_map_to_json(sr));
  d.units = text("units");
  if (map.contains(QStringLiteral("supportedQueryFormats")))
    d.supported_query_formats = text("supportedQueryFormats");

  const QVariantMap full = map.value(QStringLiteral("fullExtent")).toMap();
  if (!full.isEmpty())
    d.full_extent = GeometryEngine::fromJsonToEnvelope(variant_map_to_json(full));
  const QVariantMap initial = map.value(QStringLiteral("initialExtent")).toMap();
  if (!initial.isEmpty())
    d.initial_extent = GeometryEngine::fromJsonToEnvelope(variant_map_to_json(initial));

  // An earlier reading's layer descriptions would otherwise be left
  // without owner.
  d.release_layers();
  // Each layer's url is the service's url, a slash and the layer's id: for id 3 it ends in "/3".
  // The layer's map goes straight to read_map, which saves writing it out as JSON.
  for (const QVariant& element : map.value(QStringLiteral("layers")).toList()) {
    const QVariantMap l = element.toMap();
    // Made without a parent on purpose: release_layers deletes just such layers, so a parent given
    // here would take the layer out of its care.
    auto* layer = new FeatureLayerInfo(nullptr);
    Feature_layer_info_access::impl(*layer)->read_map(
        l, d.url + QLatin1Char('/') + QString::number(variant_to_int(l.value(QStringLiteral("id")))));
    d.layers.append(layer);
  }

  // Cleared first, or a second reading would append to the first one's tables.
  d.tables.clear();
  for (const QVariant& element : map.value(QStringLiteral("tables")).toList()) {
    Table table;
    table.fromJson(variant_map_to_json(element.toMap()));
    d.tables.append(table);
  }

  d.capabilities = text("capabilities");
  d.max_record_count = variant_to_int(map.value(QStringLiteral("maxRecordCount")));
  read_flag(map, "supportsDisconnectedEditing", d.disconnected_editing_supported);
  read_flag(map, "hasVersionedData", d.has_versioned_data);
  read_flag(map, "hasStaticData", d.has_static_data);
  read_flag(map, "allowGeometryUpdates", d.allow_geometry_updates);
  read_flag(map, "syncEnabled", d.sync_enabled);
  // NaN stands for a default that the service didn't give, which 0 could not, being a valid
  // height. Each reading starts from it, so an older value doesn't linger. Test it with
  // std::isnan, as NaN compares unequal even to itself.
  d.default_z = std::numeric_limits<double>::quiet_NaN();
  if (map.contains(QStringLiteral("zDefault")))
    d.default_z = map.value(QStringLiteral("zDefault")).toDouble();
  read_flag(map, "enableZDefaults", d.default_z_enabled);

  const QVariantMap sync = map.value(QStringLiteral("syncCapabilities")).toMap();
  if (!sync.isEmpty())
    d.sync_capabilities.fromJson(variant_map_to_json(sync));
  const QVariantMap tracking = map.value(QStringLiteral("editorTrackingInfo")).toMap();
  if (!tracking.isEmpty())
    d.editor_tracking_info.fromJson(variant_map_to_json(tracking));
}

QString FeatureServiceInfo::url() const { return impl_.read().url; }
QString FeatureServiceInfo::serviceDescription() const { return impl_.read().service_description; }
QString FeatureServiceInfo::description() const { return impl_.read().description; }
QString FeatureServiceInfo::copyrightText() const { return impl_.read().copyright_text; }
QString FeatureServiceInfo::capabilities() const { return impl_.read().capabilities; }
QString FeatureServiceInfo::supportedQueryFormats() const { return impl_.read().supported_query_formats; }
QString FeatureServiceInfo::units() const { return impl_.read().units; }
QString FeatureServiceInfo::version() const { return impl_.read().version; }
QList<Table> FeatureServiceInfo::tables() const { return impl_.read().tables; }
int FeatureServiceInfo::maximumRecordCount() const { return impl_.read().max_record_count; }
SpatialReference FeatureServiceInfo::spatialReference() const { return impl_.read().spatial_reference; }
Envelope FeatureServiceInfo::fullExtent() const { return impl_.read().full_extent; }
bool FeatureServiceInfo::hasVersionedData() const { return impl_.read().has_versioned_data; }
bool FeatureServiceInfo::isDisconnectedEditingSupported() const { return impl_.read().disconnected_editing_supported; }
bool FeatureServiceInfo::hasStaticData() const { return impl_.read().has_static_data; }
bool FeatureServiceInfo::allowGeometryUpdates() const { return impl_.read().allow_geometry_updates; }
bool FeatureServiceInfo::isSyncEnabled() const { return impl_.read().sync_enabled; }
double FeatureServiceInfo::defaultZ() const { return impl_.read().default_z; }
bool FeatureServiceInfo::isDefaultZEnabled() const { return impl_.read().default_z_enabled; }
SyncCapabilities FeatureServiceInfo::syncCapabilities() const { return impl_.read().sync_capabilities; }
EditorTrackingInfo FeatureServiceInfo::editorTrackingInfo() const { return impl_.read().editor_tracking_info; }

// Worked out on each call from the stored extent, the service's reference and its full extent, so
// the result follows a later reading of any of the three. The stored extent itself is not changed.
Envelope FeatureServiceInfo::initialExtent() const
{
  const Feature_service_info_impl& d = impl_.read();
  return initial_extent_in_service_reference(d.initial_extent, d.spatial_reference, d.full_extent);
}

// The pointers are lent. A later fromVariantMap deletes the layers that have no parent, after
// which these pointers dangle. The list keeps its length when a layer was deleted elsewhere and
// holds null in that place, so callers must check.
QList<FeatureLayerInfo*> FeatureServiceInfo::layers() const
{
  QList<FeatureLayerInfo*> list;
  for (const QPointer<FeatureLayerInfo>& layer : impl_.read().layers)
    list.append(layer);
  return list;
}

// Compares names exactly, case included, and returns all matches, since a service may use one name
// for several layers. Deleted layers are skipped.
QList<FeatureLayerInfo*> FeatureServiceInfo::layers(const QString& name) const
{
  QList<FeatureLayerInfo*> list;
  for (const QPointer<FeatureLayerInfo>& layer : impl_.read().layers) {
    if (layer && layer->name() == name)
      list.append(layer);
  }
  return list;
}

// The first layer with this id, or null when there is none. The layer stays the service info's
// own.
FeatureLayerInfo* FeatureServiceInfo::layer(int id) const
{
  for (const QPointer<FeatureLayerInfo>& layer : impl_.read().layers) {
    if (layer && layer->featureLayerId() == id)
      return layer;
  }
  return nullptr;
}

// Judged by the url alone: a description read without any url counts as empty, however many layers
// it brought.
bool FeatureServiceInfo::isEmpty() const { return impl_.read().url.isEmpty(); }
// Empties the url, which is enough for isEmpty to become true. The other members, layers included,
// stay until the next reading.
void FeatureServiceInfo::clear() { impl_.write().url.clear(); }
// Goes through write() since the caller may change what it gets; the getters above use read().
Feature_service_info_impl& FeatureServiceInfo::getImpl() { return impl_.write(); }

} // namespace Gavlin
