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

// A new feature for a table to hand out, a child of owner, the table's
// private object, made with its private part in one allocation. Qt's child
// events for it are not sent to owner, which has no use for them and would
// be sent two per feature of a query; a feature moved to another parent is
// announced there as any object is.
GeodatabaseFeature* new_table_feature(QObject* owner);

} // namespace Gavlin
