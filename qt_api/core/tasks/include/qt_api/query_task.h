// Feature queries against one layer of an online map or feature service:
// "/query" answered by a FeatureSet and "/queryRelatedRecords" answered by
// a RelatedRecordSet. execute… runs on Qt's global thread pool and answers
// by signal; …AndWait runs on the caller's thread, emits the same signals
// and returns the result (null after a service error). Results have no
// Qt parent: their receiver owns them. Destroying the task waits for its
// running workers, whose results are then not delivered.
#pragma once

#include "qt_api/object.h"
#include "qt_api/query.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class FeatureSet;
class Query_task_impl;
class RelatedRecordSet;
class UserCredentials;

class QueryTask : public Object {
  Q_OBJECT
public:
  explicit QueryTask(QObject* parent = nullptr);
  QueryTask(const QString& url, QObject* parent = nullptr);
  // Null credentials give the task its own empty ones; given credentials
  // stay the caller's.
  QueryTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~QueryTask() override;

  QString url() const;
  UserCredentials* credentials() const;

  void execute(const Query& query);
  FeatureSet* executeAndWait(const Query& query);
  void executeRelationshipQuery(const QueryRelatedRecordsParameters& parameters);
  RelatedRecordSet* executeRelationshipQueryAndWait(const QueryRelatedRecordsParameters& parameters);

signals:
  void queryTaskComplete(Gavlin::FeatureSet* result);
  void queryTaskError(const Gavlin::ServiceError& error);
  void relationshipQueryTaskComplete(Gavlin::RelatedRecordSet* result);
  void relationshipQueryTaskError(const Gavlin::ServiceError& error);

private:
  void initConnections();

  Query_task_impl* impl_;
};

} // namespace Gavlin
