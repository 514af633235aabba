// The private side of the local feature iterator, over a list of ids:
// each feature comes from the table's public feature operations, so a
// subclass's overrides apply.
#pragma once

#include "feature_table_iterator_impl.h"

#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Geodatabase_feature_table_iterator_impl : public Feature_table_iterator_impl {
  Q_OBJECT
public:
  Geodatabase_feature_table_iterator_impl(FeatureTable* table, const QList<qint64>& ids,
                                          const QList<Field>& fields, QObject* parent = nullptr);

  int iterator_type() const override { return 2; }
  Feature* next() override;
  Feature* previous() override;
  Feature* peek_next() const override;
  Feature* peek_previous() const override;

  SpatialReference output_spatial_reference;

private:
  Feature* feature_at_(int index) const;
};

}  // namespace Gavlin
