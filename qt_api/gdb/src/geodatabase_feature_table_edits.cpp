// Adding, updating and deleting the rows of a local table, within the
// capabilities and the replica extent the core data source enforces.
#include "geodatabase_feature_table_impl.h"
#include "geodatabase_helpers.h"
#include "qt_api/internal/feature_impl.h"

#include "geodatabase/database.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "qt_api/edit_capability_rules.h"
#include "qt_api/feature.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/internal/utf8_text.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Gavlin {

namespace {

// The shape column of a feature source; empty for a plain table.
std::string shape_field_of(const Feature_table_impl::Data_source& source)
{
  const auto* feature_source = dynamic_cast<const Wexo_ostrel::Map_renderer::Feature_cache::Feature_source*>(&source);
  return feature_source ? feature_source->get_geometry_field_name() : std::string();
}

// The geometry as the table stores it, in the table's spatial reference
// table_sr: one in another reference is projected into it, as uploads to
// the service and the search geometries of queries are. Stored as given, its
// coordinates were read back in the table's reference, far from where they
// were meant. A geometry without a reference, or a table without one, is
// taken as it is. Null when it cannot be projected.
std::shared_ptr<Wexo_ostrel::Geometry::Geometry>
in_table_reference(const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& geometry, const SpatialReference& reference,
                   const SpatialReference& table_sr)
{
  if (reference.isEmpty() || table_sr.isEmpty() || reference == table_sr)
    return geometry;
  const Geometry projected = GeometryEngine::project(Geometry(geometry, reference), table_sr);
  if (projected.isNull() || projected.isEmpty())
    return nullptr;
  return projected.core();
}

QString not_projected(const SpatialReference& reference, const SpatialReference& table_sr)
{
  return QStringLiteral("its geometry could not be projected from spatial reference %1 to the table's %2")
      .arg(reference.wkid())
      .arg(table_sr.wkid());
}

// The spatial index batch of a table, ended on every way out: a batch left
// open would hold back the boxes of every later insert on the connection.
class Index_batch {
public:
  explicit Index_batch(gdb::Table& table) : table_(table), open_(table.begin_spatial_index_batch()) {}
  ~Index_batch()
  {
    if (!open_)
      return;
    try {
      table_.end_spatial_index_batch();
    } catch (...) {
      // The transaction it belongs to is going back anyway.
    }
  }
  Index_batch(const Index_batch&) = delete;
  Index_batch& operator=(const Index_batch&) = delete;
  // A failure leaves the index short of boxes: the transaction must not
  // commit then.
  void end()
  {
    if (!open_)
      return;
    open_ = false;
    table_.end_spatial_index_batch();
  }

private:
  gdb::Table& table_;
  bool open_;
};

// Rows of one statement while a call stores many.
constexpr int rows_per_statement = 64;

// How storing a call's rows ended: committed, or the row that threw; the
// reason of the first row refused or of the whole call failing.
struct Stored_rows {
  bool committed = false;
  int thrown = -1;
  ServiceError error;
};

QString not_added(const QString& table, int index)
{
  return QStringLiteral("Feature %1 of the call was not added to %2").arg(index).arg(table);
}

// Stores the rows of features before end in one transaction, their
// (index, id) in stored. Guarded, each row has its own savepoint, and a
// row that throws is rolled back alone and ends the adding. Unguarded,
// the first row that throws ends the attempt: nothing is committed, as
// that row may have left part of itself.
Stored_rows store_rows(const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache>& cache,
                       Feature_table_impl::Data_source& source, const QString& table_name,
                       const SpatialReference& table_sr, const QList<Feature*>& features, int end, bool guarded,
                       std::vector<std::pair<int, long long>>& stored)
{
  Stored_rows result;
  // The row being stored, for the error of a call that fails as a whole.
  int current = -1;
  const std::string shape_field = shape_field_of(source);
  try {
    // One transaction for the call: without it every row paid its own
    // disk sync. Layers hear of the new rows once, at its commit.
    Wexo_ostrel::Map_renderer::Feature_cache::Transaction transaction(cache);
    const std::shared_ptr<gdb::Table>& table = source.get_table();
    const std::vector<gdb::Field_definition> definitions = table->describe().get_fields();
    const gdb::Row_values defaults = table->get_defaults();
    // Nothing searches the spatial index while the call holds the
    // connection: the rows' boxes go in once, before the commit, instead
    // of growing the index row by row. Boxes of rows rolled back are
    // dropped then.
    Index_batch batch(*table);
    // An unguarded call of many rows stores them many to a statement: a
    // row's statement start, journal and end are shared by many rows. Any
    // throw ends this attempt, so rows held then are rolled back with it.
    const bool many = !guarded && end >= rows_per_statement && source.begin_new_rows_(rows_per_statement);
    struct New_rows {
      Feature_table_impl::Data_source& source;
      bool on;
      ~New_rows()
      {
        if (on)
          source.abandon_new_rows_();
      }
    } new_rows{source, many};
    // The features whose rows wait for their ids, in order.
    std::vector<int> held_rows;
    // The attribute name of each field, made once for all the rows, as a
    // feature's attributes spell their names.
    std::vector<std::string> names;
    names.reserve(definitions.size());
    for (const gdb::Field_definition& definition : definitions)
      names.push_back(exact_name(source, definition.get_name()).toStdString());
    // A row's values as (field, value), the field -1 for the shape. Rows
    // of a call mostly set the same fields: their values then go into the
    // last row's map in place, without a map and its names made per row.
    std::vector<std::pair<int, gdb::Row_value>> row;
    // The last feature's attribute names in their order, and the place
    // among them of each field's attribute (-1: none).
    std::vector<std::string> attribute_names;
    std::vector<int> attribute_of_field(definitions.size(), -1);
    std::vector<int> row_fields;
    std::vector<gdb::Row_value*> places;
    gdb::Row_values values;
    bool made = false;
    for (int i = 0; i < end; ++i) {
      Feature* feature = features.at(i);
      if (!feature)
        continue;
      current = i;
      row.clear();
      bool convertible = true;
      QString refused_field;
      // Read from the feature's record as it holds them: no attribute
      // map, no geometry wrapper for each row.
      const Feature_state& state = feature->featureState();
      if (const std::shared_ptr<Container_graphic>& record = state.core_graphic) {
        std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry = record->geometry();
        if (geometry && has_api_geometry_class(*geometry) && !geometry->is_empty() && !shape_field.empty()) {
          geometry = in_table_reference(geometry, state.spatial_reference, table_sr);
          if (!geometry) {
            result.error = ServiceError(
                -1, not_added(table_name, i) + QStringLiteral(": ") + not_projected(state.spatial_reference, table_sr),
                table_name);
            break;
          }
          row.emplace_back(-1, gdb::Row_value(geometry));
        }
        record->read_attributes([&](const Container_graphic::Attributes& attributes) {
          // The features of a call mostly carry the same names: the place
          // of each field's attribute is found again only when they differ
          // from the last feature's.
          const bool same_names =
              attributes.size() == attribute_names.size() &&
              std::equal(attributes.begin(), attributes.end(), attribute_names.cbegin(),
                         [](const auto& entry, const std::string& name) { return entry.first == name; });
          if (!same_names) {
            attribute_names.clear();
            for (const auto& entry : attributes)
              attribute_names.push_back(entry.first);
            for (std::size_t field = 0; field < definitions.size(); ++field) {
              const auto found = attributes.find(names[field]);
              attribute_of_field[field] = found == attributes.end() ? -1 : static_cast<int>(found - attributes.begin());
            }
          }
          gdb::Row_value value;
          for (std::size_t field = 0; field < definitions.size(); ++field) {
            if (attribute_of_field[field] < 0)
              continue;
            const auto found = attributes.begin() + attribute_of_field[field];
            const gdb::Field_definition& definition = definitions[field];
            if (!attribute_to_row_value(static_cast<int>(definition.get_type()), found->second, value)) {
              convertible = false;
              refused_field = QStringLiteral("the value of field %1 does not fit its type %2")
                                  .arg(exact_name(source, definition.get_name()),
                                       to_rest_field_type(static_cast<int>(definition.get_type())));
              return;
            }
            if (!value.is_null())
              row.emplace_back(static_cast<int>(field), std::move(value));
          }
        });
      }
      // A value the column cannot take ends the adding here; the rows
      // before it stay.
      if (!convertible) {
        result.error = ServiceError(-1, not_added(table_name, i) + QStringLiteral(": ") + refused_field, table_name);
        break;
      }
      const bool same_fields = made && row.size() == row_fields.size() &&
                               std::equal(row.cbegin(), row.cend(), row_fields.cbegin(),
                                          [](const auto& entry, int field) { return entry.first == field; });
      if (!same_fields) {
        // The defaults under the row's values, a later value of a name
        // over an earlier one.
        values = defaults;
        row_fields.clear();
        places.clear();
        for (const auto& entry : row) {
          row_fields.push_back(entry.first);
          places.push_back(&values[entry.first < 0 ? shape_field : definitions[entry.first].get_name()]);
        }
        made = true;
      }
      for (std::size_t k = 0; k < row.size(); ++k)
        *places[k] = std::move(row[k].second);
      // Nothing to store: no value of its own and no default. The position
      // keeps -1 and the call goes on; the table's error says why.
      if (values.empty()) {
        if (result.error.isEmpty())
          result.error =
              ServiceError(-1, not_added(table_name, i) + QStringLiteral(": it holds no value to store"), table_name);
        continue;
      }
      if (!guarded) {
        try {
          bool held = false;
          const long long id = source.insert_row_(values, false, &held);
          if (held)
            held_rows.push_back(i);
          else
            stored.emplace_back(i, id);
        } catch (...) {
          result.thrown = i;
          result.error = error_of_current_exception(table_name, not_added(table_name, i));
          return result;
        }
        continue;
      }
      try {
        // A row that fails part way leaves nothing of itself behind.
        const std::unique_ptr<gdb::Transaction> row = cache->get_database()->create_transaction();
        row->start();
        const long long id = source.insert_row_(values, false);
        row->commit();
        stored.emplace_back(i, id);
      } catch (...) {
        // A refused row (the replica extent, the capabilities) ends the
        // adding as a refused value does.
        result.error = error_of_current_exception(table_name, not_added(table_name, i));
        break;
      }
    }
    if (many) {
      new_rows.on = false;
      std::vector<long long> ids;
      try {
        ids = source.end_new_rows_();
      } catch (...) {
        ids.clear();
        result.error = error_of_current_exception(
            table_name, QStringLiteral("The features of the call were not added to %1").arg(table_name));
      }
      // The statement of the last held rows was refused: the row it failed
      // on is one of them, so the retry goes over every row.
      if (ids.size() != held_rows.size()) {
        result.thrown = end;
        return result;
      }
      for (std::size_t k = 0; k < ids.size(); ++k)
        stored.emplace_back(held_rows[k], ids[k]);
    }
    batch.end();
    // The attempt rolled back before this one widened the table's extent
    // in memory only: its rows, stored again here, found it wide enough and
    // left the file's as it was.
    if (guarded)
      cache->get_database()->update_extent_(table->describe().get_name(), table->describe().get_extent());
    transaction.commit();
  } catch (...) {
    // Nothing reached the file.
    stored.clear();
    result.error = error_of_current_exception(
        table_name, current < 0 ? QStringLiteral("The features of the call were not added to %1").arg(table_name)
                                : not_added(table_name, current));
    return result;
  }
  result.committed = true;
  return result;
}

// What an update call failed on: the row (-1: its commit).
QString update_failure(const QString& table, qint64 id)
{
  return id < 0 ? QStringLiteral("The update of %1 could not be committed").arg(table)
                : QStringLiteral("Feature %1 of %2 not updated").arg(id).arg(table);
}

// Why an update call wrote nothing, for the table's error and the log.
void update_failed(Table_error& last_error, const ServiceError& error)
{
  last_error.set(error);
  qCWarning(gdb_table_log).noquote() << error.message() + QStringLiteral("; no row of the call was written");
}

} // namespace

Geodatabase_feature_table_impl::~Geodatabase_feature_table_impl()
{
  // A feature added twice is stored under both ids: delete it once.
  std::vector<Feature*> owned(added_features.cbegin(), added_features.cend());
  std::sort(owned.begin(), owned.end());
  owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
  for (Feature* feature : owned)
    delete feature;
}

qint64 Geodatabase_feature_table_impl::add_feature(Feature* feature) const
{
  const QList<qint64> ids = add_features({feature});
  return ids.isEmpty() ? -1 : ids.first();
}

QList<qint64> Geodatabase_feature_table_impl::add_features(const QList<Feature*>& features) const
{
  last_error.clear();
  if (features.isEmpty())
    return {};
  if (!data_source_) {
    last_error.set(ServiceError(-1, not_initialized, QString()));
    return {};
  }
  QList<qint64> ids;
  for (int i = 0; i < features.size(); ++i)
    ids.append(-1);
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = data_source_->get_cache();
  if (!cache) {
    last_error.set(ServiceError(-1, not_initialized, QString()));
    return ids;
  }
  const QString name = table_name();
  const SpatialReference table_sr = feature_spatial_reference();
  // Rows stored; they become the caller's answer once the whole call has
  // reached the file.
  std::vector<std::pair<int, long long>> stored;
  const Stored_rows first = store_rows(cache, *data_source_, name, table_sr, features, features.size(), false, stored);
  // A row that threw may have left part of itself (its row without its
  // id generator, say): that attempt is thrown away and the rows before it
  // go in again, each on its own savepoint. Refusals mostly come before
  // anything is written, but nothing tells which way a row failed.
  if (first.thrown >= 0) {
    stored.clear();
    last_error.set(first.error);
    if (first.thrown > 0) {
      const Stored_rows again = store_rows(cache, *data_source_, name, table_sr, features, first.thrown, true, stored);
      if (!again.committed)
        stored.clear();
      // A row the retry refused ended the adding before the first one did.
      if (!again.error.isEmpty())
        last_error.set(again.error);
    }
  } else if (!first.committed) {
    last_error.set(first.error);
    return ids;
  } else if (!first.error.isEmpty()) {
    last_error.set(first.error);
  }
  for (const auto& [index, id] : stored) {
    Feature* feature = features.at(index);
    ids[index] = id;
    feature->featureState().id = id;
    feature->setParent(nullptr);
    added_features.insert(id, feature);
  }
  return ids;
}

bool Geodatabase_feature_table_impl::update_feature(const qint64& id, Feature* feature)
{
  return update_features({id}, {feature});
}

bool Geodatabase_feature_table_impl::update_features(const QList<qint64>& ids, const QList<Feature*>& features)
{
  last_error.clear();
  if (ids.size() != features.size()) {
    last_error.set(
        ServiceError(-1, QStringLiteral("%1 ids for %2 features").arg(ids.size()).arg(features.size()), table_name()));
    return false;
  }
  const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache =
      data_source_ ? data_source_->get_cache() : nullptr;
  if (!cache) {
    last_error.set(ServiceError(-1, not_initialized, QString()));
    return false;
  }
  const std::string shape_field = shape_field_of(*data_source_);
  const QString oid_field = layer_info ? layer_info->objectIdField() : QString();
  const QString global_id_field = utf8_text(data_source_->get_global_id_field_name());
  const SpatialReference table_sr = feature_spatial_reference();
  // The row being written, for the warning of a call that failed.
  qint64 failed_id = -1;
  try {
    // One transaction for the call: a reader never sees it half done, a
    // crash leaves every row as it was before or after it, a refused row
    // takes the rows before it back with it, and the disk syncs once.
    Wexo_ostrel::Map_renderer::Feature_cache::Transaction transaction(cache);
    const std::vector<gdb::Field_definition> definitions = data_source_->get_table()->describe().get_fields();
    for (int i = 0; i < ids.size(); ++i) {
      Feature* feature = features.at(i);
      if (!feature)
        continue;
      failed_id = ids.at(i);
      std::unique_ptr<Feature> stored(this->feature(ids.at(i), {}));
      if (!stored)
        continue;
      gdb::Row_values values;
      const Geometry geometry = feature->geometry();
      if (geometry.isEmpty())
        feature->setGeometry(stored->geometry());
      else if (geometry.core() && !shape_field.empty()) {
        const SpatialReference reference = geometry.spatialReference();
        const std::shared_ptr<Wexo_ostrel::Geometry::Geometry> stored_shape =
            in_table_reference(geometry.core(), reference, table_sr);
        if (!stored_shape) {
          update_failed(last_error, ServiceError(-1,
                                                 update_failure(table_name(), failed_id) + QStringLiteral(": ") +
                                                     not_projected(reference, table_sr),
                                                 table_name()));
          return false;
        }
        values[shape_field] = gdb::Row_value(stored_shape);
      }
      const QVariantMap attributes = feature->attributes();
      if (attributes.isEmpty()) {
        feature->setAttributes(stored->attributes());
      } else {
        for (const gdb::Field_definition& definition : definitions) {
          const QString name = exact_name(*data_source_, definition.get_name());
          const auto found = attributes.constFind(name);
          if (found == attributes.constEnd())
            continue;
          // The row's identity is the file's: never written by an edit.
          if (name.compare(oid_field, Qt::CaseInsensitive) == 0 ||
              name.compare(global_id_field, Qt::CaseInsensitive) == 0 ||
              definition.get_type() == gdb::Value_type::OID || definition.get_type() == gdb::Value_type::globalID)
            continue;
          const int type = static_cast<int>(definition.get_type());
          if (!is_convertible_to_row_value(type, found.value())) {
            update_failed(last_error,
                          ServiceError(-1,
                                       update_failure(table_name(), failed_id) +
                                           QStringLiteral(": the value of field %1 does not fit its type %2")
                                               .arg(name, to_rest_field_type(type)),
                                       table_name()));
            return false;
          }
          values[definition.get_name()] = variant_to_row_value(type, found.value());
        }
      }
      if (!values.empty())
        data_source_->update_row(ids.at(i), values);
    }
    failed_id = -1;
    transaction.commit();
  } catch (...) {
    update_failed(last_error, error_of_current_exception(table_name(), update_failure(table_name(), failed_id)));
    return false;
  }
  return true;
}

QList<qint64> Geodatabase_feature_table_impl::edited_ids(gdb::Difference_cursor::Difference_type type) const
{
  QList<qint64> ids;
  if (!data_source_ || !layer_info)
    return ids;
  using Type = gdb::Difference_cursor::Difference_type;
  const auto connection = data_source_->lock_connection();
  const std::shared_ptr<gdb::Table>& table = data_source_->get_table();
  const auto from = gdb::Difference_from::default_moment;
  gdb::Difference_cursor rows = type == Type::inserts   ? table->get_inserted_rows(from, boost::none, true)
                                : type == Type::updates ? table->get_changed_rows(from, boost::none, true)
                                                        : table->get_deleted_rows(from, boost::none, true);
  // The definition's name, not the service's: an older cache holds the
  // field "OID" in its column OID, and the column "OID" may be another
  // field's.
  const std::string& oid_field = table->describe().get_field_name(gdb::Value_type::OID);
  try {
    while (rows.next()) {
      const gdb::Bound_row_value& value = rows.field_column(oid_field);
      if (!value.is_null())
        ids.append(static_cast<long long>(value));
    }
  } catch (const std::exception&) {
    qCWarning(gdb_table_log).noquote() << QStringLiteral("The edited ids of %1 could not all be read: %2")
                                              .arg(table_name(), current_exception_reason());
  }
  return ids;
}

qint64 Geodatabase_feature_table_impl::edited_count(gdb::Difference_cursor::Difference_type type) const
{
  if (!data_source_)
    return 0;
  using Type = gdb::Difference_cursor::Difference_type;
  const auto connection = data_source_->lock_connection();
  const std::shared_ptr<gdb::Table>& table = data_source_->get_table();
  const auto from = gdb::Difference_from::default_moment;
  return type == Type::inserts   ? table->get_inserted_rows_count(from)
         : type == Type::updates ? table->get_changed_rows_count(from)
                                 : table->get_deleted_rows_count(from);
}

void Geodatabase_feature_table_impl::clear_edits()
{
  last_error.clear();
  if (!data_source_)
    return;
  try {
    const auto connection = data_source_->lock_connection();
    const std::shared_ptr<gdb::Table>& table = data_source_->get_table();
    const std::shared_ptr<Wexo_ostrel::Geometry::Envelope> extent = table->get_extent();
    const Wexo_ostrel::Geometry::Envelope area = extent ? *extent : Wexo_ostrel::Geometry::Envelope();
    // The table's attachment rows are edits of their own: an attachment
    // added to a reverted feature would otherwise stay behind, tied to a row
    // that no longer exists, and go up with the next upload. Both revert
    // together or not at all.
    const std::shared_ptr<Wexo_ostrel::Map_renderer::Feature_cache> cache = data_source_->get_cache();
    const std::string attachment_table = table->get_attachment_table_name();
    if (cache && !attachment_table.empty()) {
      Wexo_ostrel::Map_renderer::Feature_cache::Transaction transaction(cache);
      table->revert_changes(gdb::Difference_from::default_moment);
      std::shared_ptr<gdb::Database> database = cache->get_database();
      const std::shared_ptr<gdb::Table> attachments = gdb::Details::Table_schema::open(database, attachment_table);
      if (attachments->describe().get_change_tracked())
        attachments->revert_changes(gdb::Difference_from::default_moment);
      transaction.commit();
    } else {
      table->revert_changes(gdb::Difference_from::default_moment);
    }
    data_source_->dispatch_data_changed_({}, area, false);
  } catch (...) {
    last_error.set(error_of_current_exception(table_name(), QStringLiteral("The local edits were not cleared")));
  }
}

EditCapabilities Geodatabase_feature_table_impl::edit_capabilities(const Feature* feature) const
{
  EditCapabilities may;
  if (!layer_info || !is_editable())
    return may;
  may = capabilities_from_words(layer_info->capabilities());
  const OwnershipBasedAccessControlForFeatures rules = layer_info->ownershipBasedAccessControlForFeatures();
  if (feature && has_ownership_rules && !rules.isNull())
    restrict_to_owner(may, rules, credentials ? credentials->userName() : QString(),
                      feature->attributeValue(edit_fields_info.creatorField()).toString());
  return may;
}

bool Geodatabase_feature_table_impl::set_credentials(UserCredentials* replacement)
{
  if (!initialized_)
    credentials = replacement;
  return initialized_;
}

bool Geodatabase_feature_table_impl::delete_feature(const qint64& id) { return delete_features({id}); }

bool Geodatabase_feature_table_impl::delete_features(const QList<qint64>& ids) const
{
  last_error.clear();
  if (!data_source_) {
    last_error.set(ServiceError(-1, not_initialized, QString()));
    return false;
  }
  try {
    const std::vector<long long> rows(ids.cbegin(), ids.cend());
    {
      const auto connection = data_source_->lock_connection();
      data_source_->delete_rows_(rows, false);
    }
    for (qint64 id : ids) {
      Feature* feature = added_features.take(id);
      // Still stored under another id when it was added twice.
      if (feature && std::find(added_features.cbegin(), added_features.cend(), feature) == added_features.cend())
        delete feature;
    }
  } catch (...) {
    last_error.set(error_of_current_exception(
        table_name(), QStringLiteral("The features were not deleted from %1").arg(table_name())));
    return false;
  }
  return true;
}

} // namespace Gavlin
