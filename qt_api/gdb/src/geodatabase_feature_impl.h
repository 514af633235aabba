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
  // Not owned; null once the table began to go.
  GeodatabaseFeatureTable* table() const;
  // The feature starts as a child of the table's private object, which the
  // table ends with itself, and which ends its children: while it stays
  // there the table cannot go first, and a bare pointer spares every read
  // feature a guard's two atomic counts on the table.
  void start_kept_by(GeodatabaseFeatureTable* owner) { kept_by_ = owner; }
  // The feature left that keeping (the table's private object hears of it
  // on the feature's thread): the table may go first from now on.
  void leave_keeping();

private:
  Feature_impl* make_impl_() const override
  {
    auto* impl = new Geodatabase_feature_impl();
    impl->table = table();
    return impl;
  }

  GeodatabaseFeatureTable* kept_by_ = nullptr;
  QPointer<GeodatabaseFeatureTable> guarded_;
};

// The feature left its table's keeping, as leave_keeping says.
void leave_table_keeping(GeodatabaseFeature& feature);

// A new feature for a table to hand out, a child of owner, the table's
// private object, made with its state in one allocation; its private
// object is made when asked for. Qt's child
// events for it are not sent to owner, which has no use for them and would
// be sent two per feature of a query; a feature moved to another parent is
// announced there as any object is.
GeodatabaseFeature* new_table_feature(QObject* owner, GeodatabaseFeatureTable* table);

} // namespace Gavlin
