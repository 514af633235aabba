// A relationship entry of a service layer's description.
#include "qt_api/layer_relationship.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

struct Layer_relationship_impl {
  int id = -1;
  QString name;
  int related_table_id = -1;
};

LayerRelationship::LayerRelationship() = default;
LayerRelationship::LayerRelationship(const LayerRelationship& other) = default;
LayerRelationship::LayerRelationship(LayerRelationship&& other) noexcept = default;
LayerRelationship& LayerRelationship::operator=(const LayerRelationship& other) = default;
LayerRelationship& LayerRelationship::operator=(LayerRelationship&& other) noexcept = default;
LayerRelationship::~LayerRelationship() = default;

void LayerRelationship::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Layer_relationship_impl& d = impl_.write();
  d.id = variant_to_int(map.value(QStringLiteral("id")));
  d.name = map.value(QStringLiteral("name")).toString();
  d.related_table_id = variant_to_int(map.value(QStringLiteral("relatedTableId")));
}

int LayerRelationship::layerId() const { return impl_.read().id; }
QString LayerRelationship::name() const { return impl_.read().name; }
int LayerRelationship::relatedTableId() const { return impl_.read().related_table_id; }

bool LayerRelationship::isEmpty() const
{
  const Layer_relationship_impl& d = impl_.read();
  return d.id == -1 && d.related_table_id == -1 && d.name.isEmpty();
}

void LayerRelationship::clear() { impl_.write() = Layer_relationship_impl(); }

QString LayerRelationship::toString() const
{
  const Layer_relationship_impl& d = impl_.read();
  return QStringLiteral("[Id: ") + QString::number(d.id) + QStringLiteral(", Name: ") + d.name +
         QStringLiteral(", RelatedTableId: ") + QString::number(d.related_table_id) + QLatin1Char(']');
}

} // namespace Gavlin
