// The iterator that yields the features of a local table: over a list of
// object ids through the table's feature operations, or over the rows of a
// distinct-values answer. With an output spatial reference every geometry
// is projected into it.
#pragma once

#include <QList>

#include "qt_api/feature_table_iterator.h"
#include "qt_api/field.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class GeodatabaseFeatureTable;
class Geodatabase_feature_table_iterator_impl;

class GeodatabaseFeatureTableIterator : public FeatureTableIterator {
  Q_OBJECT
public:
  explicit GeodatabaseFeatureTableIterator(QObject* parent = nullptr);
  // Over the ids that have a row, in the data source's order; an empty
  // field list loads every field.
  GeodatabaseFeatureTableIterator(GeodatabaseFeatureTable* table, const QList<qint64>& ids, QObject* parent = nullptr);
  GeodatabaseFeatureTableIterator(GeodatabaseFeatureTable* table, const QList<qint64>& ids, const QList<Field>& fields,
                                  QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  GeodatabaseFeatureTableIterator(Geodatabase_feature_table_iterator_impl* impl, QObject* parent);

  void set_spatial_reference(const SpatialReference& reference);
};

} // namespace Gavlin
