// QML's face of a set of features (a query's result): shares the set with
// whoever handed it out, or refers to one it was given by pointer.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_set.h>
#include <qt_api/related_record_set.h>

#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>

#include <memory>

class QmlField;
class QmlGraphic;
class QmlSpatialReference;

class QmlFeatureSet : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QString objectIdFieldName READ objectIdFieldName CONSTANT)
  Q_PROPERTY(QString displayFieldName READ displayFieldName CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlField> fields READ fields CONSTANT)
  Q_PROPERTY(QVariantMap fieldAliases READ fieldAliases CONSTANT)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType CONSTANT)
  Q_PROPERTY(QString geometryTypeString READ geometryTypeString CONSTANT)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlGraphic> graphics READ graphics CONSTANT)
  Q_PROPERTY(QStringList objectIds READ objectIds CONSTANT)
  Q_PROPERTY(int count READ count CONSTANT)

public:
  explicit QmlFeatureSet(QObject* parent = nullptr);
  QmlFeatureSet(std::shared_ptr<Gavlin::FeatureSet> set, QObject* parent);
  QmlFeatureSet(Gavlin::FeatureSet* set, QObject* parent);

  QString toJsonString() const override;
  QObject* rtObject() override { return set_; }
  const QObject* rtObject() const override { return set_; }
  Gavlin::FeatureSet* rtFeatureSet() const { return set_; }
  // Reads every feature of the map; the field and graphic lists stay as read.
  void setJson(const QVariantMap& json) override;

  QString objectIdFieldName() const;
  QString displayFieldName() const;
  QQmlListProperty<QmlField> fields();
  QVariantMap fieldAliases() const;
  QmlEnums::GeometryType geometryType() const;
  QString geometryTypeString() const;
  // A new wrapper at every read, owned by the QML engine.
  QmlSpatialReference* spatialReference() const;
  QQmlListProperty<QmlGraphic> graphics();
  QStringList objectIds() const;
  // The set's graphics.
  int count() const;

  static QVariantMap toVariantMap(const Gavlin::FeatureSet& set);

private:
  std::shared_ptr<Gavlin::FeatureSet> shared_;
  QPointer<Gavlin::FeatureSet> set_;
  QList<Gavlin::Field> fields_;
  QList<Gavlin::Graphic*> graphics_;
};

class QmlRelatedRecordGroup;

class QmlRelatedRecordSet : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlField> fields READ fields CONSTANT)
  Q_PROPERTY(QString geometryType READ geometryType CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlRelatedRecordGroup> relatedRecordGroups READ relatedRecordGroups CONSTANT)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlRelatedRecordSet(QObject* parent = nullptr);
  QmlRelatedRecordSet(std::shared_ptr<Gavlin::RelatedRecordSet> set, QObject* parent);
  // Refers to a record set someone else owns; neutral answers once it is gone.
  QmlRelatedRecordSet(Gavlin::RelatedRecordSet* set, QObject* parent);

  QObject* rtObject() override { return set_.data(); }
  const QObject* rtObject() const override { return set_.data(); }

  // Reads the answer's JSON after what earlier reads gave (the record set's
  // own rule); the lists are read again after.
  void setJson(const QVariantMap& json) override;

  // Copies of the answer's fields, owned by the QML engine.
  QQmlListProperty<QmlField> fields();
  QString geometryType() const { return set_ ? set_->geometryType() : QString(); }
  // Elements are new copies of the groups, owned by the QML engine; outside
  // the list an empty group, never null.
  QQmlListProperty<QmlRelatedRecordGroup> relatedRecordGroups();
  // A new wrapper of a copy, owned by the QML engine.
  QmlSpatialReference* spatialReference() const;

private:
  static int groupCount_(QQmlListProperty<QmlRelatedRecordGroup>* list);
  static QmlRelatedRecordGroup* groupAt_(QQmlListProperty<QmlRelatedRecordGroup>* list, int index);

  std::shared_ptr<Gavlin::RelatedRecordSet> shared_;
  QPointer<Gavlin::RelatedRecordSet> set_;
  QList<Gavlin::Field> fields_;
  QList<Gavlin::RelatedRecordGroup> groups_;
};
