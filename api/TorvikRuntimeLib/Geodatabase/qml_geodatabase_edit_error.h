// QML's copy of one rejected geodatabase edit: which layer, feature and
// attachment, what was attempted and the error the edit met. Attachment edit
// results are the same record with a success flag.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Features/qml_feature_edit_error.h>

#include <qt_api/geodatabase_edit_error.h>

#include <QQmlListProperty>

class QmlGeodatabaseEditError : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int layerId READ layerId CONSTANT)
  Q_PROPERTY(QString objectId READ objectId CONSTANT)
  Q_PROPERTY(QString globalId READ globalId CONSTANT)
  Q_PROPERTY(QString attachmentObjectId READ attachmentObjectId CONSTANT)
  Q_PROPERTY(QString attachmentGlobalId READ attachmentGlobalId CONSTANT)
  Q_PROPERTY(QmlFeatureEditError* error READ error CONSTANT)
  Q_PROPERTY(QmlEnums::EditOperation editOperation READ editOperation CONSTANT)
  Q_PROPERTY(QString editOperationString READ editOperationString CONSTANT)
  Q_PROPERTY(bool isAttachment READ isAttachment CONSTANT)

public:
  explicit QmlGeodatabaseEditError(QObject* parent = nullptr);
  QmlGeodatabaseEditError(const Gavlin::GeodatabaseEditError& value, QObject* parent);

  int layerId() const { return rtGeodatabaseEditError().layerId(); }
  QString objectId() const { return QString::number(rtGeodatabaseEditError().objectId()); }
  QString globalId() const { return rtGeodatabaseEditError().globalId(); }
  QString attachmentObjectId() const { return QString::number(rtGeodatabaseEditError().attachmentObjectId()); }
  QString attachmentGlobalId() const { return rtGeodatabaseEditError().attachmentGlobalId(); }
  // A new object at every read, owned by the QML engine.
  QmlFeatureEditError* error() const;
  QmlEnums::EditOperation editOperation() const
  {
    return static_cast<QmlEnums::EditOperation>(rtGeodatabaseEditError().editOperation());
  }
  QString editOperationString() const
  {
    return Gavlin::GeodatabaseEditError::editOperationToString(rtGeodatabaseEditError().editOperation());
  }
  bool isAttachment() const { return rtGeodatabaseEditError().isAttachment(); }

  // The record the properties read; a subclass shows its own.
  virtual const Gavlin::GeodatabaseEditError& rtGeodatabaseEditError() const { return value_; }
  virtual Gavlin::GeodatabaseEditError& rtGeodatabaseEditError() { return value_; }

  // List properties over a QList<Gavlin::GeodatabaseEditError> held in the
  // list's data: new wrappers of copies, an empty one outside the list.
  static int listCount(QQmlListProperty<QmlGeodatabaseEditError>* list);
  static QmlGeodatabaseEditError* listAt(QQmlListProperty<QmlGeodatabaseEditError>* list, int index);

private:
  Gavlin::GeodatabaseEditError value_;
};

class QmlAttachmentEditResult : public QmlGeodatabaseEditError {
  Q_OBJECT
  Q_PROPERTY(bool isSuccess READ isSuccess CONSTANT)

public:
  explicit QmlAttachmentEditResult(QObject* parent = nullptr);
  QmlAttachmentEditResult(const Gavlin::AttachmentEditResult& value, QObject* parent);

  bool isSuccess() const { return result_.isSuccess(); }
  const Gavlin::GeodatabaseEditError& rtGeodatabaseEditError() const override { return result_; }
  Gavlin::GeodatabaseEditError& rtGeodatabaseEditError() override { return result_; }

private:
  Gavlin::AttachmentEditResult result_;
};
