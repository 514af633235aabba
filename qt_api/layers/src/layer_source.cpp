// The "source" member of a dynamic-layer definition read and written.
#include "qt_api/layer_source.h"

#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

LayerSource* LayerSource::clone(QObject* parent) const
{
  return new LayerSource(parent);
}

LayerSource* LayerMapSource::clone(QObject* parent) const
{
  auto* copy = new LayerMapSource(layer_id_, parent);
  copy->version_name_ = version_name_;
  return copy;
}

QVariantMap LayerMapSource::toVariantMap() const
{
  QVariantMap map;
  map.insert(QStringLiteral("type"), QStringLiteral("mapLayer"));
  map.insert(QStringLiteral("mapLayerId"), layer_id_);
  if (!version_name_.isEmpty())
    map.insert(QStringLiteral("gdbVersion"), version_name_);
  return map;
}

QString LayerMapSource::toJson() const
{
  return variant_map_to_json(toVariantMap());
}

void LayerMapSource::fromVariantMap(const QVariantMap& map)
{
  bool ok = false;
  const int id = map.value(QStringLiteral("mapLayerId")).toInt(&ok);
  layer_id_ = ok ? id : 0;
  version_name_ = map.value(QStringLiteral("gdbVersion")).toString();
}

void LayerMapSource::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

LayerSource* layer_source_from_map(const QVariantMap& map, QObject* parent, bool ignore_case)
{
  const Qt::CaseSensitivity cs = ignore_case ? Qt::CaseInsensitive : Qt::CaseSensitive;
  const QString type = map.value(QStringLiteral("type")).toString();
  LayerSource* source = nullptr;
  if (type.compare(QLatin1String("mapLayer"), cs) == 0)
    source = new LayerMapSource(parent);
  else if (type.compare(QLatin1String("dataLayer"), cs) == 0)
    source = new LayerDataSource(parent);
  if (source)
    source->fromVariantMap(map);
  return source;
}

namespace {

QString text_of(const QVariantMap& map, const char* key)
{
  return map.value(QLatin1String(key)).toString();
}

} // namespace

// --- Data sources ---

DataSource* DataSource::clone(QObject* parent) const
{
  return new DataSource(parent);
}

QString DataSource::toJson() const
{
  if (dataSourceType() == DataSourceTypeNoType)
    return QString();
  return variant_map_to_json(toVariantMap());
}

void DataSource::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

DataSource* TableDataSource::clone(QObject* parent) const
{
  auto* copy = new TableDataSource(parent);
  copy->data_source_name_ = data_source_name_;
  copy->version_ = version_;
  copy->workspace_id_ = workspace_id_;
  return copy;
}

QVariantMap TableDataSource::toVariantMap() const
{
  return QVariantMap{{QStringLiteral("type"), QStringLiteral("table")},
                     {QStringLiteral("dataSourceName"), data_source_name_},
                     {QStringLiteral("version"), version_},
                     {QStringLiteral("workspaceId"), workspace_id_}};
}

void TableDataSource::fromVariantMap(const QVariantMap& map)
{
  workspace_id_ = text_of(map, "workspaceId");
  data_source_name_ = text_of(map, "dataSourceName");
  version_ = text_of(map, "version");
}

DataSource* RasterDataSource::clone(QObject* parent) const
{
  auto* copy = new RasterDataSource(parent);
  copy->data_source_name_ = data_source_name_;
  copy->workspace_id_ = workspace_id_;
  return copy;
}

QVariantMap RasterDataSource::toVariantMap() const
{
  return QVariantMap{{QStringLiteral("type"), QStringLiteral("raster")},
                     {QStringLiteral("dataSourceName"), data_source_name_},
                     {QStringLiteral("workspaceId"), workspace_id_}};
}

void RasterDataSource::fromVariantMap(const QVariantMap& map)
{
  workspace_id_ = text_of(map, "workspaceId");
  data_source_name_ = text_of(map, "dataSourceName");
}

DataSource* QueryTableDataSource::clone(QObject* parent) const
{
  auto* copy = new QueryTableDataSource(parent);
  copy->workspace_id_ = workspace_id_;
  copy->query_ = query_;
  copy->oid_fields_ = oid_fields_;
  copy->geometry_type_ = geometry_type_;
  copy->spatial_ref_ = spatial_ref_;
  return copy;
}

QVariantMap QueryTableDataSource::toVariantMap() const
{
  QVariantMap map{{QStringLiteral("type"), QStringLiteral("queryTable")},
                  {QStringLiteral("workspaceId"), workspace_id_},
                  {QStringLiteral("query"), query_},
                  {QStringLiteral("oidFields"), oid_fields_}};
  map.insert(QStringLiteral("geometryType"),
             static_cast<int>(geometry_type_) == 0
                 ? QString()
                 : GeometryEngine::toStringfromGeometryType(geometry_type_));
  // A bare number would not read back: the reader takes an object.
  if (!spatial_ref_.isEmpty())
    map.insert(QStringLiteral("spatialReference"),
               QVariantMap{{QStringLiteral("wkid"), spatial_ref_.wkid()}});
  return map;
}

void QueryTableDataSource::fromVariantMap(const QVariantMap& map)
{
  workspace_id_ = text_of(map, "workspaceId");
  query_ = text_of(map, "query");
  oid_fields_ = text_of(map, "oidFields");
  geometry_type_ = GeometryEngine::toGeometryTypefromString(text_of(map, "geometryType"));
  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    spatial_ref_.fromJson(variant_map_to_json(sr));
}

DataSource* JoinTableDataSource::clone(QObject* parent) const
{
  auto* copy = new JoinTableDataSource(parent);
  copy->left_ = left_;
  copy->right_ = right_;
  copy->left_key_ = left_key_;
  copy->right_key_ = right_key_;
  copy->join_type_ = join_type_;
  return copy;
}

QVariantMap JoinTableDataSource::toVariantMap() const
{
  QVariantMap map{{QStringLiteral("type"), QStringLiteral("joinTable")},
                  {QStringLiteral("leftTableKey"), left_key_},
                  {QStringLiteral("rightTableKey"), right_key_}};
  if (left_)
    map.insert(QStringLiteral("leftTableSource"), left_->toVariantMap());
  if (right_)
    map.insert(QStringLiteral("rightTableSource"), right_->toVariantMap());
  QString join;
  if (join_type_ == JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftInner)
    join = QStringLiteral("wexoLeftInnerJoin");
  else if (join_type_ == JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftOuter)
    join = QStringLiteral("wexoLeftOuterJoin");
  map.insert(QStringLiteral("joinType"), join);
  return map;
}

void JoinTableDataSource::fromVariantMap(const QVariantMap& map)
{
  const QPair<const char*, QPointer<LayerSource>*> sides[] = {{"leftTableSource", &left_},
                                                              {"rightTableSource", &right_}};
  for (const auto& side : sides) {
    const QVariantMap source = map.value(QLatin1String(side.first)).toMap();
    if (source.isEmpty())
      continue;
    if (LayerSource* read = layer_source_from_map(source, this, false))
      *side.second = read;
  }
  left_key_ = text_of(map, "leftTableKey");
  right_key_ = text_of(map, "rightTableKey");
  const QString join = text_of(map, "joinType");
  if (join == QLatin1String("wexoLeftOuterJoin"))
    join_type_ = JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftOuter;
  else if (join == QLatin1String("wexoLeftInnerJoin"))
    join_type_ = JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftInner;
}

// --- LayerDataSource ---

LayerSource* LayerDataSource::clone(QObject* parent) const
{
  auto* copy = new LayerDataSource(parent);
  copy->data_source_ = data_source_ ? data_source_->clone(copy) : nullptr;
  return copy;
}

QVariantMap LayerDataSource::toVariantMap() const
{
  QVariantMap map{{QStringLiteral("type"), QStringLiteral("dataLayer")}};
  if (data_source_)
    map.insert(QStringLiteral("dataSource"), data_source_->toVariantMap());
  return map;
}

QString LayerDataSource::toJson() const
{
  return variant_map_to_json(toVariantMap());
}

void LayerDataSource::fromVariantMap(const QVariantMap& map)
{
  const QVariantMap source = map.value(QStringLiteral("dataSource")).toMap();
  if (source.isEmpty())
    return;
  data_source_ = nullptr;
  const QString type = text_of(source, "type");
  DataSource* read = nullptr;
  if (type.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0)
    read = new TableDataSource(this);
  else if (type.compare(QLatin1String("queryTable"), Qt::CaseInsensitive) == 0)
    read = new QueryTableDataSource(this);
  else if (type.compare(QLatin1String("raster"), Qt::CaseInsensitive) == 0)
    read = new RasterDataSource(this);
  else if (type.compare(QLatin1String("joinTable"), Qt::CaseInsensitive) == 0)
    read = new JoinTableDataSource(this);
  if (read) {
    read->fromVariantMap(source);
    data_source_ = read;
  }
}

void LayerDataSource::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

} // namespace Gavlin
