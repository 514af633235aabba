// The private side of a local feature: the feature record and its table.
#pragma once

#include <QPointer>

#include "feature_impl.h"

namespace Gavlin {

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

}  // namespace Gavlin
