// Iterators over the answer of a feature query: over features of the
// feature model, or over the attribute maps of a statistics query. An
// iterator stands between items: next() moves past the item after it,
// previous() past the one before it.
#pragma once

#include <QList>
#include <QVariantMap>

#include "qt_api/object.h"

namespace Gavlin {

class Feature;
class Feature_iterator_impl;
class Feature_query_iterator_impl;
class Aggregate_feature_iterator_impl;

enum class FeatureIteratorType { NoType = 0, FeatureQuery = 1, GeodatabaseFeatureTable = 2, AggregateFeature = 3 };

class FeatureIterator : public Object {
  Q_OBJECT
public:
  explicit FeatureIterator(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  FeatureIterator(Feature_iterator_impl* impl, QObject* parent);
  ~FeatureIterator() override;

  virtual FeatureIteratorType iteratorType() const;

  Feature_iterator_impl* iteratorImpl() const { return impl_; }

protected:
  Feature_iterator_impl* impl_;
};

// Does not own the features.
class FeatureQueryIterator : public FeatureIterator {
  Q_OBJECT
public:
  explicit FeatureQueryIterator(QObject* parent = nullptr);
  FeatureQueryIterator(const QList<Feature*>& features, QObject* parent);
  FeatureQueryIterator(Feature_query_iterator_impl* impl, QObject* parent);

  FeatureIteratorType iteratorType() const override;
  virtual qint64 size() const;
  virtual bool hasNext() const;
  virtual bool hasPrevious() const;
  // Null at either end.
  virtual Feature* next();
  virtual Feature* previous();
  virtual Feature* peekNext() const;
  virtual Feature* peekPrevious() const;
  virtual void toBack();
  virtual void toFront();

private:
  Feature_query_iterator_impl* query_impl_() const;
};

class AggregateFeatureIterator : public FeatureIterator {
  Q_OBJECT
public:
  explicit AggregateFeatureIterator(QObject* parent = nullptr);
  AggregateFeatureIterator(const QList<QVariantMap>& attributes, QObject* parent);

  FeatureIteratorType iteratorType() const override;
  qint64 size() const;
  bool hasNext() const;
  bool hasPrevious() const;
  // An empty map at either end.
  QVariantMap next();
  QVariantMap previous();
  QVariantMap peekNext() const;
  QVariantMap peekPrevious() const;
  void toBack();
  void toFront();

private:
  Aggregate_feature_iterator_impl* aggregate_impl_() const;
};

} // namespace Gavlin
