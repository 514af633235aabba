// Items are local feature wrappers; the rest is the table iterator's.
#include "qml_geodatabase_feature_table_iterator.h"

#include "qml_geodatabase_feature.h"
#include "qml_geodatabase_feature_table.h"

#include <TorvikRuntimeLib/Features/qml_feature_factory.h>

#include <qt_api/geodatabase_feature_table.h>

// Walks a local table's features and wraps each in a QML object as it is reached. The base class
// is handed a typed null in each constructor; the real iterator lives in iterator_, which the rt
// accessors return. As a QPointer it turns null when the iterator is destroyed, so the methods
// here test it before use.
QmlGeodatabaseFeatureTableIterator::QmlGeodatabaseFeatureTableIterator(QObject* parent)
    : QmlFeatureTableIterator(static_cast<Gavlin::FeatureTableIterator*>(nullptr), parent),
      iterator_(new Gavlin::GeodatabaseFeatureTableIterator(this))
{
  setupNewRtPtr(iterator_);
}

QmlGeodatabaseFeatureTableIterator::QmlGeodatabaseFeatureTableIterator(
    Gavlin::GeodatabaseFeatureTableIterator* iterator, QObject* parent)
    : QmlFeatureTableIterator(static_cast<Gavlin::FeatureTableIterator*>(nullptr), parent), iterator_(iterator)
{
}

// The cast gives null for a null or differently typed iterator, and next() then returns null from
// the start.
QmlGeodatabaseFeatureTableIterator::QmlGeodatabaseFeatureTableIterator(Gavlin::FeatureIterator* iterator,
                                                                       QObject* parent)
    : QmlGeodatabaseFeatureTableIterator(qobject_cast<Gavlin::GeodatabaseFeatureTableIterator*>(iterator), parent)
{
}

QmlGeodatabaseFeatureTable* QmlGeodatabaseFeatureTableIterator::geodatabaseFeatureTable() const
{
  return iterator_ ? QmlObject::getWrapper<Gavlin::GeodatabaseFeatureTable, QmlGeodatabaseFeatureTable>(
                         qobject_cast<Gavlin::GeodatabaseFeatureTable*>(iterator_->featureTable()), nullptr)
                   : nullptr;
}

QmlGeodatabaseFeature* QmlGeodatabaseFeatureTableIterator::next()
{
  if (!iterator_ || !iterator_->hasNext())
    return nullptr;
  // The iterator has already moved on here, so a feature that fails the cast is passed over and
  // gives null.
  auto* feature = qobject_cast<Gavlin::GeodatabaseFeature*>(iterator_->next());
  return feature ? qobject_cast<QmlGeodatabaseFeature*>(QmlFeatureFactory::create(feature, nullptr)) : nullptr;
}

QmlGeodatabaseFeature* QmlGeodatabaseFeatureTableIterator::first()
{
  // Must precede next(), which otherwise continues from the current position.
  reset();
  return next();
}
