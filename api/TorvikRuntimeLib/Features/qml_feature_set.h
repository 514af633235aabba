// QML's face of a set of features (a query's result): shares the set with
// whoever handed it out, or refers to one it was given by pointer.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_set.h>
#include <qt_api/related_record_set.h>

#include <QPointer>

#include <memory>

class QmlFeatureSet : public QmlObject {
  Q_OBJECT

public:
  explicit QmlFeatureSet(QObject* parent = nullptr);
  QmlFeatureSet(std::shared_ptr<Gavlin::FeatureSet> set, QObject* parent);
  QmlFeatureSet(Gavlin::FeatureSet* set, QObject* parent);

  QString toJsonString() const override;
  QObject* rtObject() override { return set_; }
  const QObject* rtObject() const override { return set_; }
  Gavlin::FeatureSet* rtFeatureSet() const { return set_; }

private:
  std::shared_ptr<Gavlin::FeatureSet> shared_;
  QPointer<Gavlin::FeatureSet> set_;
};

class QmlRelatedRecordSet : public QmlObject {
  Q_OBJECT

public:
  explicit QmlRelatedRecordSet(QObject* parent = nullptr);
  QmlRelatedRecordSet(std::shared_ptr<Gavlin::RelatedRecordSet> set, QObject* parent);

  QObject* rtObject() override { return set_.get(); }
  const QObject* rtObject() const override { return set_.get(); }

private:
  std::shared_ptr<Gavlin::RelatedRecordSet> set_;
};
