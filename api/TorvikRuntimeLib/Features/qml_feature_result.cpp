// Reads of the iterator share the result's own iterator: advancing one
// wrapper advances the others.
#include "qml_feature_result.h"

#include "qml_feature_iterator.h"
#include "qml_field.h"

// Answers QML's reads from a shared result that is never null: both constructors put an empty one
// in place of nothing, so the methods use it unchecked.
QmlFeatureResult::QmlFeatureResult(QObject* parent)
    : QmlObject(parent), result_(std::make_shared<Gavlin::FeatureResult>())
{
}

QmlFeatureResult::QmlFeatureResult(std::shared_ptr<Gavlin::FeatureResult> result, QObject* parent)
    : QmlObject(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::FeatureResult>())
{
}

QmlEnums::FeatureResultType QmlFeatureResult::featureResultType() const
{
  return static_cast<QmlEnums::FeatureResultType>(result_->featureResultType());
}

QQmlListProperty<QmlField> QmlFeatureResult::fields()
{
  // An empty list stands for not read yet; once filled, the kept copy serves the later reads.
  if (fields_.isEmpty())
    fields_ = result_->fields();
  return QQmlListProperty<QmlField>(this, &fields_, &QmlField::listCount, &QmlField::listAt);
}

QmlFeatureIterator* QmlFeatureResult::iterator() const
{
  return QmlFeatureIteratorFactory::create(result_->iterator(), nullptr);
}
