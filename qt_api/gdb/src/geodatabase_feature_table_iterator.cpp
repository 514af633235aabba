// The local feature iterator over a list of ids.
#include "qt_api/geodatabase_feature_table_iterator.h"

#include "geodatabase_feature_table_iterator_impl.h"

#include "qt_api/feature.h"
#include "qt_api/feature_table.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/geometry_engine.h"

namespace Gavlin {

Geodatabase_feature_table_iterator_impl::Geodatabase_feature_table_iterator_impl(FeatureTable* table,
                                                                                 const QList<qint64>& ids,
                                                                                 const QList<Field>& fields,
                                                                                 QObject* parent)
    : Feature_table_iterator_impl(table, ids, parent)
{
  fields_ = fields;
}

Feature* Geodatabase_feature_table_iterator_impl::feature_at_(int index) const
{
  if (!table_ || index < 0 || index >= feature_ids_.size())
    return nullptr;
  const qint64 id = feature_ids_.at(index);
  Feature* feature = fields_.isEmpty() ? table_->feature(id) : table_->feature(id, fields_);
  if (feature && !output_spatial_reference.isEmpty()) {
    const Geometry geometry = feature->geometry();
    if (!geometry.isEmpty())
      feature->setGeometry(GeometryEngine::project(geometry, output_spatial_reference));
  }
  return feature;
}

Feature* Geodatabase_feature_table_iterator_impl::next()
{
  const int at = position_.load();
  if (!table_ || at >= feature_ids_.size())
    return nullptr;
  Feature* feature = feature_at_(at);
  position_.fetch_add(1);
  return feature;
}

Feature* Geodatabase_feature_table_iterator_impl::peek_next() const { return feature_at_(position_.load()); }

Feature* Geodatabase_feature_table_iterator_impl::previous()
{
  if (!table_ || position_.load() <= 0)
    return nullptr;
  const int at = position_.fetch_sub(1) - 1;
  return feature_at_(at);
}

Feature* Geodatabase_feature_table_iterator_impl::peek_previous() const
{
  const int at = position_.load();
  return at > 0 ? feature_at_(at - 1) : nullptr;
}

GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(QObject* parent)
    : GeodatabaseFeatureTableIterator(new Geodatabase_feature_table_iterator_impl(nullptr, {}, {}), parent)
{
}

GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(GeodatabaseFeatureTable* table,
                                                                 const QList<qint64>& ids, QObject* parent)
    : GeodatabaseFeatureTableIterator(new Geodatabase_feature_table_iterator_impl(table, ids, {}), parent)
{
}

GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(GeodatabaseFeatureTable* table,
                                                                 const QList<qint64>& ids,
                                                                 const QList<Field>& fields, QObject* parent)
    : GeodatabaseFeatureTableIterator(new Geodatabase_feature_table_iterator_impl(table, ids, fields), parent)
{
}

GeodatabaseFeatureTableIterator::GeodatabaseFeatureTableIterator(Geodatabase_feature_table_iterator_impl* impl,
                                                                 QObject* parent)
    : FeatureTableIterator(impl, parent)
{
}

void GeodatabaseFeatureTableIterator::set_spatial_reference(const SpatialReference& reference)
{
  static_cast<Geodatabase_feature_table_iterator_impl*>(iteratorImpl())->output_spatial_reference = reference;
}

}  // namespace Gavlin
