// One identified feature as QML reads it. The wrapper shares the result
// with the task that received it, so it stays readable after the task's
// next answer.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/identify_result.h>

#include <memory>

class QmlFeature;

class QmlIdentifyResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int layerId READ layerId CONSTANT)
  Q_PROPERTY(QString layerName READ layerName CONSTANT)
  Q_PROPERTY(QString displayFieldName READ displayFieldName CONSTANT)
  Q_PROPERTY(QVariant value READ value CONSTANT)
  Q_PROPERTY(QmlFeature* feature READ feature CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlIdentifyResult(QObject* parent = nullptr);
  QmlIdentifyResult(std::shared_ptr<Gavlin::IdentifyResult> result, QObject* parent);

  QObject* rtObject() override { return result_.get(); }
  const QObject* rtObject() const override { return result_.get(); }
  Gavlin::IdentifyResult* rtIdentifyResult() const { return result_.get(); }
  void setJson(const QVariantMap& json) override;

  int layerId() const { return result_->layerId(); }
  QString layerName() const { return result_->layerName(); }
  QString displayFieldName() const { return result_->displayFieldName(); }
  QVariant value() const { return result_->value(); }
  // A new wrapper per read that refers to the result's feature.
  QmlFeature* feature() const;

private:
  std::shared_ptr<Gavlin::IdentifyResult> result_;
};
