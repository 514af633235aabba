// The records related to one feature, as QML reads them from a related
// records query: the feature's id and the related records as graphics.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/related_record_set.h>

#include <QQmlListProperty>

class QmlGraphic;

class QmlRelatedRecordGroup : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlGraphic> graphics READ graphics CONSTANT)
  Q_PROPERTY(QString objectId READ objectId CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlRelatedRecordGroup(QObject* parent = nullptr);
  QmlRelatedRecordGroup(const Gavlin::RelatedRecordGroup& group, QObject* parent);

  const Gavlin::RelatedRecordGroup& rtRelatedRecordGroup() const { return group_; }
  void setJson(const QVariantMap& json) override;

  QQmlListProperty<QmlGraphic> graphics();
  // The feature's id in decimal, all 64 bits of it.
  QString objectId() const { return QString::number(group_.objectId64()); }

private:
  Gavlin::RelatedRecordGroup group_;
  QList<Gavlin::Graphic*> graphics_;
};
