// The delta tables of an upload: their names and columns, the fields a
// replicated table sends, its current rows for a snapshot, and the deleted
// rows' keys. A delta table is an ordinary table of the delta database,
// entered in its catalog, so that the service reads it like any other.
#include "geodatabase/sync_exchange.h"

#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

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

} // namespace

Table_definition create_delta_table(std::shared_ptr<Database>& delta_db,
                                    const Table_definition& table,
                                    const std::vector<std::string>& fields,
                                    std::int64_t changed_dataset_id, DataChangesDelta_type type)
{
  Table_definition delta;
  delta.set_name("T_" + std::to_string(changed_dataset_id) + "_" + delta_table_suffix(type));
  for (const Field_definition& field : table.get_fields_()) {
    const bool key = field.get_type() == Value_type::OID || field.get_type() == Value_type::globalID;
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
    subfields += quote_name(unquote_name(field));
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
  filter.set_order_by(quote_name(unquote_name(definition.get_field_name(Value_type::OID))));
  return table->query_(filter, quote_name(unquote_name(definition.get_name())), true);
}

void copy_deleted_rows(std::shared_ptr<Database>& delta_db, const std::string& delta_table,
                       Cursor& rows)
{
  const Table_definition definition = delta_db->describe<Table>(delta_table);
  const std::string oid = definition.get_field_name(Value_type::OID);
  const std::string global_id = definition.get_field_name(Value_type::globalID);
  std::unique_ptr<Database_command> command =
      prepare_command(delta_db, {oid, global_id}, global_id, oid,
                      definition.get_spatial_index_name(), definition.get_name(),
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
