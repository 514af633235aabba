// The private side of a feature table iterator: the table, the ids of its
// rows to visit and the fields to load. The base class yields no features;
// the geodatabase iterator does.
#pragma once

#include <QList>
#include <QPointer>

#include "qt_api/internal/feature_iterator_impl.h"
#include "qt_api/field.h"

namespace Gavlin {

class FeatureTable;

class Feature_table_iterator_impl : public Feature_query_iterator_impl {
  Q_OBJECT
public:
  // Keeps those of the ids that have a row, in the data source's order.
  Feature_table_iterator_impl(FeatureTable* table, const QList<qint64>& ids, QObject* parent = nullptr);

  int iterator_type() const override;
  qint64 size() const override { return feature_ids_.size(); }
  Feature* next() override;
  Feature* previous() override;
  Feature* peek_next() const override;
  Feature* peek_previous() const override;
  // Null once the table has gone (its geodatabase closed, say).
  virtual FeatureTable* feature_table() const;
  virtual QList<qint64> feature_ids() const { return feature_ids_; }

protected:
  // Kept as a guarded pointer: a result may outlive its table, and then
  // yields no more features instead of reading one that is gone.
  QPointer<FeatureTable> table_;
  QList<qint64> feature_ids_;
  QList<Field> fields_;
};

} // namespace Gavlin
