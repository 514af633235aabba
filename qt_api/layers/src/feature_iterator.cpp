// The public iterators over their private positions.
#include "qt_api/feature_iterator.h"

#include "qt_api/internal/feature_iterator_impl.h"

namespace Gavlin {

// Delegates to the constructor below, which is the one place where a private object is attached;
// the derived classes go through it too, each with its own kind of private object.
FeatureIterator::FeatureIterator(QObject* parent) : FeatureIterator(new Feature_iterator_impl(), parent) {}

FeatureIterator::FeatureIterator(Feature_iterator_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  // As a Qt child the private object is deleted together with this iterator, which is why the
  // destructor has nothing to do. An impl passed in is therefore owned from here on and must not
  // be deleted elsewhere.
  impl_->setParent(this);
}

FeatureIterator::~FeatureIterator() = default;

FeatureIteratorType FeatureIterator::iteratorType() const
{
  // The cast carries the number over unchanged, so the private side's iterator types must keep the
  // same values as the public enum.
  return static_cast<FeatureIteratorType>(impl_->iterator_type());
}

FeatureQueryIterator::FeatureQueryIterator(QObject* parent) : FeatureIterator(new Feature_query_iterator_impl(), parent)
{
}

FeatureQueryIterator::FeatureQueryIterator(const QList<Feature*>& features, QObject* parent)
    : FeatureIterator(new Feature_query_iterator_impl(features), parent)
{
}

FeatureQueryIterator::FeatureQueryIterator(Feature_query_iterator_impl* impl, QObject* parent)
    : FeatureIterator(impl, parent)
{
}

Feature_query_iterator_impl* FeatureQueryIterator::query_impl_() const
{
  // The unchecked cast holds because every constructor of this class hands the base a
  // Feature_query_iterator_impl. A new constructor must do the same.
  return static_cast<Feature_query_iterator_impl*>(impl_);
}

FeatureIteratorType FeatureQueryIterator::iteratorType() const { return FeatureIterator::iteratorType(); }
// Size, position tests and jumps need no cast, since the base private class declares them; only
// the calls that return an element go through query_impl_.
qint64 FeatureQueryIterator::size() const { return impl_->size(); }
bool FeatureQueryIterator::hasNext() const { return impl_->has_next(); }
bool FeatureQueryIterator::hasPrevious() const { return impl_->has_previous(); }
// The result can be tested for null as well as guarded by hasNext, as the feature layer does when
// it collects ids.
Feature* FeatureQueryIterator::next() { return query_impl_()->next(); }
Feature* FeatureQueryIterator::previous() { return query_impl_()->previous(); }
Feature* FeatureQueryIterator::peekNext() const { return query_impl_()->peek_next(); }
Feature* FeatureQueryIterator::peekPrevious() const { return query_impl_()->peek_previous(); }
void FeatureQueryIterator::toBack() { impl_->to_back(); }
void FeatureQueryIterator::toFront() { impl_->to_front(); }

AggregateFeatureIterator::AggregateFeatureIterator(QObject* parent)
    : FeatureIterator(new Aggregate_feature_iterator_impl(), parent)
{
}

AggregateFeatureIterator::AggregateFeatureIterator(const QList<QVariantMap>& attributes, QObject* parent)
    : FeatureIterator(new Aggregate_feature_iterator_impl(attributes), parent)
{
}

Aggregate_feature_iterator_impl* AggregateFeatureIterator::aggregate_impl_() const
{
  // The same rule as for the query iterator: both constructors above pass an
  // Aggregate_feature_iterator_impl, and the cast relies on it.
  return static_cast<Aggregate_feature_iterator_impl*>(impl_);
}

FeatureIteratorType AggregateFeatureIterator::iteratorType() const { return FeatureIterator::iteratorType(); }
qint64 AggregateFeatureIterator::size() const { return impl_->size(); }
bool AggregateFeatureIterator::hasNext() const { return impl_->has_next(); }
bool AggregateFeatureIterator::hasPrevious() const { return impl_->has_previous(); }
// Elements here are plain attribute maps rather than Feature pointers, so they carry no feature id
// of their own to select by.
QVariantMap AggregateFeatureIterator::next() { return aggregate_impl_()->next(); }
QVariantMap AggregateFeatureIterator::previous() { return aggregate_impl_()->previous(); }
QVariantMap AggregateFeatureIterator::peekNext() const { return aggregate_impl_()->peek_next(); }
QVariantMap AggregateFeatureIterator::peekPrevious() const { return aggregate_impl_()->peek_previous(); }
void AggregateFeatureIterator::toBack() { impl_->to_back(); }
void AggregateFeatureIterator::toFront() { impl_->to_front(); }

} // namespace Gavlin
