// How a feature service table fills its cache: the drawing layer's
// on-demand requests (one query in flight, the newest further request
// held), explicit service queries and refreshes. Rows go into the cache in
// one transaction per page, so that listeners hear of them once.
#include "geodatabase_feature_service_table_impl.h"

#include "qt_api/internal/feature_result_impl.h"
#include "request_data_callback_handler.h"

#include "qt_api/feature_set.h"
#include "qt_api/query_task.h"

#include "common/json_parser.h"
#include "common/sqlite_exception.h"

#include <QDebug>
#include <QStringList>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace Gavlin {

namespace {

// The service is asked to leave out rows the cache holds; a longer list
// would make the request too long for many servers.
constexpr std::size_t max_excluded_ids = 2000;

// Connections of one process to one file share their cache, and a table
// another connection is reading is refused at once rather than waited for
// ("A table in the database is locked"): a page is stored again after a
// short wait, as long as SQLite waits for a locked file, instead of being
// dropped while a query of the same table runs.
template <class Import>
void import_waiting_for_readers(Import&& import)
{
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(2000);
  std::chrono::milliseconds pause(1);
  for (;;) {
    try {
      import();
      return;
    } catch (const Wexo_ostrel::Common::Sqlite_locked_exception&) {
      if (Clock::now() + pause > give_up)
        throw;
    } catch (const Wexo_ostrel::Common::Sqlite_busy_exception&) {
      if (Clock::now() + pause > give_up)
        throw;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

} // namespace

QString
Geodatabase_feature_service_table_impl::on_demand_where_clause(const std::deque<std::int64_t>& existing_ids) const
{
  if (existing_ids.empty())
    return definition_expression.isEmpty() ? QStringLiteral("1=1") : definition_expression;
  QStringList ids;
  const std::size_t count = std::min(existing_ids.size(), max_excluded_ids);
  ids.reserve(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i)
    ids.append(QString::number(existing_ids[i]));
  const QString id_field = layer_info ? layer_info->objectIdField() : QString();
  if (definition_expression.isEmpty())
    return QStringLiteral("%1 NOT IN (%2)").arg(id_field, ids.join(QLatin1Char(',')));
  return QStringLiteral("(%1) AND %2 NOT IN (%3)").arg(definition_expression, id_field, ids.join(QLatin1Char(',')));
}

Wexo_ostrel::Geometry::Envelope_2D
Geodatabase_feature_service_table_impl::buffered(const Wexo_ostrel::Geometry::Envelope_2D& envelope) const
{
  if (envelope.is_empty())
    return envelope;
  const double grow = buffer_factor - 1.0;
  return envelope.get_inflated(grow * envelope.get_width(), grow * envelope.get_height());
}

Query Geodatabase_feature_service_table_impl::on_demand_query(const std::deque<std::int64_t>& existing_ids,
                                                              const Wexo_ostrel::Geometry::Envelope_2D& envelope) const
{
  Query query;
  const SpatialReference reference = spatial_reference();
  if (!envelope.is_empty()) {
    const Wexo_ostrel::Geometry::Envelope_2D wanted = buffered(envelope);
    query.setGeometry(Envelope(wanted.xmin, wanted.ymin, wanted.xmax, wanted.ymax, reference));
  }
  query.setWhere(on_demand_where_clause(existing_ids));
  query.setSpatialRelationship(SpatialRelationship::Intersects);
  query.setOutFields({QStringLiteral("*")});
  query.setOutSpatialReference(reference);
  query.setReturnGeometry(true);
  return query;
}

void Geodatabase_feature_service_table_impl::process_request(const std::deque<std::int64_t>& existing_row_ids,
                                                             const Wexo_ostrel::Geometry::Envelope_2D& envelope,
                                                             double scale)
{
  if (!requests.arrive(Service_request(existing_row_ids, envelope, scale)))
    return;
  const Query query = on_demand_query(existing_row_ids, envelope);
  workers.add_future(QtConcurrent::run([this, query] {
    bool answered = false;
    try {
      QueryTask task(url, credentials.data());
      FeatureSet* page = task.executeAndWait(query);
      if (page && data_source_) {
        answered = true;
        try {
          const QString json = page->toJson();
          import_waiting_for_readers([this, &json] { import_feature_set_(json); });
        } catch (const std::exception& e) {
          qWarning() << "A page of the feature service could not be stored in its cache:" << e.what();
        } catch (...) {
          qWarning() << "A page of the feature service could not be stored in its cache";
        }
      }
      delete page;
    } catch (...) {
      // No page: finish() below counts the request as unanswered.
    }
    const std::optional<Service_request> again = requests.finish(answered);
    const std::shared_ptr<Request_data_callback_handler> handler = std::atomic_load(&request_handler);
    if (again && handler)
      handler->on_request_data(again->existing_ids, again->envelope, again->scale);
  }));
}

void Geodatabase_feature_service_table_impl::import_feature_set_(const QString& json)
{
  const std::shared_ptr<Data_source> source = data_source_;
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = source ? source->get_cache() : nullptr;
  if (!cache)
    return;
  Wexo_ostrel::Map_renderer::Feature_cache::Transaction transaction(cache);
  Wexo_ostrel::Common::JSON_parser parser(json.toStdString());
  source->import_rows(parser, true);
  transaction.commit();
}

void Geodatabase_feature_service_table_impl::refresh_features(bool preserve_edits, const Envelope& extent)
{
  const std::shared_ptr<Data_source> source = data_source_;
  if (source) {
    try {
      source->delete_all_rows(!preserve_edits);
    } catch (...) {
      // The rows the cache keeps are replaced as the new pages come in.
      qCWarning(gdb_table_log).noquote() << QStringLiteral(
                                                "The cached rows of %1 could not be dropped before the refresh: %2")
                                                .arg(table_name(), current_exception_reason());
    }
  }
  Wexo_ostrel::Geometry::Envelope_2D envelope;
  if (extent.isEmpty()) {
    envelope = requests.last_envelope();
    if (envelope.is_empty())
      return;
  } else {
    envelope = Wexo_ostrel::Geometry::Envelope_2D(extent.xMin(), extent.yMin(), extent.xMax(), extent.yMax());
  }
  process_request({}, envelope, std::numeric_limits<double>::quiet_NaN());
}

Query Geodatabase_feature_service_table_impl::service_query(const Query& query) const
{
  Query sent(query);
  // Each clause keeps its own meaning: "A OR B" and "C" must not become
  // "A OR B AND C".
  const QString own = query.where();
  const bool has_expression = !definition_expression.trimmed().isEmpty();
  const bool has_own = !own.trimmed().isEmpty();
  if (has_expression && has_own)
    sent.setWhere(QLatin1Char('(') + definition_expression + QStringLiteral(") AND (") + own + QLatin1Char(')'));
  else if (has_expression)
    sent.setWhere(definition_expression);
  sent.setOutFields({QStringLiteral("*")});
  const SpatialReference reference = spatial_reference();
  if (!reference.isEmpty())
    sent.setOutSpatialReference(reference);
  return sent;
}

void Geodatabase_feature_service_table_impl::query_service_features_(const Query& sent, int max_features)
{
  FeatureSet* page = nullptr;
  {
    QueryTask task(url, credentials.data());
    connect(&task, &QueryTask::queryTaskError, this, &Geodatabase_feature_service_table_impl::on_query_task_error);
    page = task.executeAndWait(sent);
  }
  if (!page)
    return;
  const QString json = page->toJson();
  delete page;
  if (data_source_) {
    try {
      import_waiting_for_readers([this, &json] { import_feature_set_(json); });
    } catch (const std::exception& e) {
      qWarning() << "The features of a service query could not be stored in the cache:" << e.what();
    } catch (...) {
      qWarning() << "The features of a service query could not be stored in the cache";
    }
  }
  FeatureResult* result = create_feature_result(json, max_features, nullptr);
  if (result)
    result->moveToThread(thread());
  emit query_service_features_complete(result);
}

void Geodatabase_feature_service_table_impl::on_query_task_error(const ServiceError& error)
{
  emit query_service_features_error(error);
}

} // namespace Gavlin
