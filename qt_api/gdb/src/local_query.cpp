// A public Query as a core query filter over a local table, and the local
// query helpers built on it.
#include "geodatabase_helpers.h"
#include "table_error.h"

#include "qt_api/internal/feature_result_impl.h"

#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table.h"

#include "common/sqlite_exception.h"

#include "qt_api/out_statistics.h"
#include "qt_api/internal/utf8_text.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace Gavlin {

namespace {

// Whole names, without regard to case: OBJECTID_X is not OBJECTID.
bool names_field(const QStringList& fields, const QString& name)
{
  for (const QString& entry : fields)
    for (const QString& part : entry.split(QLatin1Char(',')))
      if (part.trimmed().compare(name, Qt::CaseInsensitive) == 0)
        return true;
  return false;
}

std::string where_clause_of(const Query& query, const std::string& oid_field)
{
  QString where = query.where();
  const QList<qint64> ids = query.objectIds();
  if (ids.isEmpty())
    return where.toStdString();
  QStringList texts;
  texts.reserve(ids.size());
  for (qint64 id : ids)
    texts.append(QString::number(id));
  // The caller's own condition is bracketed: "A OR B" must not escape the
  // id list.
  if (!where.isEmpty())
    where = QLatin1Char('(') + where + QStringLiteral(") AND ");
  return (where + utf8_text(oid_field) + QStringLiteral(" IN(") + texts.join(QLatin1Char(',')) + QLatin1Char(')'))
      .toStdString();
}

} // namespace

Local_query_parts describe_local_query(const Query& query, const std::string& oid_field,
                                       const std::string& geometry_field)
{
  Local_query_parts parts;
  parts.where_clause = where_clause_of(query, oid_field);
  if (query.maxFeatures() != -1)
    parts.limit = query.maxFeatures();
  parts.count_only = query.isReturnCountOnly();
  parts.return_geometry = query.isReturnGeometry();

  const QString oid = utf8_text(oid_field);
  const QString geometry = utf8_text(geometry_field);
  const QList<OutStatistics> statistics = query.outStatistics();
  if (statistics.isEmpty()) {
    const QStringList out_fields = query.outFields();
    if (query.isReturnIdsOnly()) {
      parts.ids_only = true;
      parts.subfields = oid_field;
      parts.return_geometry = false;
    } else if (!out_fields.isEmpty()) {
      QString joined = out_fields.join(QLatin1Char(','));
      if (joined == QLatin1String("*")) {
        parts.return_geometry = true;
      } else {
        if (parts.return_geometry && !geometry.isEmpty() && !names_field(out_fields, geometry))
          joined += QLatin1Char(',') + geometry;
        if (!query.isReturnDistinctValues() && !oid.isEmpty() && !names_field(out_fields, oid))
          joined += QLatin1Char(',') + oid;
        parts.subfields = joined.toStdString();
        parts.distinct = query.isReturnDistinctValues();
      }
    }
  } else {
    QString text;
    const QStringList group_by = query.groupByFieldsForStatistics();
    if (!group_by.isEmpty()) {
      text = group_by.join(QLatin1Char(','));
      parts.group_by = text.toStdString();
    }
    for (const OutStatistics& statistic : statistics) {
      if (!text.isEmpty())
        text += QLatin1Char(',');
      text += OutStatistics::statisticsTypeToString(statistic.statisticsType()) + QLatin1Char('(') +
              statistic.onStatisticField() + QStringLiteral(") ") + statistic.outStatisticFieldName();
    }
    parts.subfields = text.toStdString();
  }

  QStringList order;
  for (const auto& entry : query.orderByFields()) {
    if (entry.first.isEmpty())
      continue;
    order.append(entry.first + QLatin1Char(' ') + Query::fromOrderByFields(entry.second).toLower());
  }
  parts.order_by = order.join(QLatin1Char(',')).toStdString();
  return parts;
}

Local_query_filter query_to_filter(const Data_source& source, const Query& query)
{
  const gdb::Table_definition& definition = source.get_table()->describe();
  Local_query_filter result;
  result.parts = describe_local_query(query, definition.get_field_name(gdb::Value_type::OID),
                                      definition.get_field_name(gdb::Value_type::geometry));
  const Local_query_parts& parts = result.parts;
  auto filter = std::make_shared<gdb::Query_filter>();
  filter->set_where_clause(parts.where_clause);

  const Geometry geometry = query.geometry();
  if (!geometry.isEmpty()) {
    const auto relation = static_cast<gdb::Spatial_operator>(to_core_spatial_relation(query.spatialRelationship()));
    const SpatialReference reference = geometry.spatialReference();
    if (reference.isEmpty())
      filter->set_search_geometry(relation, geometry.core());
    else
      filter->set_search_geometry(relation, geometry.core(), reference.core());
  }
  if (parts.limit != -1)
    filter->set_limit(parts.limit);
  const SpatialReference out = query.outSpatialReference();
  if (!out.isEmpty())
    filter->set_output_spatial_reference(out.core());
  if (!parts.subfields.empty())
    filter->set_subfields(parts.subfields);
  if (!parts.group_by.empty())
    filter->set_group_by(parts.group_by);
  if (parts.distinct)
    filter->set_distinct();
  if (!parts.order_by.empty())
    filter->set_order_by(parts.order_by);
  result.filter = std::move(filter);
  return result;
}

namespace {

// No condition, or one that holds for every row: "1=1", spaces aside.
bool is_always_true(const std::string& where)
{
  std::string text;
  for (const char c : where)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      text += c;
  return text.empty() || text == "1=1";
}

// The count ids from first on, rising. A list grows one append at a time
// through calls into Qt, but takes another list's nodes in one copy: it is
// grown to its size by doubling, then each node is written in place.
QList<qint64> id_run(qint64 first, qint64 count)
{
  QList<qint64> ids;
  ids.reserve(static_cast<int>(count));
  ids.append(first);
  while (ids.size() < count)
    ids.append(ids.mid(0, static_cast<int>(std::min<qint64>(ids.size(), count - ids.size()))));
  // Counted from first: the run may end at the largest id.
  qint64 step = 0;
  for (qint64& node : ids)
    node = first + step++;
  return ids;
}

// A query of every row of a plain table: no condition, nothing else that
// picks rows or an order of them, and no edit view to read the rows
// through.
bool picks_every_row(const Query& query, const Local_query_parts& parts, const Data_source& source)
{
  // A limit picks rows in the table's order; a search geometry is checked
  // row by row beyond what SQL tells.
  if (!is_always_true(parts.where_clause) || !query.geometry().isEmpty() || parts.limit != -1 || parts.distinct ||
      !parts.group_by.empty() || !query.outStatistics().isEmpty())
    return false;
  const std::shared_ptr<gdb::Table>& table = source.get_table();
  const gdb::Table_definition& definition = table->describe();
  // A tracked table's rows are read through its edit view.
  return !definition.get_field_name(gdb::Value_type::OID).empty() && !definition.get_change_tracked() &&
         table->get_database_();
}

// A feature query walks its rows in rising id order, whatever order the
// ids came in. Of every row of a table, when the ids run without a gap,
// one statement tells them all: the row count, which SQLite takes from the
// table's pages without reading a row's values, and the first and last
// id, each the first row of the ids in order.
// False, ids untouched, when that cannot be told so.
bool every_id_of_a_run(const Query& query, const Local_query_parts& parts, Data_source& source, QList<qint64>& ids)
{
  if (!picks_every_row(query, parts, source))
    return false;
  const std::shared_ptr<gdb::Table>& table = source.get_table();
  const gdb::Table_definition& definition = table->describe();
  const std::string& oid_field = definition.get_field_name(gdb::Value_type::OID);
  const std::string name = gdb::requoted_name(definition.get_name());
  const std::string oid = gdb::quote_name(oid_field);
  // One statement: the three come from one snapshot of the table. The rows
  // are counted on the table's own pages, not an index's: those are the
  // pages the rows are read from next, and the cache then holds no others.
  // The ends are asked as an order, not as min() and max(): a table, an
  // index and a shape-file set's scan each give the ids in order either
  // way and stop at the first row, where min() over a shape-file set reads
  // every row. A NULL id sorts first, so a first id that is NULL tells a
  // row no run of ids holds; min() would have passed over it.
  const auto end = [&](const char* order) {
    return "(SELECT " + oid + " FROM " + name + " ORDER BY " + oid + order + " LIMIT 1)";
  };
  gdb::Cursor cursor =
      table->get_database_()->query("SELECT (SELECT count(*) FROM " + name + " NOT INDEXED) AS run_count, " + end("") +
                                    " AS run_first, " + end(" DESC") + " AS run_last");
  if (!cursor.next())
    return false;
  const long long count = cursor["run_count"];
  if (count == 0)
    return false;
  if (cursor["run_first"].is_null() || cursor["run_last"].is_null())
    return false;
  const long long first = cursor["run_first"];
  const long long last = cursor["run_last"];
  if (last < first || id_steps(first, last) != static_cast<unsigned long long>(count - 1))
    return false;
  ids = id_run(first, count);
  return true;
}

} // namespace

std::string local_block_condition(const Query& query, const Data_source& source)
{
  Local_query_parts parts;
  try {
    const auto connection = source.lock_connection();
    const gdb::Table_definition& definition = source.get_table()->describe();
    parts = describe_local_query(query, definition.get_field_name(gdb::Value_type::OID),
                                 definition.get_field_name(gdb::Value_type::geometry));
  } catch (...) {
    return {};
  }
  if (is_always_true(parts.where_clause) || !query.geometry().isEmpty() || !query.objectIds().isEmpty() ||
      parts.limit != -1 || parts.distinct || !parts.group_by.empty() || !parts.order_by.empty() ||
      !query.outStatistics().isEmpty())
    return {};
  return parts.where_clause;
}

bool local_query_picks_every_row(const Query& query, const Data_source& source)
{
  try {
    const auto connection = source.lock_connection();
    const gdb::Table_definition& definition = source.get_table()->describe();
    const Local_query_parts parts = describe_local_query(query, definition.get_field_name(gdb::Value_type::OID),
                                                         definition.get_field_name(gdb::Value_type::geometry));
    return picks_every_row(query, parts, source);
  } catch (...) {
    return false;
  }
}

std::shared_ptr<gdb::Query_filter> local_search_rows_filter(const Query& query, const Data_source& source)
{
  if (query.geometry().isEmpty())
    return nullptr;
  try {
    const auto connection = source.lock_connection();
    std::shared_ptr<gdb::Query_filter> filter = query_to_filter(source, query).filter;
    // The iterator projects each feature itself, as over rows read by id.
    filter->set_subfields(std::string());
    filter->set_output_spatial_reference(nullptr);
    return filter;
  } catch (...) {
    return nullptr;
  }
}

namespace {

// The ids of the filter's rows, stepped in the order SQLite hands them out.
// The caller holds the source's connection lock.
QList<qint64> stepped_ids(Local_query_filter& local, Data_source& source)
{
  QList<qint64> ids;
  const std::string& oid_field = source.get_table()->describe().get_field_name(gdb::Value_type::OID);
  local.filter->set_subfields(gdb::quote_name(oid_field));
  gdb::Cursor cursor = source.query(*local.filter);
  // The column is looked up once; it reads whatever row the cursor is on.
  const gdb::Bound_row_value& id = cursor.field_column(oid_field);
  // Each row's engine calls re-enter the connection's own lock.
  const auto hold = cursor.hold_connection();
  while (cursor.next())
    ids.append(static_cast<long long>(id));
  return ids;
}

} // namespace

namespace {

// Why a query could not run. The storage layer's errors carry SQLite's
// result code only ("SQL error or missing database"); the connection still
// holds SQLite's own words for it ("no such column: Depth").
QString query_failure(Data_source& source)
{
  QString reason = current_exception_reason();
  try {
    throw;
  } catch (const Wexo_ostrel::Common::Sqlite_exception& e) {
    const auto lock = source.lock_connection();
    const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = source.get_cache();
    const auto* connection =
        cache ? dynamic_cast<const gdb::Sqlite_database*>(&cache->get_database()->connection()) : nullptr;
    if (*e.message() == '\0' && connection && connection->handle() &&
        sqlite3_errcode(connection->handle()) != SQLITE_OK)
      reason = QString::fromUtf8(sqlite3_errmsg(connection->handle()));
  } catch (...) {
    // Not SQLite's: the reason read above says it all.
  }
  return QStringLiteral("The query could not run: ") + reason;
}

void tell(QString* error, const QString& text)
{
  if (error)
    *error = text;
}

} // namespace

QList<qint64> query_local_ids(const Query& query, Data_source& source, QString* error)
{
  try {
    const auto connection = source.lock_connection();
    Local_query_filter local = query_to_filter(source, query);
    return stepped_ids(local, source);
  } catch (...) {
    tell(error, query_failure(source));
    return {};
  }
}

QList<qint64> query_local_feature_ids(const Query& query, Data_source& source, QString* error)
{
  try {
    const auto connection = source.lock_connection();
    Local_query_filter local = query_to_filter(source, query);
    QList<qint64> ids;
    try {
      if (every_id_of_a_run(query, local.parts, source, ids))
        return ids;
    } catch (...) {
      // The ids are stepped as for any other query.
    }
    return stepped_ids(local, source);
  } catch (...) {
    tell(error, query_failure(source));
    return {};
  }
}

gdb::Cursor query_local_cursor(const Query& query, Data_source& source, QString* error)
{
  const auto connection = source.lock_connection();
  try {
    std::shared_ptr<gdb::Query_filter> filter = query_to_filter(source, query).filter;
    return source.query(*filter);
  } catch (...) {
    tell(error, query_failure(source));
  }
  // A query that cannot run selects nothing: every row would be a wrong
  // answer to a filter the caller meant.
  gdb::Query_filter nothing;
  nothing.set_where_clause("0 = 1");
  return source.query(nothing);
}

FeatureResult* query_local_feature_result(const Query& query, Data_source& source, QObject* parent, QString* error)
{
  try {
    QString json;
    {
      const auto connection = source.lock_connection();
      Local_query_filter local = query_to_filter(source, query);
      gdb::Cursor cursor = source.query(*local.filter);
      json = cursor_to_feature_set_json(cursor, false, QString(), QString(), false, SpatialReference());
    }
    if (json.isEmpty()) {
      tell(error, QStringLiteral("The query's rows could not be read"));
      return nullptr;
    }
    return feature_result_from_json(json, parent);
  } catch (...) {
    tell(error, query_failure(source));
    return nullptr;
  }
}

} // namespace Gavlin
