// The query task's workers and request URLs.
#pragma once

#include "qt_api/future_synchronizer.h"
#include "qt_api/object.h"
#include "qt_api/query.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/service_error.h"

#include <QString>
#include <QUrl>

namespace Gavlin {

class FeatureSet;
class RelatedRecordSet;
class UserCredentials;

class Query_task_impl : public Object_impl {
  Q_OBJECT
public:
  Query_task_impl(const QString& url, UserCredentials* credentials, QObject* parent);

  void execute(const Query& query);
  void execute_relationship_query(const QueryRelatedRecordsParameters& parameters);
  FeatureSet* run_query(const Query& query, bool move_to_thread);
  // The answer text of the query; false, with the error emitted as
  // query_task_error and given back, when the service answers with one.
  bool fetch_answer(const Query& query, QString& text, ServiceError& error);
  RelatedRecordSet* run_relationship_query(const QueryRelatedRecordsParameters& parameters, bool move_to_thread);
  QUrl build_query_url(const Query& query) const;
  QUrl build_related_records_url(const QueryRelatedRecordsParameters& parameters) const;

  const QString url;
  UserCredentials* const credentials;

signals:
  void query_task_complete(Gavlin::FeatureSet* result);
  void query_task_error(const Gavlin::ServiceError& error);
  void relationship_query_task_complete(Gavlin::RelatedRecordSet* result);
  void relationship_query_task_error(const Gavlin::ServiceError& error);

private:
  // Last: destroyed first, so workers end before the members they read.
  Future_synchronizer futures_;
};

} // namespace Gavlin
