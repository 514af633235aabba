// An iterator over features of a table chosen by object id. The base
// iterator only counts and lists the ids of the rows that exist, in the
// table's own order; the geodatabase iterator yields the features.
#pragma once

#include <QList>

#include "qt_api/feature_iterator.h"

namespace Gavlin {

class FeatureTable;
class Feature_table_iterator_impl;

class FeatureTableIterator : public FeatureQueryIterator {
  Q_OBJECT
public:
  explicit FeatureTableIterator(QObject* parent = nullptr);
  // Ids without a row are dropped.
  FeatureTableIterator(FeatureTable* table, const QList<qint64>& ids, QObject* parent = nullptr);
  // Adopts impl, made by a subclass, as a Qt child.
  FeatureTableIterator(Feature_table_iterator_impl* impl, QObject* parent);

  FeatureIteratorType iteratorType() const override;
  qint64 size() const override;
  bool hasNext() const override;
  bool hasPrevious() const override;
  Feature* next() override;
  Feature* previous() override;
  Feature* peekNext() const override;
  Feature* peekPrevious() const override;
  void toBack() override;
  void toFront() override;
  virtual FeatureTable* featureTable() const;
  virtual QList<qint64> featureIds() const;

private:
  Feature_table_iterator_impl* table_impl_() const;
};

} // namespace Gavlin
