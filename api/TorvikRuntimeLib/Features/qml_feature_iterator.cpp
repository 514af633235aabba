// `each` hands items to the function in the engine that holds the wrapper; the
// call's result and any error it gives are left to the script.
#include "qml_feature_iterator.h"

#include "qml_feature.h"
#include "qml_feature_factory.h"
#include "qml_feature_table.h"

#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table_iterator.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/geodatabase_feature_table_iterator.h>

#include <QJSEngine>

// Lets QML step through feature results, with one wrapper class per iterator kind. Query and table
// wrappers share their stepping code, which reaches the iterator through virtual accessors; the
// aggregate wrapper steps through its own pointer and yields maps. next(), first(), reset() and
// each() all move the same underlying position, so calls to them affect one another. The factory
// at the end picks the wrapper from iteratorType().
QmlFeatureIterator::QmlFeatureIterator(QObject* parent) : QmlObject(parent) {}

QmlFeatureIterator::QmlFeatureIterator(Gavlin::FeatureIterator* iterator, QObject* parent)
    : QmlObject(parent), iterator_(iterator)
{
}

QmlEnums::FeatureIteratorType QmlFeatureIterator::iteratorType() const
{
  const Gavlin::FeatureIterator* iterator = rtFeatureIterator();
  // The cast carries the number over unchanged, so the two enums must keep equal values for equal
  // kinds.
  return static_cast<QmlEnums::FeatureIteratorType>(iterator ? iterator->iteratorType()
                                                             : Gavlin::FeatureIteratorType::NoType);
}

namespace {

// Calls the function with each item `take` makes in the engine that holds
// the wrapper (the function's own, as QML handed both), while `more` says so.
template <typename More, typename Take>
void each_item(QJSEngine* engine, QJSValue function, More more, Take take)
{
  // `take` has to advance the iterator or the loop does not end. An error returned by the function
  // does not stop it: three items mean three calls. If the function rewinds the iterator, the walk
  // goes on from the front.
  while (more())
    function.call(QJSValueList{take(engine)});
}

} // namespace

// Query iterators.

QmlFeatureQueryIterator::QmlFeatureQueryIterator(QObject* parent)
    : QmlFeatureIterator(parent), iterator_(new Gavlin::FeatureQueryIterator(this))
{
  // The iterator is a child of this wrapper and is deleted with it. The base class received only
  // the parent, so its own pointer stays null and the overridden accessors supply this one.
  setupNewRtPtr(iterator_);
}

QmlFeatureQueryIterator::QmlFeatureQueryIterator(Gavlin::FeatureQueryIterator* iterator, QObject* parent)
    : QmlFeatureIterator(parent), iterator_(iterator)
{
}

// The cast gives null for an iterator of another kind. The wrapper then acts as an empty one: size
// "0", hasNext() false, next() null.
QmlFeatureQueryIterator::QmlFeatureQueryIterator(Gavlin::FeatureIterator* iterator, QObject* parent)
    : QmlFeatureQueryIterator(qobject_cast<Gavlin::FeatureQueryIterator*>(iterator), parent)
{
}

QString QmlFeatureQueryIterator::size() const
{
  const Gavlin::FeatureQueryIterator* iterator = rtFeatureQueryIterator();
  return QString::number(iterator ? iterator->size() : 0);
}

bool QmlFeatureQueryIterator::hasNext() const
{
  const Gavlin::FeatureQueryIterator* iterator = rtFeatureQueryIterator();
  return iterator && iterator->hasNext();
}

QmlFeature* QmlFeatureQueryIterator::next()
{
  Gavlin::FeatureQueryIterator* iterator = rtFeatureQueryIterator();
  // No hasNext() check is needed: a null feature from the iterator passes through the factory as
  // null.
  return iterator ? QmlFeatureFactory::create(iterator->next(), nullptr) : nullptr;
}

QmlFeature* QmlFeatureQueryIterator::first()
{
  // Rewinding first makes the result independent of earlier steps. Afterwards the position is
  // behind the first feature, so a following next() gives the second.
  reset();
  return next();
}

void QmlFeatureQueryIterator::reset()
{
  if (Gavlin::FeatureQueryIterator* iterator = rtFeatureQueryIterator())
    iterator->toFront();
}

void QmlFeatureQueryIterator::each(const QJSValue& function)
{
  QJSEngine* engine = qjsEngine(this);
  // Both checks come before the reset, so a rejected call leaves the position untouched. The
  // engine is null when the wrapper is not associated with one.
  if (!function.isCallable() || !engine)
    return;
  reset();
  // Goes through this object's hasNext() and next(), so a table iterator wrapper walks its own
  // iterator. Once done, the position is at the end.
  each_item(
      engine, function, [this] { return hasNext(); }, [this](QJSEngine* engine) { return engine->newQObject(next()); });
}

// Table iterators.

QmlFeatureTableIterator::QmlFeatureTableIterator(QObject* parent)
    : QmlFeatureQueryIterator(static_cast<Gavlin::FeatureQueryIterator*>(nullptr), parent)
{
}

// The base is given a null query iterator because its default constructor would create one that
// this class does not use. The cast selects the overload, since a bare nullptr would be ambiguous.
// Inherited methods find the table iterator through the overridden rtFeatureQueryIterator().
QmlFeatureTableIterator::QmlFeatureTableIterator(Gavlin::FeatureTableIterator* iterator, QObject* parent)
    : QmlFeatureQueryIterator(static_cast<Gavlin::FeatureQueryIterator*>(nullptr), parent), iterator_(iterator)
{
}

QmlFeatureTableIterator::QmlFeatureTableIterator(Gavlin::FeatureIterator* iterator, QObject* parent)
    : QmlFeatureTableIterator(qobject_cast<Gavlin::FeatureTableIterator*>(iterator), parent)
{
}

QmlFeatureTable* QmlFeatureTableIterator::featureTable() const
{
  const Gavlin::FeatureTableIterator* iterator = rtFeatureTableIterator();
  return iterator ? QmlFeatureTableFactory::create(iterator->featureTable(), nullptr) : nullptr;
}

QStringList QmlFeatureTableIterator::featureIds() const
{
  const Gavlin::FeatureTableIterator* iterator = rtFeatureTableIterator();
  return iterator ? Utility::toQStringList(iterator->featureIds()) : QStringList();
}

// Aggregate iterators.

QmlAggregateFeatureIterator::QmlAggregateFeatureIterator(QObject* parent)
    : QmlFeatureIterator(parent), iterator_(new Gavlin::AggregateFeatureIterator(this))
{
  setupNewRtPtr(iterator_);
}

QmlAggregateFeatureIterator::QmlAggregateFeatureIterator(Gavlin::AggregateFeatureIterator* iterator, QObject* parent)
    : QmlFeatureIterator(parent), iterator_(iterator)
{
}

// As with the query kind, an iterator of another type becomes null here and the wrapper answers as
// empty.
QmlAggregateFeatureIterator::QmlAggregateFeatureIterator(Gavlin::FeatureIterator* iterator, QObject* parent)
    : QmlAggregateFeatureIterator(qobject_cast<Gavlin::AggregateFeatureIterator*>(iterator), parent)
{
}

// These methods use iterator_ directly, with no typed virtual accessor between. A subclass that
// kept its own iterator would not be reached by them.
QString QmlAggregateFeatureIterator::size() const { return QString::number(iterator_ ? iterator_->size() : 0); }

bool QmlAggregateFeatureIterator::hasNext() const { return iterator_ && iterator_->hasNext(); }

QVariantMap QmlAggregateFeatureIterator::next()
{
  // The end is checked here, before stepping. As the end gives an empty map, which an item could
  // be as well, callers should test hasNext() and not the result.
  return iterator_ && iterator_->hasNext() ? iterator_->next() : QVariantMap();
}

QVariantMap QmlAggregateFeatureIterator::first()
{
  reset();
  return next();
}

void QmlAggregateFeatureIterator::reset()
{
  if (iterator_)
    iterator_->toFront();
}

void QmlAggregateFeatureIterator::each(const QJSValue& function)
{
  QJSEngine* engine = qjsEngine(this);
  if (!function.isCallable() || !engine)
    return;
  reset();
  // Items are maps, not objects, so each is converted to a script value and no wrapper is created.
  each_item(
      engine, function, [this] { return hasNext(); },
      [this](QJSEngine* engine) { return engine->toScriptValue(next()); });
}

// The factory.

QmlFeatureIterator* QmlFeatureIteratorFactory::create(Gavlin::FeatureIterator* iterator, QObject* parent)
{
  if (!iterator)
    return nullptr;
  switch (iterator->iteratorType()) {
  case Gavlin::FeatureIteratorType::FeatureQuery:
    return QmlObject::getWrapper<Gavlin::FeatureQueryIterator, QmlFeatureQueryIterator>(
        qobject_cast<Gavlin::FeatureQueryIterator*>(iterator), parent);
  case Gavlin::FeatureIteratorType::GeodatabaseFeatureTable:
    // One iteratorType() value covers both local and base table iterators, so the cast, not the
    // enum, tells them apart. The narrower class has to be tried first.
    if (auto* local = qobject_cast<Gavlin::GeodatabaseFeatureTableIterator*>(iterator))
      return QmlObject::getWrapper<Gavlin::GeodatabaseFeatureTableIterator, QmlGeodatabaseFeatureTableIterator>(local,
                                                                                                                parent);
    // A base table iterator: the ids and the table, no features.
    return QmlObject::getWrapper<Gavlin::FeatureTableIterator, QmlFeatureTableIterator>(
        qobject_cast<Gavlin::FeatureTableIterator*>(iterator), parent);
  case Gavlin::FeatureIteratorType::AggregateFeature:
    return QmlObject::getWrapper<Gavlin::AggregateFeatureIterator, QmlAggregateFeatureIterator>(
        qobject_cast<Gavlin::AggregateFeatureIterator*>(iterator), parent);
  default:
    // Other kinds, NoType included, still get a wrapper, but one that offers just iteratorType()
    // and no stepping.
    return QmlObject::getWrapper<Gavlin::FeatureIterator, QmlFeatureIterator>(iterator, parent);
  }
}
