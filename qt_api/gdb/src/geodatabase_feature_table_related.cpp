// The related records of a local table: the core relationship class the
// service's relationship id maps to gives the related rows, grouped here
// by the origin row they belong to.
#include "qt_api/geodatabase_feature_table.h"

#include "qt_api/internal/feature_result_impl.h"
#include "geodatabase_feature_table_impl.h"
#include "geodatabase_feature_table_iterator_impl.h"
#include "geodatabase_helpers.h"

#include "qt_api/feature_result.h"
#include "qt_api/geodatabase_feature_table_iterator.h"

#include <QMetaType>
#include <QtConcurrent>

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <vector>

namespace Gavlin {

using Related_results = QMap<qint64, FeatureResult*>;

// Runs the whole query on the calling thread and answers only by signals; queryRelated calls it on
// a pool thread.
void Geodatabase_feature_table_impl::query_related_and_wait(const QueryRelatedRecordsParameters& parameters)
{
  Related_results results;
  // A failure still ends with query_related_complete, after both error signals, so a listener
  // waiting for completion hears of it. The map then holds the groups finished so far, none for
  // the early failures.
  const auto fail = [this, &results](const QString& message) {
    emit query_error(message);
    emit query_related_error(message);
    emit query_related_complete(results);
  };
  // The local copy keeps the source alive until the call returns.
  const std::shared_ptr<Data_source> source = data_source_;
  if (!source)
    return fail(QStringLiteral("Feature table not initialized."));
  const auto relationship =
      std::find_if(relationships.cbegin(), relationships.cend(),
                   [&parameters](const Relationship& r) { return r.relationshipId() == parameters.relationshipId(); });
  if (relationship == relationships.cend())
    return fail(QStringLiteral("Relationship ID does not exist."));

  try {
    // The related side is filtered whole: the join needs its key column
    // and the results are read back from the related table by id.
    gdb::Query_filter filter;
    if (!parameters.definitionExpression().isEmpty())
      filter.set_where_clause(parameters.definitionExpression().toStdString());
    const QList<qint64> object_ids = parameters.objectIds();
    const std::vector<long long> ids(object_ids.cbegin(), object_ids.cend());
    // Any negative id is passed on as -1.
    const long long relationship_id = relationship->relationshipId() < 0 ? -1 : relationship->relationshipId();
    GeodatabaseFeatureTable* related_table = relationship->relatedTable();

    QMap<qint64, QList<qint64>> related_ids;
    {
      // Held while the cursor is stepped, not just while it is opened. The cursor is declared
      // after the lock and so is destroyed before it.
      const auto connection = source->lock_connection();
      gdb::Cursor cursor = source->get_table()->get_related(relationship_id, ids, filter);
      // The origin's id comes qualified by its table's name, after the
      // related table's own columns; the related id is that table's
      // object-id column, whatever it is called.
      const std::string origin_suffix = "." + source->get_oid_field_name();
      const std::string related_oid = related_table ? related_table->objectIdField().toStdString() : std::string();
      // Compares from the end, ignoring case; the size check keeps std::equal from running past
      // the start of a shorter name.
      const auto ends_with = [](const std::string& name, const std::string& suffix) {
        return name.size() >= suffix.size() &&
               std::equal(suffix.crbegin(), suffix.crend(), name.crbegin(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
      };
      const gdb::Field_definition* origin_key = nullptr;
      const gdb::Field_definition* related_key = nullptr;
      // origin_key and related_key point into this vector, so it has to stay unchanged until the
      // last row is read.
      const std::vector<gdb::Field_definition> columns = cursor.describe();
      for (const gdb::Field_definition& column : columns) {
        const std::string& name = column.get_name();
        // With OBJECTID as both id columns, "Parcels.objectid" is the origin key and "ObjectId"
        // the related one. Equal sizes turn the suffix test into a whole-name test, so
        // "PARENT_OBJECTID" is not taken.
        if (name.find('.') != std::string::npos) {
          if (!origin_key && ends_with(name, origin_suffix))
            origin_key = &column;
        } else if (!related_key && !related_oid.empty() && name.size() == related_oid.size() &&
                   ends_with(name, related_oid)) {
          related_key = &column;
        }
      }
      while (cursor.next()) {
        // Tested per row, so an answer without rows is an empty result rather than an error, even
        // when a key column was not found.
        if (!origin_key || !related_key)
          throw std::runtime_error("The related rows carry no object ids.");
        const qint64 origin =
            row_value_to_variant(static_cast<int>(origin_key->get_type()), cursor[origin_key->get_name()]).toLongLong();
        const qint64 related =
            row_value_to_variant(static_cast<int>(related_key->get_type()), cursor[related_key->get_name()])
                .toLongLong();
        // Rows (5, 11), (5, 12), (8, 11) give 5: [11, 12] and 8: [11]. An origin without related
        // rows gets no entry.
        related_ids[origin].append(related);
      }
    }

    for (auto group = related_ids.cbegin(); group != related_ids.cend(); ++group) {
      // Without a related table there is no related key, and the first row has already thrown.
      if (!related_table)
        break;
      auto* iterator = new GeodatabaseFeatureTableIterator(related_table, group.value(), QList<Field>());
      FeatureResult* result = iterator_feature_result(iterator, parameters.outSpatialReference(), QList<Field>());
      // An object can be pushed to another thread only from the one it lives on, so this is done
      // here, before the signal hands the result out.
      result->moveToThread(thread());
      result->resultImpl()->fields = related_table->fields();
      result->resultImpl()->display_field_name = related_table->displayField();
      result->resultImpl()->object_id_field_name = related_table->objectIdField();
      results.insert(group.key(), result);
    }
    emit query_related_complete(results);
  } catch (const std::exception& error) {
    fail(QString::fromStdString(error.what()));
  } catch (...) {
    fail(QStringLiteral("Unknown query error"));
  }
}

void GeodatabaseFeatureTable::connect_related_signals_()
{
  // Signals emitted on a pool thread reach the table's thread queued, and a queued argument is
  // copied through its registered metatype. The static does this once per process.
  static const bool registered = [] {
    qRegisterMetaType<Related_results>("QMap<qint64,Gavlin::FeatureResult*>");
    return true;
  }();
  (void)registered;
  Geodatabase_feature_table_impl* impl = table_impl_();
  if (!impl)
    return;
  connect(impl, &Geodatabase_feature_table_impl::query_related_complete, this,
          &GeodatabaseFeatureTable::queryRelatedComplete);
  connect(impl, &Geodatabase_feature_table_impl::query_related_error, this,
          &GeodatabaseFeatureTable::queryRelatedError);
}

void GeodatabaseFeatureTable::queryRelated(const QueryRelatedRecordsParameters& parameters)
{
  Geodatabase_feature_table_impl* impl = table_impl_();
  // The parameters are copied into the task, but impl is a bare pointer and must outlive the run.
  impl->workers.add_future(QtConcurrent::run([impl, parameters] { impl->query_related_and_wait(parameters); }));
}

} // namespace Gavlin
