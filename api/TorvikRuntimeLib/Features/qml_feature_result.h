// QML's face of a feature table query's result: its kind, fields, count and
// an iterator over its features. The result is shared with whoever handed
// it out, so it lives as long as the wrapper.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_result.h>

#include <QQmlListProperty>

#include <memory>

class QmlFeatureIterator;
class QmlField;

class QmlFeatureResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::FeatureResultType featureResultType READ featureResultType CONSTANT)
  Q_PROPERTY(QString objectIdFieldName READ objectIdFieldName CONSTANT)
  Q_PROPERTY(QString displayFieldName READ displayFieldName CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlField> fields READ fields CONSTANT)
  Q_PROPERTY(QString featureCount READ featureCount CONSTANT)
  Q_PROPERTY(QmlFeatureIterator* iterator READ iterator CONSTANT)

public:
  explicit QmlFeatureResult(QObject* parent = nullptr);
  QmlFeatureResult(std::shared_ptr<Gavlin::FeatureResult> result, QObject* parent);

  const QObject* rtObject() const override { return result_.get(); }
  QObject* rtObject() override { return result_.get(); }

  QmlEnums::FeatureResultType featureResultType() const;
  QString objectIdFieldName() const { return result_->objectIdFieldName(); }
  QString displayFieldName() const { return result_->displayFieldName(); }
  QQmlListProperty<QmlField> fields();
  // The count as decimal text.
  QString featureCount() const { return QString::number(result_->featureCount()); }
  // A new wrapper at every read over the result's one iterator.
  QmlFeatureIterator* iterator() const;

private:
  std::shared_ptr<Gavlin::FeatureResult> result_;
  QList<Gavlin::Field> fields_;
};
