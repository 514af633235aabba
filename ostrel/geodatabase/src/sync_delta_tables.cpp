// The delta tables of an upload: their names and columns, the fields a
// replicated table sends, its current rows for a snapshot, and the deleted
// rows' keys. A delta table is an ordinary table of the delta database,
// entered in its catalog, so that the service reads it like any other.
#include "geodatabase/sync_exchange.h"

#include "delta_table_fill.h"

#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Letter case ignored character by character, lengths equal; quotes are
// part of the name here, as the field lists hold names as written.
bool same_letters(const std::string& first, const std::string& second)
{
  return first.size() == second.size() &&
         std::equal(first.begin(), first.end(), second.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

bool listed(const std::vector<std::string>& names, const std::string& name)
{
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& listed) { return same_letters(listed, name); });
}

// Creates the delta table of the kind, enters it in the delta's catalog and
// copies the rows into it; nothing for a kind without rows.
void write_delta_table(std::shared_ptr<Database>& delta_db, Catalog_delta_dataset& catalog,
                       const Table_definition& table, const std::vector<std::string>& fields,
                       std::int64_t id, DataChangesDelta_type kind, Cursor& rows,
                       bool is_attachment)
{
  rows.reset();
  if (!rows.next())
    return;
  const Table_definition delta = create_delta_table(delta_db, table, fields, id, kind);
  catalog.create_delta_table_item(id, delta.get_name(), kind);
  if (kind == DataChangesDelta_type::deletes) {
    copy_deleted_rows(delta_db, delta.get_name(), rows);
    return;
  }
  std::unique_ptr<Database_command> command = prepare_command(
      delta_db, get_fields_to_copy(delta, false, false), table.get_field_name(Value_type::globalID),
      table.get_field_name(Value_type::OID), table.get_spatial_index_name(),
      unquote_name(delta.get_name()), Database_command::Type::insert);
  Sync_properties properties;
  properties.check_pending_edits = true;
  properties.is_attachment = is_attachment;
  properties.delta_type = kind;
  properties.texts_read_as_numbers = true;
  // No pending ids and no continuing: a failed row ends the upload.
  std::vector<Sync_error> dropped;
  copy_rows(*command, delta, rows, properties, dropped, false, nullptr, nullptr);
}

// The delta tables of one table's changes, or of its snapshot.
void write_changes(std::shared_ptr<Table>& table, std::shared_ptr<Database>& delta_db,
                   Catalog_delta_dataset& catalog, const Table_definition& definition,
                   const std::vector<std::string>& fields, std::int64_t id,
                   const Common::Date_time& moment, bool snapshot, bool attachment)
{
  if (snapshot) {
    Cursor rows = get_current_rows(table, fields);
    write_delta_table(delta_db, catalog, definition, fields, id, DataChangesDelta_type::data, rows,
                      attachment);
    return;
  }
  const boost::optional<Common::Date_time> since = moment;
  {
    Cursor rows = table->get_inserted_rows(Difference_from::given_moment, since, false);
    write_delta_table(delta_db, catalog, definition, fields, id, DataChangesDelta_type::inserts,
                      rows, attachment);
  }
  {
    Cursor rows = table->get_changed_rows(Difference_from::given_moment, since, false);
    write_delta_table(delta_db, catalog, definition, fields, id, DataChangesDelta_type::updates,
                      rows, attachment);
  }
  {
    Cursor rows = table->get_deleted_rows(Difference_from::given_moment, since, false);
    write_delta_table(delta_db, catalog, definition, fields, id, DataChangesDelta_type::deletes,
                      rows, attachment);
  }
}

// The delta tables of one table's changes moved inside SQLite, each kind
// of change with one statement. The delta's connection writes the tables
// and their catalog entries outside any transaction of its own, so that
// the replica's connection can write the rows into the same file.
void write_changes_set_wise(std::shared_ptr<Table>& table, Database& replica_db,
                            std::shared_ptr<Database>& delta_db, Catalog_delta_dataset& catalog,
                            const Table_definition& definition,
                            const std::vector<std::string>& fields, std::int64_t id,
                            const Common::Date_time& moment)
{
  using Type = Difference_cursor::Difference_type;
  const Common::Date_time since = table->get_query_moment(Difference_from::given_moment, moment);
  Delta_table_fill fill(replica_db, *delta_db);
  // A table whose every version began after the moment holds new rows only.
  const bool history = fill.has_rows(table->versions_begun_sql_(), 1, since);
  for (const auto& [type, kind] : {std::pair{Type::inserts, DataChangesDelta_type::inserts},
                                   std::pair{Type::updates, DataChangesDelta_type::updates},
                                   std::pair{Type::deletes, DataChangesDelta_type::deletes}}) {
    if (!history && type != Type::inserts)
      continue;
    int found_parameters = 0;
    const std::string found = table->change_found_sql_(type, found_parameters, history);
    if (!fill.has_rows(found, found_parameters, since))
      continue;
    int parameters = 0;
    const std::string sql = table->change_rows_sql_(type, false, parameters, history);
    const Table_definition delta = create_delta_table(delta_db, definition, fields, id, kind);
    catalog.create_delta_table_item(id, delta.get_name(), kind);
    fill.copy(sql, parameters, since, definition, delta);
  }
}

} // namespace

void create_delta_tables(std::shared_ptr<Database>& replica_db, std::shared_ptr<Database>& delta_db,
                         std::unique_ptr<Catalog_delta_dataset>& catalog,
                         const Sync_replica_definition& replica,
                         const Sync_dataset_definition& dataset, const Common::Date_time& moment,
                         bool snapshot, bool omit_read_only_fields)
{
  std::shared_ptr<Table> table = replica_db->open<Table>(dataset.get_name());
  const Table_definition& definition = table->describe();
  const DataChangesDatasets_type type =
      Catalog_delta_dataset::get_table_type(definition, replica_db);
  const std::int64_t id = catalog->create_changes_dataset_item(definition, dataset.layer_id,
                                                               dataset.replica_server_gen, type);
  const std::vector<std::string> fields =
      get_delta_table_fields(table, type, omit_read_only_fields);
  const bool attachment = is_attachment_table(replica, dataset.get_name());
  if (!snapshot && Delta_table_fill::possible(*replica_db, *delta_db)) {
    write_changes_set_wise(table, *replica_db, delta_db, *catalog, definition, fields, id, moment);
    return;
  }
  // One transaction for the table's delta rows: a statement of its own
  // each would lock and write the file once per row.
  std::unique_ptr<Transaction> transaction = delta_db->create_transaction();
  transaction->start();
  try {
    write_changes(table, delta_db, *catalog, definition, fields, id, moment, snapshot, attachment);
  } catch (...) {
    transaction->abort();
    throw;
  }
  transaction->commit();
}

Table_definition create_delta_table(std::shared_ptr<Database>& delta_db,
                                    const Table_definition& table,
                                    const std::vector<std::string>& fields,
                                    std::int64_t changed_dataset_id, DataChangesDelta_type type)
{
  Table_definition delta;
  delta.set_name("T_" + std::to_string(changed_dataset_id) + "_" + delta_table_suffix(type));
  for (const Field_definition& field : table.get_fields_()) {
    const bool key =
        field.get_type() == Value_type::OID || field.get_type() == Value_type::globalID;
    if (!key && (type == DataChangesDelta_type::deletes || !listed(fields, field.get_name())))
      continue;
    Field_definition copy = field;
    copy.remove_subtypes();
    copy.remove_domain();
    if (copy.get_type() == Value_type::geometry && copy.get_spatial_ref() != nullptr) {
      // Copies of a field share its reference: the replica's extent must stay.
      auto reference = std::make_shared<Spatial_ref>(*copy.get_spatial_ref());
      reference->set_extent(Geometry::Envelope_2D());
      copy.set_spatial_ref_(std::move(reference));
    }
    delta.add_field(std::move(copy), Create_option::fail_existing);
  }
  std::shared_ptr<Table> created =
      Details::Table_schema::create(delta_db, delta, Create_option::fail_existing);
  return created->describe();
}

std::vector<std::string> get_delta_table_fields(std::shared_ptr<Table>& table,
                                                DataChangesDatasets_type type,
                                                bool omit_read_only_fields)
{
  const Table_definition& definition = table->describe();
  std::vector<std::string> names;
  if (type == DataChangesDatasets_type::attachment_table || !omit_read_only_fields) {
    for (const Field_definition& field : definition.get_fields_())
      names.push_back(field.get_name());
    return names;
  }
  const std::set<std::string, iless>& read_only = table->get_read_only_fields_();
  std::vector<std::string> kept = {definition.get_field_name(Value_type::OID),
                                   definition.get_field_name(Value_type::globalID)};
  if (definition.get_editor_tracking_enabled()) {
    kept.push_back(definition.get_editor_field());
    kept.push_back(definition.get_edit_time_field());
  }
  for (const Field_definition& field : definition.get_fields_()) {
    const bool is_read_only =
        std::any_of(read_only.begin(), read_only.end(),
                    [&](const std::string& name) { return same_letters(name, field.get_name()); });
    if (!is_read_only || listed(kept, field.get_name()))
      names.push_back(field.get_name());
  }
  return names;
}

Cursor get_current_rows(std::shared_ptr<Table>& table, const std::vector<std::string>& fields)
{
  std::string subfields;
  for (const std::string& field : fields) {
    if (!subfields.empty())
      subfields += ',';
    // Names come from service descriptions: never SQL.
    subfields += requoted_name(field);
  }
  Query_filter filter;
  filter.set_subfields(subfields);
  const Table_definition& definition = table->describe();
  if (!definition.get_change_tracked())
    return table->query(filter);
  // The edit view shows no archive dates; the base table holds them.
  filter.set_where_clause(std::string(Change_tracking::GDB_TO_DATE) + " BETWEEN (" +
                          Change_tracking::GDB_INFINITE_DATE + " - 0.000001 ) and (" +
                          Change_tracking::GDB_INFINITE_DATE + " +  0.000001)");
  filter.set_order_by(requoted_name(definition.get_field_name(Value_type::OID)));
  return table->query_(filter, requoted_name(definition.get_name()), true);
}

void copy_deleted_rows(std::shared_ptr<Database>& delta_db, const std::string& delta_table,
                       Cursor& rows)
{
  const Table_definition definition = delta_db->describe<Table>(delta_table);
  const std::string oid = definition.get_field_name(Value_type::OID);
  const std::string global_id = definition.get_field_name(Value_type::globalID);
  std::unique_ptr<Database_command> command =
      prepare_command(delta_db, {unquote_name(oid), unquote_name(global_id)}, global_id, oid,
                      definition.get_spatial_index_name(), unquote_name(definition.get_name()),
                      Database_command::Type::insert);
  rows.reset();
  while (rows.next()) {
    command->clear_bindings();
    command->bind(1, static_cast<long long>(rows.get_id()));
    command->bind(2, rows.get_global_id());
    command->execute();
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
