// The private side of a local feature: the feature record and its table.
#pragma once

#include <QPointer>

#include "qt_api/internal/feature_impl.h"

namespace Gavlin {

class GeodatabaseFeature;
class GeodatabaseFeatureTable;

class Geodatabase_feature_impl : public Feature_impl {
  Q_OBJECT
public:
  using Feature_impl::Feature_impl;

  Feature_impl* clone() const override
  {
    auto* copy = new Geodatabase_feature_impl();
    copy_into(*copy);
    copy->table = table;
    return copy;
  }

  // Not owned; guarded, the table may go first.
  QPointer<GeodatabaseFeatureTable> table;
};

// A table's read feature before its private object is made.
class Table_feature_state final : public Deferred_feature_state {
public:
  // Not owned; guarded, the table may go first.
  QPointer<GeodatabaseFeatureTable> table;

private:
  Feature_impl* make_impl_() const override
  {
    auto* impl = new Geodatabase_feature_impl();
    impl->table = table;
    return impl;
  }
};

// A new feature for a table to hand out, a child of owner, the table's
// private object, made with its state in one allocation; its private
// object is made when asked for. Qt's child
// events for it are not sent to owner, which has no use for them and would
// be sent two per feature of a query; a feature moved to another parent is
// announced there as any object is.
GeodatabaseFeature* new_table_feature(QObject* owner, GeodatabaseFeatureTable* table);

} // namespace Gavlin
