// QML's view of the edits a synchronisation rejected for one table: the
// feature edits and the attachment edits, as lists of edit errors.
#pragma once

#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_edit_error.h>

#include <qt_api/geodatabase_feature_table_edit_errors.h>

#include <memory>

class QmlGeodatabaseFeatureTableEditErrors : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlGeodatabaseEditError> featureEditErrors READ featureEditErrors CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlGeodatabaseEditError> attachmentEditErrors READ attachmentEditErrors CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlGeodatabaseFeatureTableEditErrors(QObject* parent = nullptr);
  QmlGeodatabaseFeatureTableEditErrors(std::shared_ptr<Gavlin::GeodatabaseFeatureTableEditErrors> errors,
                                       QObject* parent);

  // Fetched on the first read that finds them empty, then kept: a later
  // json write does not change lists already read.
  QQmlListProperty<QmlGeodatabaseEditError> featureEditErrors();
  QQmlListProperty<QmlGeodatabaseEditError> attachmentEditErrors();
  void setJson(const QVariantMap& json) override;

  const QObject* rtObject() const override { return errors_.get(); }
  QObject* rtObject() override { return errors_.get(); }

private:
  std::shared_ptr<Gavlin::GeodatabaseFeatureTableEditErrors> errors_;
  QList<Gavlin::GeodatabaseEditError> featureErrors_;
  QList<Gavlin::GeodatabaseEditError> attachmentErrors_;
};
