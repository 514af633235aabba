// Reading a map service's REST description. The sub-layer objects belong
// to the description's record: it deletes the ones it made (those nobody
// re-parented) when it is destroyed or reads another description.
#include "qt_api/map_service_info.h"

#include <QPointer>
#include <cmath>

#include "map_service_info_impl.h"
#include "map_service_layer_info_impl.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/object.h"
#include "service_extent.h"

namespace Gavlin {

// The values behind a Table. An id of -1 together with an empty name is the state that isEmpty()
// reports.
class Table_impl {
public:
  int id = -1;
  QString name;
};

namespace {

// Keeps six significant digits: 591657527.59 comes out as 5.91658e+08. MapServiceInfo::operator==
// compares texts built from this, so scales that differ only past the sixth digit compare equal
// there.
QString number_text(double v) { return QString::number(v, 'g', 6); }
QString bool_text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// One shared record of default values, made on first use and handed out as const, for readable()
// to fall back on.
const Map_service_info_impl& info_defaults()
{
  static const Map_service_info_impl defaults;
  return defaults;
}

// Lets the getters work on an object that has lost its record: the defaulted move operations leave
// the source's pointer null. Such an object then reports defaults, for example NaN scales, instead
// of dereferencing null. The reference lives no longer than the record behind it.
const Map_service_info_impl& readable(const std::shared_ptr<Map_service_info_impl>& impl)
{
  return impl ? *impl : info_defaults();
}

QString envelope_text(const Envelope& e)
{
  return QLatin1Char('{') + number_text(e.xMin()) + QLatin1Char(',') + number_text(e.yMin()) + QLatin1Char(',') +
         number_text(e.xMax()) + QLatin1Char(',') + number_text(e.yMax()) + QLatin1Char('}');
}

} // namespace

// --- Table ---

Table::Table() : impl_(std::make_shared<Table_impl>()) {}
// Copies the values into a record of its own, so a later fromJson() on one table does not show in
// the other. A moved-from source gives a fresh, empty table.
Table::Table(const Table& other)
    : impl_(other.impl_ ? std::make_shared<Table_impl>(*other.impl_) : std::make_shared<Table_impl>())
{
}
// Leaves the source without a record, which is why the methods below test impl_ before they use
// it.
Table::Table(Table&& other) noexcept = default;
Table& Table::operator=(const Table& other)
{
  if (this != &other)
    impl_ = other.impl_ ? std::make_shared<Table_impl>(*other.impl_) : std::make_shared<Table_impl>();
  return *this;
}
Table& Table::operator=(Table&& other) noexcept = default;
Table::~Table() = default;

int Table::tableId() const { return impl_ ? impl_->id : -1; }
QString Table::name() const { return impl_ ? impl_->name : QString(); }

// Overwrites both values, so nothing of an earlier reading stays; a missing name becomes empty. A
// moved-from table gets a new record first.
void Table::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  if (!impl_)
    impl_ = std::make_shared<Table_impl>();
  impl_->id = variant_to_int(map.value(QStringLiteral("id")));
  impl_->name = map.value(QStringLiteral("name")).toString();
}

// Goes through the getters, so a moved-from table is written with id -1 and an empty name.
QString Table::toJson() const
{
  QVariantMap map;
  map.insert(QStringLiteral("id"), tableId());
  map.insert(QStringLiteral("name"), name());
  return variant_map_to_json(map);
}

QString Table::toString() const
{
  return QStringLiteral("Tables [id=") + QString::number(tableId()) + QStringLiteral(", name=") + name() +
         QLatin1Char(']');
}

// Both conditions are needed: a table with a name but id -1 is not empty, nor is one with an id
// and no name.
bool Table::isEmpty() const { return tableId() == -1 && name().isEmpty(); }
void Table::clear() { impl_ = std::make_shared<Table_impl>(); }

bool Table::operator==(const Table& other) const { return impl_ && toString() == other.toString(); }

// --- MapServiceInfo ---

MapServiceInfo::MapServiceInfo() : impl_(std::make_shared<Map_service_info_impl>()) {}
// A deep copy: the record's copy constructor clones the living sub-layers and the time info. Each
// object then deletes its own, and pointers taken from one do not refer to the other's sub-layers.
MapServiceInfo::MapServiceInfo(const MapServiceInfo& other)
    : impl_(std::make_shared<Map_service_info_impl>(readable(other.impl_)))
{
}
MapServiceInfo::MapServiceInfo(MapServiceInfo&& other) noexcept = default;
MapServiceInfo& MapServiceInfo::operator=(const MapServiceInfo& other)
{
  // Without this test a self-assignment would replace the record by its own copy, and the old
  // record would take the sub-layers the application may still point to with it.
  if (this != &other)
    impl_ = std::make_shared<Map_service_info_impl>(readable(other.impl_));
  return *this;
}
MapServiceInfo& MapServiceInfo::operator=(MapServiceInfo&& other) noexcept = default;
MapServiceInfo::~MapServiceInfo() = default;

// Reads a description into the existing record. Texts, numbers and most flags are overwritten even
// when their key is missing, whereas the spatial reference, extents, tile info, time info and
// exportTilesAllowed then keep their earlier value. Sub-layers and tables are rebuilt on each
// reading.
void MapServiceInfo::fromJson(const QString& json, const QString& url)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  if (!impl_)
    impl_ = std::make_shared<Map_service_info_impl>();
  Map_service_info_impl& d = *impl_;
  // A missing key yields an invalid variant, whose text is the empty string, so absent texts need
  // no test of their own.
  auto text = [&map](const char* key) { return map.value(QLatin1String(key)).toString(); };

  d.url = url;
  d.service_description = text("serviceDescription");
  d.map_name = text("mapName");
  d.description = text("description");
  d.copyright_text = text("copyrightText");
  // Nested objects are turned back into JSON text because the readers of the value classes take
  // text; the extents, tile info and time info below go the same way.
  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    d.spatial_reference.fromJson(variant_map_to_json(sr));
  d.single_fused_map_cache = map.value(QStringLiteral("singleFusedMapCache")).toBool();
  d.units = text("units");
  d.supported_image_format_types = text("supportedImageFormatTypes");

  const QVariantMap full = map.value(QStringLiteral("fullExtent")).toMap();
  if (!full.isEmpty())
    d.full_extent = GeometryEngine::fromJsonToEnvelope(variant_map_to_json(full));
  const QVariantMap initial = map.value(QStringLiteral("initialExtent")).toMap();
  if (!initial.isEmpty()) {
    // An initial extent that parses to an empty envelope is dropped and the previous value stays,
    // while the full extent above is stored as parsed.
    const Envelope e = GeometryEngine::fromJsonToEnvelope(variant_map_to_json(initial));
    if (!e.isEmpty())
      d.initial_extent = e;
  }

  // An earlier reading's sub-layers would otherwise be left without owner.
  d.release_layers();
  // Both places are filled by one two-argument arg() call. Chained calls would scan the inserted
  // URL again and could take an escape such as %20 in it for a placeholder.
  const QString url_pattern = QStringLiteral("%1/%2");
  for (const QVariant& element : map.value(QStringLiteral("layers")).toList()) {
    const QVariantMap l = element.toMap();
    const int id = variant_to_int(l.value(QStringLiteral("id")));
    // The record's constructor cuts the scales to whole numbers, so 591657527.591555 is kept as
    // 591657527. The geometry type is not read from the description; each sub-layer gets the
    // general Geometry.
    auto* record = new Map_service_layer_info_impl(
        l.value(QStringLiteral("name")).toString(), id, l.value(QStringLiteral("defaultVisibility")).toBool(),
        l.value(QStringLiteral("minScale")).toDouble(), l.value(QStringLiteral("maxScale")).toDouble(),
        GeometryType::Geometry);
    // Having no parent is what marks the sub-layer as the record's own: release_layers() deletes
    // just those, and one that has been given a parent in the meantime is left to that parent.
    auto* layer = new MapServiceLayerInfo(record, nullptr);
    layer->setUrl(url_pattern.arg(url, QString::number(id)));
    // Children get only an id and a URL, so their name stays empty and they count as visible. They
    // are objects apart from those in the top-level list: an entry 0 with subLayerIds [1, 2] gets
    // two children of its own, even where 1 and 2 also have entries in "layers". addLayer() makes
    // the parent's record their owner.
    for (const QVariant& sub : l.value(QStringLiteral("subLayerIds")).toList()) {
      auto* sub_record = new Map_service_layer_info_impl();
      sub_record->layer_id = variant_to_int(sub);
      sub_record->url = url_pattern.arg(url, QString::number(sub_record->layer_id));
      layer->addLayer(new MapServiceLayerInfo(sub_record, nullptr));
    }
    d.layers.append(layer);
  }

  // Tables are held by value, so clearing the list is enough; no ownership has to be settled as
  // with the sub-layers.
  d.tables.clear();
  for (const QVariant& element : map.value(QStringLiteral("tables")).toList()) {
    Table table;
    table.fromJson(variant_to_json(element));
    d.tables.append(table);
  }

  const QVariantMap tile_info = map.value(QStringLiteral("tileInfo")).toMap();
  if (!tile_info.isEmpty())
    d.tile_info.fromJson(variant_map_to_json(tile_info));

  const QVariantMap time_info = map.value(QStringLiteral("timeInfo")).toMap();
  if (!time_info.isEmpty()) {
    d.time_info = new TimeInfo(&d);
    d.time_info->fromJson(variant_map_to_json(time_info));
  }

  d.capabilities = text("capabilities");
  d.max_record_count = variant_to_int(map.value(QStringLiteral("maxRecordCount")));
  d.supports_dynamic_layers = map.value(QStringLiteral("supportsDynamicLayers")).toBool();
  // A missing scale reads as 0 here, not as the NaN of a new record, so isEmpty() is false after
  // reading a description without scales.
  d.min_scale = map.value(QStringLiteral("minScale")).toDouble();
  d.max_scale = map.value(QStringLiteral("maxScale")).toDouble();
  // Tested for presence, since toBool() on a missing value would turn an absent key into an
  // explicit false.
  if (map.contains(QStringLiteral("exportTilesAllowed")))
    d.export_tiles_allowed = map.value(QStringLiteral("exportTilesAllowed")).toBool();
  d.max_export_tiles_count = variant_to_qint64(map.value(QStringLiteral("maxExportTilesCount")));
}

QString MapServiceInfo::url() const { return readable(impl_).url; }
QString MapServiceInfo::serviceDescription() const { return readable(impl_).service_description; }
QString MapServiceInfo::mapName() const { return readable(impl_).map_name; }
QString MapServiceInfo::description() const { return readable(impl_).description; }
QString MapServiceInfo::copyrightText() const { return readable(impl_).copyright_text; }
QString MapServiceInfo::units() const { return readable(impl_).units; }
QString MapServiceInfo::supportedImageFormatTypes() const { return readable(impl_).supported_image_format_types; }
QString MapServiceInfo::capabilities() const { return readable(impl_).capabilities; }
bool MapServiceInfo::isSingleFusedMapCache() const { return readable(impl_).single_fused_map_cache; }
bool MapServiceInfo::isDynamicLayersSupported() const { return readable(impl_).supports_dynamic_layers; }
bool MapServiceInfo::exportTilesAllowed() const { return readable(impl_).export_tiles_allowed; }
int MapServiceInfo::maximumRecordCount() const { return readable(impl_).max_record_count; }
double MapServiceInfo::minScale() const { return readable(impl_).min_scale; }
double MapServiceInfo::maxScale() const { return readable(impl_).max_scale; }
qint64 MapServiceInfo::maxExportTilesCount() const { return readable(impl_).max_export_tiles_count; }
SpatialReference MapServiceInfo::spatialReference() const { return readable(impl_).spatial_reference; }
TileInfo MapServiceInfo::tileInfo() const { return readable(impl_).tile_info; }
// Null until a description with a timeInfo object has been read. The record owns the object, so
// the caller must not delete it or use it after the record is gone.
TimeInfo* MapServiceInfo::timeInfo() const { return readable(impl_).time_info; }
Envelope MapServiceInfo::fullExtent() const { return readable(impl_).full_extent; }
QList<Table> MapServiceInfo::tables() const { return readable(impl_).tables; }

// Worked out on each call from the stored extent, the service's reference and the full extent.
// toString() prints the stored extent instead.
Envelope MapServiceInfo::initialExtent() const
{
  const Map_service_info_impl& d = readable(impl_);
  return initial_extent_in_service_reference(d.initial_extent, d.spatial_reference, d.full_extent);
}

// A sub-layer the application has deleted appears as a null entry, so callers must test each
// pointer. The two lookups below skip such entries.
QList<MapServiceLayerInfo*> MapServiceInfo::layers() const
{
  QList<MapServiceLayerInfo*> list;
  for (const QPointer<MapServiceLayerInfo>& layer : readable(impl_).layers)
    list.append(layer);
  return list;
}

// Names need not be unique, hence a list. The match is exact, including case, and covers the
// top-level list only.
QList<MapServiceLayerInfo*> MapServiceInfo::layers(const QString& name) const
{
  QList<MapServiceLayerInfo*> list;
  for (const QPointer<MapServiceLayerInfo>& layer : readable(impl_).layers) {
    if (layer && layer->name() == name)
      list.append(layer);
  }
  return list;
}

// Returns the first top-level sub-layer with this id, or null. Children made from subLayerIds are
// not searched; they are reached through their parent.
MapServiceLayerInfo* MapServiceInfo::layer(int id) const
{
  for (const QPointer<MapServiceLayerInfo>& layer : readable(impl_).layers) {
    if (layer && layer->layerId() == id)
      return layer;
  }
  return nullptr;
}

// This text is also what operator== compares, so adding or dropping a field here changes equality.
// The service's own url, capabilities and record limit are not part of it.
QString MapServiceInfo::toString() const
{
  const Map_service_info_impl& d = readable(impl_);
  QString layers;
  for (const QPointer<MapServiceLayerInfo>& layer : d.layers) {
    if (layer)
      layers += QLatin1Char('{') + layer->toString() + QLatin1Char('}');
  }
  QString tables;
  for (const Table& table : d.tables)
    tables += QLatin1Char('{') + table.toString() + QLatin1Char('}');
  return QStringLiteral("MapServiceInfo [serviceDescription=") + d.service_description + QStringLiteral(", mapName=") +
         d.map_name + QStringLiteral(", description=") + d.description + QStringLiteral(", copyrightText=") +
         d.copyright_text + QStringLiteral(", layers=") + layers + QStringLiteral(", tables=") + tables +
         QStringLiteral(", spatialReference={") + QString::number(d.spatial_reference.wkid()) + QLatin1Char(',') +
         d.spatial_reference.text() + QStringLiteral("}, singleFusedMapCache=") + bool_text(d.single_fused_map_cache) +
         QStringLiteral(", tileInfo=") + d.tile_info.toString() + QStringLiteral(", initialExtent=") +
         envelope_text(d.initial_extent) + QStringLiteral(", fullExtent=") + envelope_text(d.full_extent) +
         QStringLiteral(", units=") + d.units + QStringLiteral(", supportedImageFormatTypes=") +
         d.supported_image_format_types + QStringLiteral(", timeInfo=") +
         (d.time_info ? d.time_info->toString() : QString()) + QStringLiteral(", minScale=") +
         number_text(d.min_scale) + QStringLiteral(", maxScale=") + number_text(d.max_scale) +
         QStringLiteral(", exportTilesAllowed=") + bool_text(d.export_tiles_allowed) +
         QStringLiteral(", maxExportTilesCount=") + QString::number(d.max_export_tiles_count) + QLatin1Char(']');
}

bool MapServiceInfo::isEmpty() const
{
  const Map_service_info_impl& d = readable(impl_);
  return d.url.isEmpty() && !d.single_fused_map_cache && !d.supports_dynamic_layers && d.max_record_count == 0 &&
         std::isnan(d.min_scale) && std::isnan(d.max_scale);
}

// Restores the values isEmpty() tests, so that it returns true afterwards, and switches tile
// export off. The record itself is kept, so its sub-layers and pointers to them live on.
void MapServiceInfo::clear()
{
  if (!impl_)
    impl_ = std::make_shared<Map_service_info_impl>();
  Map_service_info_impl& d = *impl_;
  d.url = QString();
  d.single_fused_map_cache = false;
  d.supports_dynamic_layers = false;
  d.export_tiles_allowed = false;
  d.max_record_count = 0;
  d.max_export_tiles_count = 0;
  d.min_scale = std::nan("");
  d.max_scale = std::nan("");
}

// Case is ignored, so descriptions that differ only in "Roads" and "ROADS" are equal. An object
// without a record equals nothing, not even itself.
bool MapServiceInfo::operator==(const MapServiceInfo& other) const
{
  if (!impl_ || !other.impl_)
    return false;
  return toString().compare(other.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace Gavlin
