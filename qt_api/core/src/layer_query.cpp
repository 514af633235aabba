// Layer entries of replica creation requests.
#include "qt_api/layer_query.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

struct Layer_query_impl {
  int layer_id = -1;
  QString where;
  bool use_geometry = false;
  bool include_related = false;
  QueryOption option = QueryOption::All;
};

namespace {

LayerQuery make_query(int layer_id, QueryOption option)
{
  LayerQuery query;
  query.setLayerId(layer_id);
  query.setQueryOption(option);
  return query;
}

} // namespace

LayerQuery::LayerQuery() = default;
LayerQuery::LayerQuery(const LayerQuery& other) = default;
LayerQuery::LayerQuery(LayerQuery&& other) noexcept = default;
LayerQuery& LayerQuery::operator=(const LayerQuery& other) = default;
LayerQuery& LayerQuery::operator=(LayerQuery&& other) noexcept = default;
LayerQuery::~LayerQuery() = default;

LayerQuery LayerQuery::createUsingFilter(int layerId, const QString& where, bool useGeometry)
{
  LayerQuery query = make_query(layerId, QueryOption::UseFilter);
  query.setWhere(where);
  query.setUseGeometry(useGeometry);
  return query;
}

LayerQuery LayerQuery::createRelatedFeatures(int layerId)
{
  LayerQuery query = make_query(layerId, QueryOption::None);
  query.setIncludeRelatedFeatures(true);
  return query;
}

LayerQuery LayerQuery::createReturnAll(int layerId) { return make_query(layerId, QueryOption::All); }
LayerQuery LayerQuery::createReturnNone(int layerId) { return make_query(layerId, QueryOption::None); }

int LayerQuery::layerId() const { return impl_.read().layer_id; }
void LayerQuery::setLayerId(int id) { impl_.write().layer_id = id; }
QueryOption LayerQuery::queryOption() const { return impl_.read().option; }
void LayerQuery::setQueryOption(QueryOption option) { impl_.write().option = option; }
QString LayerQuery::where() const { return impl_.read().where; }
void LayerQuery::setWhere(const QString& where) { impl_.write().where = where; }
bool LayerQuery::isUseGeometry() const { return impl_.read().use_geometry; }
void LayerQuery::setUseGeometry(bool use) { impl_.write().use_geometry = use; }
bool LayerQuery::isIncludeRelatedFeatures() const { return impl_.read().include_related; }
void LayerQuery::setIncludeRelatedFeatures(bool include) { impl_.write().include_related = include; }

QString LayerQuery::toJson() const
{
  const Layer_query_impl& d = impl_.read();
  QVariantMap map;
  map.insert(QStringLiteral("queryOption"), queryOptionToString(d.option));
  if (d.option == QueryOption::UseFilter) {
    map.insert(QStringLiteral("useGeometry"), d.use_geometry);
    map.insert(QStringLiteral("where"), d.where);
  } else if (d.option == QueryOption::None) {
    map.insert(QStringLiteral("includeRelated"), d.include_related);
  }
  return variant_map_to_json(map);
}

void LayerQuery::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Layer_query_impl& d = impl_.write();
  const QString option = map.value(QStringLiteral("queryOption")).toString();
  d.option = QueryOption::None;
  if (option == QLatin1String("useFilter"))
    d.option = QueryOption::UseFilter;
  else if (option == QLatin1String("all"))
    d.option = QueryOption::All;
  if (map.contains(QStringLiteral("includeRelated")))
    d.include_related = map.value(QStringLiteral("includeRelated")).toBool();
  if (map.contains(QStringLiteral("useGeometry")))
    d.use_geometry = map.value(QStringLiteral("useGeometry")).toBool();
  d.where = map.value(QStringLiteral("where")).toString();
}

bool LayerQuery::isEmpty() const { return layerId() == -1 && where().isEmpty(); }

void LayerQuery::clear()
{
  Layer_query_impl& d = impl_.write();
  d.layer_id = -1;
  d.where.clear();
}

bool LayerQuery::operator==(const LayerQuery& other) const
{
  const Layer_query_impl& a = impl_.read();
  const Layer_query_impl& b = other.impl_.read();
  return a.layer_id == b.layer_id && a.where == b.where && a.use_geometry == b.use_geometry &&
         a.include_related == b.include_related;
}

QString LayerQuery::queryOptionToString(QueryOption option)
{
  switch (option) {
  case QueryOption::UseFilter:
    return QStringLiteral("useFilter");
  case QueryOption::None:
    return QStringLiteral("none");
  case QueryOption::All:
    return QStringLiteral("all");
  }
  return QString();
}

} // namespace Gavlin
