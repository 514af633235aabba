// QML runs feature and related-records queries through this wrapper of one
// QueryTask. Each of the two operations shows a status, its last result and
// its last error; a start while the same operation runs is refused. A url
// or credentials assignment replaces the API task, because the task takes
// both only when it is made.
//
// Results are held through shared pointers and handed to QML as new
// wrappers that share them, so a result QML still holds outlives the next
// completion.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/query_task.h>

#include <QPointer>

#include <memory>

class QmlFeatureSet;
class QmlRelatedRecordSet;

class QmlQueryTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QmlFeatureSet* queryResult READ queryResult NOTIFY queryTaskStatusChanged)
  Q_PROPERTY(QmlServiceError* queryError READ queryError NOTIFY queryTaskStatusChanged)
  Q_PROPERTY(QmlEnums::QueryTaskStatus queryTaskStatus READ queryTaskStatus NOTIFY queryTaskStatusChanged)
  Q_PROPERTY(QmlRelatedRecordSet* relationshipQueryResult READ relationshipQueryResult NOTIFY
                 relationshipQueryTaskStatusChanged)
  Q_PROPERTY(
      QmlServiceError* relationshipQueryError READ relationshipQueryError NOTIFY relationshipQueryTaskStatusChanged)
  Q_PROPERTY(QmlEnums::RelationshipQueryTaskStatus relationshipQueryTaskStatus READ relationshipQueryTaskStatus NOTIFY
                 relationshipQueryTaskStatusChanged)

public:
  explicit QmlQueryTask(QObject* parent = nullptr);
  // With the key "url", the task is made for that url (the stored url
  // stays empty and nothing is emitted).
  QmlQueryTask(const QVariantMap& properties, QObject* parent);
  ~QmlQueryTask() override;

  QObject* rtObject() override { return task_; }
  const QObject* rtObject() const override { return task_; }
  Gavlin::QueryTask* rtQueryTask() const { return task_; }

  QString url() const;
  void setUrl(const QString& url);
  // A new wrapper at every read that refers to the task's credentials.
  QmlUserCredentials* credentials() const;
  // Null is ignored.
  void setCredentials(QmlUserCredentials* credentials);

  // Null before the first completion; otherwise a new wrapper per read.
  QmlFeatureSet* queryResult() const;
  QmlServiceError* queryError() const;
  QmlEnums::QueryTaskStatus queryTaskStatus() const { return queryStatus_; }
  QmlRelatedRecordSet* relationshipQueryResult() const;
  QmlServiceError* relationshipQueryError() const;
  QmlEnums::RelationshipQueryTaskStatus relationshipQueryTaskStatus() const { return relationshipStatus_; }

  // A Query object or a query map.
  Q_INVOKABLE void execute(const QVariant& query);
  // A QueryRelatedRecordsParameters object or a parameters map.
  Q_INVOKABLE void executeRelationshipQuery(const QVariant& query);

signals:
  void urlChanged();
  void credentialsChanged();
  void queryTaskStatusChanged();
  void relationshipQueryTaskStatusChanged();

private slots:
  void onQueryTaskComplete(Gavlin::FeatureSet* featureSet);
  void onQueryTaskError(Gavlin::ServiceError error);
  void onRelationshipQueryTaskComplete(Gavlin::RelatedRecordSet* relatedRecordSet);
  void onRelationshipQueryTaskError(Gavlin::ServiceError error);

private:
  void connectSignals();
  void disconnectSignals();
  // Drops the current task (deleted later when it is ours) and adopts one
  // made for the url and credentials.
  void rebuild(const QString& url, Gavlin::UserCredentials* credentials);

  QPointer<Gavlin::QueryTask> task_;
  QString url_;
  std::unique_ptr<QmlUserCredentials> credentialsHolder_;
  QMetaObject::Connection credentialsWatch_;
  std::shared_ptr<Gavlin::FeatureSet> queryResult_;
  Gavlin::ServiceError queryError_;
  QmlEnums::QueryTaskStatus queryStatus_ = QmlEnums::QueryTaskStatusReady;
  std::shared_ptr<Gavlin::RelatedRecordSet> relationshipResult_;
  Gavlin::ServiceError relationshipError_;
  QmlEnums::RelationshipQueryTaskStatus relationshipStatus_ = QmlEnums::RelationshipQueryTaskStatusReady;
};
