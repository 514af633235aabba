// The "source" member of a dynamic-layer definition read and written.
#include "qt_api/layer_source.h"

#include "layer_source_impl.h"

#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

// --- construction: each public object owns its private record as a Qt child ---

LayerSource::LayerSource(QObject* parent) : LayerSource(new Layer_source_impl, parent) {}
// The record must not be null, since it is dereferenced at once. Derived classes pass their own
// record type through here, so one impl_ pointer serves the whole hierarchy.
LayerSource::LayerSource(Layer_source_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  // Ties the record's life to this object. Sources that were read from JSON hang below the record
  // in turn, so deleting the public object deletes the whole tree.
  impl_->setParent(this);
}

DataSource::DataSource(QObject* parent) : DataSource(new Data_source_impl, parent) {}
// Same scheme as LayerSource: a non-null record, possibly of a derived type, becomes a child of
// this object.
DataSource::DataSource(Data_source_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

// The delegated constructor has to run first, because it creates the record that d() reaches.
LayerMapSource::LayerMapSource(int layer_id, QObject* parent) : LayerMapSource(parent) { d()->layer_id = layer_id; }

LayerMapSource::LayerMapSource(QObject* parent) : LayerMapSource(new Layer_map_source_impl, parent) {}
LayerMapSource::LayerMapSource(Layer_map_source_impl* impl, QObject* parent) : LayerSource(impl, parent) {}
// The static_cast holds because the constructor above accepts only a Layer_map_source_impl, so
// impl_ cannot point to a plain base record. The d() of the other source classes relies on the
// same rule.
Layer_map_source_impl* LayerMapSource::d() const { return static_cast<Layer_map_source_impl*>(impl_); }

TableDataSource::TableDataSource(QObject* parent) : TableDataSource(new Table_data_source_impl, parent) {}
TableDataSource::TableDataSource(Table_data_source_impl* impl, QObject* parent) : DataSource(impl, parent) {}
Table_data_source_impl* TableDataSource::d() const { return static_cast<Table_data_source_impl*>(impl_); }

RasterDataSource::RasterDataSource(QObject* parent) : RasterDataSource(new Raster_data_source_impl, parent) {}
RasterDataSource::RasterDataSource(Raster_data_source_impl* impl, QObject* parent) : DataSource(impl, parent) {}
Raster_data_source_impl* RasterDataSource::d() const { return static_cast<Raster_data_source_impl*>(impl_); }

QueryTableDataSource::QueryTableDataSource(QObject* parent)
    : QueryTableDataSource(new Query_table_data_source_impl, parent)
{
}
QueryTableDataSource::QueryTableDataSource(Query_table_data_source_impl* impl, QObject* parent)
    : DataSource(impl, parent)
{
}
Query_table_data_source_impl* QueryTableDataSource::d() const
{
  return static_cast<Query_table_data_source_impl*>(impl_);
}

JoinTableDataSource::JoinTableDataSource(QObject* parent) : JoinTableDataSource(new Join_table_data_source_impl, parent)
{
}
JoinTableDataSource::JoinTableDataSource(Join_table_data_source_impl* impl, QObject* parent) : DataSource(impl, parent)
{
}
Join_table_data_source_impl* JoinTableDataSource::d() const { return static_cast<Join_table_data_source_impl*>(impl_); }

LayerDataSource::LayerDataSource(QObject* parent) : LayerDataSource(new Layer_data_source_impl, parent) {}
LayerDataSource::LayerDataSource(Layer_data_source_impl* impl, QObject* parent) : LayerSource(impl, parent) {}
Layer_data_source_impl* LayerDataSource::d() const { return static_cast<Layer_data_source_impl*>(impl_); }

// The base class has no data to carry over, so this gives a blank source. Derived classes override
// it and copy their fields one by one; a field added to a record must be added to that class's
// clone as well.
LayerSource* LayerSource::clone(QObject* parent) const { return new LayerSource(parent); }

LayerSource* LayerMapSource::clone(QObject* parent) const
{
  // The new source gets its own record through the constructor; only the values are copied, and
  // the caller's parent owns the result.
  auto* copy = new LayerMapSource(d()->layer_id, parent);
  copy->d()->version_name = d()->version_name;
  return copy;
}

// The id is written in every case, the version only when set: id 3 without a version gives
// {"type": "mapLayer", "mapLayerId": 3}. The "type" text is what layer_source_from_map matches on,
// so the two must change together.
QVariantMap LayerMapSource::toVariantMap() const
{
  QVariantMap map;
  map.insert(QStringLiteral("type"), QStringLiteral("mapLayer"));
  map.insert(QStringLiteral("mapLayerId"), d()->layer_id);
  if (!d()->version_name.isEmpty())
    map.insert(QStringLiteral("gdbVersion"), d()->version_name);
  return map;
}

QString LayerMapSource::toJson() const { return variant_map_to_json(toVariantMap()); }

void LayerMapSource::fromVariantMap(const QVariantMap& map)
{
  int id = 0;
  // If the conversion reports failure the id becomes 0, whatever the call may have left in the
  // variable. The -1 of a new record does not survive a read.
  d()->layer_id = try_variant_to_int(map.value(QStringLiteral("mapLayerId")), id) ? id : 0;
  d()->version_name = map.value(QStringLiteral("gdbVersion")).toString();
}

void LayerMapSource::fromJson(const QString& json)
{
  // Parsing is kept apart from fromVariantMap so that a source nested in a larger document can be
  // filled from its map without a detour through text.
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

// Builds the layer source that the "type" member names, as a child of parent, or returns null if
// the type is missing or unknown. Callers have to check for null. ignore_case applies only to the
// value of "type"; the keys are matched exactly either way.
LayerSource* layer_source_from_map(const QVariantMap& map, QObject* parent, bool ignore_case)
{
  const Qt::CaseSensitivity cs = ignore_case ? Qt::CaseInsensitive : Qt::CaseSensitive;
  const QString type = map.value(QStringLiteral("type")).toString();
  LayerSource* source = nullptr;
  if (type.compare(QLatin1String("mapLayer"), cs) == 0)
    source = new LayerMapSource(parent);
  else if (type.compare(QLatin1String("dataLayer"), cs) == 0)
    source = new LayerDataSource(parent);
  // The virtual call lets each class read its own members. It can recurse: a data layer may hold a
  // join table, whose two sides come back through this function.
  if (source)
    source->fromVariantMap(map);
  return source;
}

namespace {

// A missing key gives an empty string, so the readers below overwrite a field even when the map
// does not mention it.
QString text_of(const QVariantMap& map, const char* key) { return map.value(QLatin1String(key)).toString(); }

} // namespace

// --- Data sources ---

DataSource* DataSource::clone(QObject* parent) const { return new DataSource(parent); }

QString DataSource::toJson() const
{
  // A source without a type has no JSON form, and a null string is returned. Derived classes
  // report their own type and pass on to their toVariantMap.
  if (dataSourceType() == DataSourceTypeNoType)
    return QString();
  return variant_map_to_json(toVariantMap());
}

void DataSource::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  // The virtual call selects the derived reader, which is why the table, raster, query and join
  // classes need no fromJson of their own here.
  fromVariantMap(map);
}

DataSource* TableDataSource::clone(QObject* parent) const
{
  auto* copy = new TableDataSource(parent);
  copy->d()->data_source_name = d()->data_source_name;
  copy->d()->version = d()->version;
  copy->d()->workspace_id = d()->workspace_id;
  return copy;
}

// All four members are written even when empty, so the set of keys does not depend on the data.
QVariantMap TableDataSource::toVariantMap() const
{
  return QVariantMap{{QStringLiteral("type"), QStringLiteral("table")},
                     {QStringLiteral("dataSourceName"), d()->data_source_name},
                     {QStringLiteral("version"), d()->version},
                     {QStringLiteral("workspaceId"), d()->workspace_id}};
}

// A full replacement rather than a merge: a member missing from the map ends up empty.
void TableDataSource::fromVariantMap(const QVariantMap& map)
{
  d()->workspace_id = text_of(map, "workspaceId");
  d()->data_source_name = text_of(map, "dataSourceName");
  d()->version = text_of(map, "version");
}

DataSource* RasterDataSource::clone(QObject* parent) const
{
  auto* copy = new RasterDataSource(parent);
  copy->d()->data_source_name = d()->data_source_name;
  copy->d()->workspace_id = d()->workspace_id;
  return copy;
}

QVariantMap RasterDataSource::toVariantMap() const
{
  // A raster source differs from a table source in its "type" text and in having no version.
  return QVariantMap{{QStringLiteral("type"), QStringLiteral("raster")},
                     {QStringLiteral("dataSourceName"), d()->data_source_name},
                     {QStringLiteral("workspaceId"), d()->workspace_id}};
}

void RasterDataSource::fromVariantMap(const QVariantMap& map)
{
  d()->workspace_id = text_of(map, "workspaceId");
  d()->data_source_name = text_of(map, "dataSourceName");
}

// The record's five values are copied, so later changes to the query or the spatial reference of
// one source do not reach the other.
DataSource* QueryTableDataSource::clone(QObject* parent) const
{
  auto* copy = new QueryTableDataSource(parent);
  copy->d()->workspace_id = d()->workspace_id;
  copy->d()->query = d()->query;
  copy->d()->oid_fields = d()->oid_fields;
  copy->d()->geometry_type = d()->geometry_type;
  copy->d()->spatial_ref = d()->spatial_ref;
  return copy;
}

QVariantMap QueryTableDataSource::toVariantMap() const
{
  QVariantMap map{{QStringLiteral("type"), QStringLiteral("queryTable")},
                  {QStringLiteral("workspaceId"), d()->workspace_id},
                  {QStringLiteral("query"), d()->query},
                  {QStringLiteral("oidFields"), d()->oid_fields}};
  // The value 0, which a new record starts with, is written as an empty text and never passed to
  // GeometryEngine. The key itself is present in both cases.
  map.insert(QStringLiteral("geometryType"), static_cast<int>(d()->geometry_type) == 0
                                                 ? QString()
                                                 : GeometryEngine::toStringfromGeometryType(d()->geometry_type));
  // A bare number would not read back: the reader takes an object.
  if (!d()->spatial_ref.isEmpty())
    map.insert(QStringLiteral("spatialReference"), QVariantMap{{QStringLiteral("wkid"), d()->spatial_ref.wkid()}});
  return map;
}

void QueryTableDataSource::fromVariantMap(const QVariantMap& map)
{
  d()->workspace_id = text_of(map, "workspaceId");
  d()->query = text_of(map, "query");
  d()->oid_fields = text_of(map, "oidFields");
  d()->geometry_type = GeometryEngine::toGeometryTypefromString(text_of(map, "geometryType"));
  // toMap gives an empty map for anything that is not an object, and then the current spatial
  // reference is left as it is.
  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    d()->spatial_ref.fromJson(variant_map_to_json(sr));
}

DataSource* JoinTableDataSource::clone(QObject* parent) const
{
  auto* copy = new JoinTableDataSource(parent);
  // The two sides are copied as pointers: the copy refers to the same table sources as this object
  // and does not own them. Being QPointers, they read as null in both objects once such a source
  // is deleted.
  copy->d()->left = d()->left;
  copy->d()->right = d()->right;
  copy->d()->left_key = d()->left_key;
  copy->d()->right_key = d()->right_key;
  copy->d()->join_type = d()->join_type;
  return copy;
}

QVariantMap JoinTableDataSource::toVariantMap() const
{
  QVariantMap map{{QStringLiteral("type"), QStringLiteral("joinTable")},
                  {QStringLiteral("leftTableKey"), d()->left_key},
                  {QStringLiteral("rightTableKey"), d()->right_key}};
  // A side that was never set, or whose source has been deleted, is left out of the map instead of
  // being written as an empty object.
  if (d()->left)
    map.insert(QStringLiteral("leftTableSource"), d()->left->toVariantMap());
  if (d()->right)
    map.insert(QStringLiteral("rightTableSource"), d()->right->toVariantMap());
  // Stays empty for a join type other than the two below, and "joinType" is then written as an
  // empty text.
  QString join;
  if (d()->join_type == JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftInner)
    join = QStringLiteral("wexoLeftInnerJoin");
  else if (d()->join_type == JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftOuter)
    join = QStringLiteral("wexoLeftOuterJoin");
  map.insert(QStringLiteral("joinType"), join);
  return map;
}

void JoinTableDataSource::fromVariantMap(const QVariantMap& map)
{
  // Pairs each JSON key with the address of the member it fills, so both sides run through the
  // same loop body.
  const QPair<const char*, QPointer<LayerSource>*> sides[] = {{"leftTableSource", &d()->left},
                                                              {"rightTableSource", &d()->right}};
  for (const auto& side : sides) {
    const QVariantMap source = map.value(QLatin1String(side.first)).toMap();
    // A missing or empty side leaves the current source in place.
    if (source.isEmpty())
      continue;
    // The type is matched with case here: "mapLayer" is read, "MapLayer" is not. An unknown type
    // returns null and the member keeps its value. The record is the parent, so a source read here
    // lives as long as this join.
    if (LayerSource* read = layer_source_from_map(source, d(), false))
      *side.second = read;
  }
  d()->left_key = text_of(map, "leftTableKey");
  d()->right_key = text_of(map, "rightTableKey");
  // Compared exactly, and a text that matches neither name leaves the join type unchanged; for a
  // new record that is the left inner join.
  const QString join = text_of(map, "joinType");
  if (join == QLatin1String("wexoLeftOuterJoin"))
    d()->join_type = JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftOuter;
  else if (join == QLatin1String("wexoLeftInnerJoin"))
    d()->join_type = JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftInner;
}

// --- LayerDataSource ---

LayerSource* LayerDataSource::clone(QObject* parent) const
{
  auto* copy = new LayerDataSource(parent);
  // Unlike the sides of a join, the data source is cloned in depth. The copy must exist first,
  // because its record becomes the parent of the clone, which keeps the clone alive independently
  // of this object.
  copy->d()->data_source = d()->data_source ? d()->data_source->clone(copy->d()) : nullptr;
  return copy;
}

QVariantMap LayerDataSource::toVariantMap() const
{
  QVariantMap map{{QStringLiteral("type"), QStringLiteral("dataLayer")}};
  // The nested map carries its own "type", from which fromVariantMap chooses the class to create.
  if (d()->data_source)
    map.insert(QStringLiteral("dataSource"), d()->data_source->toVariantMap());
  return map;
}

QString LayerDataSource::toJson() const { return variant_map_to_json(toVariantMap()); }

void LayerDataSource::fromVariantMap(const QVariantMap& map)
{
  const QVariantMap source = map.value(QStringLiteral("dataSource")).toMap();
  // Without a "dataSource" object nothing changes and the current source stays.
  if (source.isEmpty())
    return;
  // From here on the old source is no longer referenced, so an unknown type ends with no data
  // source rather than with the previous one.
  d()->data_source = nullptr;
  const QString type = text_of(source, "type");
  DataSource* read = nullptr;
  // The type is matched without regard to case, so "QueryTable" and "queryTable" give the same
  // class. Each new source is a child of the record and is deleted with it.
  if (type.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0)
    read = new TableDataSource(d());
  else if (type.compare(QLatin1String("queryTable"), Qt::CaseInsensitive) == 0)
    read = new QueryTableDataSource(d());
  else if (type.compare(QLatin1String("raster"), Qt::CaseInsensitive) == 0)
    read = new RasterDataSource(d());
  else if (type.compare(QLatin1String("joinTable"), Qt::CaseInsensitive) == 0)
    read = new JoinTableDataSource(d());
  if (read) {
    // A join table read here continues through layer_source_from_map for its sides, so the depth
    // of the calls follows the nesting of the JSON.
    read->fromVariantMap(source);
    d()->data_source = read;
  }
}

void LayerDataSource::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

// --- accessors ---

LayerSourceType LayerMapSource::layerSourceType() const { return LayerSourceTypeMapLayer; }

int LayerMapSource::layerId() const { return d()->layer_id; }

void LayerMapSource::setLayerId(int id) { d()->layer_id = id; }

QString LayerMapSource::versionName() const { return d()->version_name; }

void LayerMapSource::setVersionName(const QString& name) { d()->version_name = name; }

DataSourceType TableDataSource::dataSourceType() const { return DataSourceTypeTable; }

QString TableDataSource::dataSourceName() const { return d()->data_source_name; }

void TableDataSource::setDataSourceName(const QString& name) { d()->data_source_name = name; }

QString TableDataSource::version() const { return d()->version; }

void TableDataSource::setVersion(const QString& version) { d()->version = version; }

QString TableDataSource::workspaceId() const { return d()->workspace_id; }

void TableDataSource::setWorkspaceId(const QString& id) { d()->workspace_id = id; }

DataSourceType RasterDataSource::dataSourceType() const { return DataSourceTypeRaster; }

QString RasterDataSource::dataSourceName() const { return d()->data_source_name; }

void RasterDataSource::setDataSourceName(const QString& name) { d()->data_source_name = name; }

QString RasterDataSource::workspaceId() const { return d()->workspace_id; }

void RasterDataSource::setWorkspaceId(const QString& id) { d()->workspace_id = id; }

DataSourceType QueryTableDataSource::dataSourceType() const { return DataSourceTypeQueryTable; }

QString QueryTableDataSource::workspaceId() const { return d()->workspace_id; }

void QueryTableDataSource::setWorkspaceId(const QString& id) { d()->workspace_id = id; }

QString QueryTableDataSource::query() const { return d()->query; }

void QueryTableDataSource::setQuery(const QString& query) { d()->query = query; }

QString QueryTableDataSource::oidFields() const { return d()->oid_fields; }

void QueryTableDataSource::setOidFields(const QString& fields) { d()->oid_fields = fields; }

GeometryType QueryTableDataSource::geometryType() const { return d()->geometry_type; }

void QueryTableDataSource::setGeometryType(const GeometryType& type) { d()->geometry_type = type; }

SpatialReference QueryTableDataSource::spatialRef() const { return d()->spatial_ref; }

void QueryTableDataSource::setSpatialRef(const SpatialReference& sr) { d()->spatial_ref = sr; }

DataSourceType JoinTableDataSource::dataSourceType() const { return DataSourceTypeJoinTable; }

// Null if no source was set or if it has been deleted since.
LayerSource* JoinTableDataSource::leftTableSource() const { return d()->left; }

// Stores the pointer without changing the source's parent, so ownership stays where it was. Null
// clears the side, and toVariantMap then omits it.
void JoinTableDataSource::setLeftTableSource(LayerSource* source) { d()->left = source; }

LayerSource* JoinTableDataSource::rightTableSource() const { return d()->right; }

void JoinTableDataSource::setRightTableSource(LayerSource* source) { d()->right = source; }

QString JoinTableDataSource::leftTableKey() const { return d()->left_key; }

void JoinTableDataSource::setLeftTableKey(const QString& key) { d()->left_key = key; }

QString JoinTableDataSource::rightTableKey() const { return d()->right_key; }

void JoinTableDataSource::setRightTableKey(const QString& key) { d()->right_key = key; }

JoinTableDataSourceJoinType JoinTableDataSource::joinType() const { return d()->join_type; }

void JoinTableDataSource::setJoinType(const JoinTableDataSourceJoinType& type) { d()->join_type = type; }

LayerSourceType LayerDataSource::layerSourceType() const { return LayerSourceTypeDataLayer; }

DataSource* LayerDataSource::dataSource() const { return d()->data_source; }

// The source is referenced, not adopted; only sources made by fromVariantMap or clone are parented
// to the record.
void LayerDataSource::setDataSource(DataSource* source) { d()->data_source = source; }

} // namespace Gavlin
