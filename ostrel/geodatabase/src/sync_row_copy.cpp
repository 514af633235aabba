// The row copy both directions of a sync exchange share: a write command
// configured for one table, and the loop that binds a cursor's rows into it
// field by field. A row that fails is recorded as a sync error rather than
// lost silently; whether the copy then goes on is the caller's choice, but
// a row refused for pending local edits never ends it.
#include "geodatabase/sync_exchange.h"

#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"

#include "common/exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Attachment tables keyed on their parent's GlobalID carry it here; tables
// keyed on the parent's object id do not have the field.
constexpr char parent_global_id_field[] = "REL_GLOBALID";
// The code of Feature_has_pending_edits_exception.
constexpr std::int32_t pending_edits_code = 3070;

const Field_definition* field_of_type(const Table_definition& definition, Value_type type)
{
  for (const Field_definition& field : definition.get_fields_())
    if (field.get_type() == type)
      return &field;
  return nullptr;
}

const Field_definition* field_named(const Table_definition& definition, const std::string& name)
{
  for (const Field_definition& field : definition.get_fields_())
    if (item_names_equal(field.get_name(), name))
      return &field;
  return nullptr;
}

// The GUID of a column, nil when the row has none there. Used while a
// failure is being recorded, so it must not throw over a second failure.
boost::uuids::uuid guid_or_nil(Cursor& source, const Field_definition* field)
{
  if (field == nullptr)
    return {};
  try {
    Bound_row_value& value = source[unquote_name(field->get_name())];
    if (value.is_null())
      return {};
    return value;
  } catch (const Common::Exception&) {
    return {};
  }
}

} // namespace

void Global_id_map::add(const boost::uuids::uuid& global_id, std::int64_t object_id)
{
  pairs_.emplace_back(global_id, object_id);
  index_.emplace(global_id, object_id);
}

std::int64_t Global_id_map::find(const boost::uuids::uuid& global_id) const
{
  const auto found = index_.find(global_id);
  return found == index_.end() ? -1 : found->second;
}

std::int64_t get_oid(const Global_id_map& map, const boost::uuids::uuid& global_id)
{
  return map.find(global_id);
}

std::string create_where_clause(const std::vector<boost::uuids::uuid>& global_ids,
                                const std::string& field, bool in)
{
  if (global_ids.empty())
    return std::string();
  std::string clause = quote_name(field);
  if (global_ids.size() == 1) {
    clause += in ? " = '" : " <> '";
    append_guid_text(global_ids.front(), Guid_option::braced, clause);
    return clause + "'";
  }
  clause.reserve(clause.size() + 16 + global_ids.size() * 41);
  if (!in)
    clause += " not ";
  clause += " in (";
  for (const boost::uuids::uuid& global_id : global_ids) {
    clause += '\'';
    append_guid_text(global_id, Guid_option::braced, clause);
    clause += "',";
  }
  clause.back() = ')';
  return clause;
}

std::unique_ptr<Database_command>
prepare_command(std::shared_ptr<Database>& db, const std::vector<std::string>& fields,
                const std::string& global_id_field, const std::string& oid_field,
                const std::string& spatial_index, const std::string& table_to_write,
                Database_command::Type type)
{
  std::unique_ptr<Database_command> command = db->create_database_command_();
  command->set_fields_to_write(fields);
  command->set_global_id_field(unquote_name(global_id_field));
  command->set_oid_field(unquote_name(oid_field));
  command->set_spatial_index(spatial_index);
  command->set_table_to_write(table_to_write);
  command->prepare(type, nullptr);
  return command;
}

std::vector<std::string> get_fields_to_copy(const Table_definition& definition, bool without_oid,
                                            bool without_global_id)
{
  std::vector<std::string> names;
  for (const Field_definition& field : definition.get_fields_()) {
    if (without_oid && field.get_type() == Value_type::OID)
      continue;
    if (without_global_id && field.get_type() == Value_type::globalID)
      continue;
    names.push_back(field.get_name());
  }
  return names;
}

namespace {

// A NULL value left unbound where skip_null, else raised as the typed
// reads raise it.
void unset_value(bool skip_null)
{
  if (!skip_null)
    throw Common::Null_value_exception("", Common::component_geodatabase);
}

// A number read as the typed read of Read reads it, bound as Bound.
template <typename Read, typename Bound>
void bind_number(Database_command& command, const Bound_row_value& value, int position,
                 bool skip_null)
{
  Read number{};
  if (value.read_if_set(number))
    command.bind(position, static_cast<Bound>(number));
  else
    unset_value(skip_null);
}

// One field of the current row, by the field's type. With skip_null a
// NULL value is left unbound, else it raises as the typed reads do. The
// numbers, texts and GUIDs are read once, the read telling NULL apart, so
// a row of such fields costs no type test a column besides.
void bind_field_value(Database_command& command, const Field_definition& field,
                      const Bound_row_value& value, int position, bool update,
                      std::int64_t* next_oid, bool skip_null)
{
  switch (field.get_type()) {
  case Value_type::int16:
    bind_number<int, short>(command, value, position, skip_null);
    break;
  case Value_type::int32:
    bind_number<int, int>(command, value, position, skip_null);
    break;
  case Value_type::int64:
    bind_number<long long, long long>(command, value, position, skip_null);
    break;
  case Value_type::GUID:
  case Value_type::globalID: {
    // Text already in the written form is bound as it is: reading it as a
    // GUID and writing it again would give the same bytes back.
    thread_local std::string text;
    if (!value.read_text_if_set(text))
      unset_value(skip_null);
    else if (is_braced_guid_text(text.data(), text.size()))
      command.bind(position, text);
    else
      command.bind(position, static_cast<boost::uuids::uuid>(value));
    break;
  }
  case Value_type::float32:
    bind_number<double, float>(command, value, position, skip_null);
    break;
  case Value_type::float64:
    bind_number<double, double>(command, value, position, skip_null);
    break;
  case Value_type::text:
  case Value_type::XML: {
    // Kept between rows, so that a long text reuses the room of the last.
    thread_local std::string text;
    if (value.read_text_if_set(text))
      command.bind(position, text);
    else
      unset_value(skip_null);
    break;
  }
  case Value_type::OID:
    // Never skipped: without the counter a NULL id raises.
    if (update)
      break;
    if (next_oid != nullptr)
      command.bind(position, static_cast<long long>((*next_oid)++));
    else
      command.bind(position, static_cast<long long>(value));
    break;
  case Value_type::date:
    if (!skip_null || !value.is_null())
      command.bind(position, static_cast<Common::Date_time>(value), true);
    break;
  case Value_type::blob:
    if (!skip_null || !value.is_null())
      command.bind(position, static_cast<std::vector<unsigned char>>(value));
    break;
  case Value_type::geometry:
    if (skip_null && value.is_null())
      break;
    command.set_spatial_ref(field.get_spatial_ref());
    command.set_geometry_storage(field.get_geometry_storage());
    command.bind_geometry(position, static_cast<std::shared_ptr<Geometry::Geometry>>(value), false);
    break;
  default:
    // Rasters have no stored form in a delta.
    break;
  }
}

// What a row copy knows of the fields before its first row: the GlobalID
// and attachment parent fields its errors name, and the rows refused for
// pending edits.
struct Copy_setup {
  Copy_setup(const Table_definition& definition, const Sync_properties& properties)
      : global_id_field(field_of_type(definition, Value_type::globalID)),
        parent_field(properties.is_attachment ? field_named(definition, parent_global_id_field)
                                              : nullptr)
  {
    if (parent_field != nullptr && parent_field->get_type() != Value_type::GUID &&
        parent_field->get_type() != Value_type::globalID)
      parent_field = nullptr;
    if (properties.check_pending_edits)
      pending.insert(properties.pending_edit_ids.begin(), properties.pending_edit_ids.end());
  }
  bool is_pending(const Sync_properties& properties, const boost::uuids::uuid& global_id) const
  {
    return properties.check_pending_edits && pending.count(global_id) > 0;
  }
  const Field_definition* global_id_field;
  const Field_definition* parent_field;
  std::unordered_set<boost::uuids::uuid, boost::hash<boost::uuids::uuid>> pending;
};

// The GlobalIDs a failed row's error names, read while the source stands
// on the row.
struct Row_identity {
  boost::uuids::uuid global_id;
  boost::uuids::uuid parent_global_id;
};

Row_identity identity_of(Cursor& source, const Copy_setup& setup, const Sync_properties& properties)
{
  return {guid_or_nil(source, setup.global_id_field), properties.is_attachment
                                                          ? guid_or_nil(source, setup.parent_field)
                                                          : boost::uuids::uuid{}};
}

// Records the row's failure; whether the copy ends there is the caller's.
// True for a row refused for pending edits, which never ends it.
bool record_failure(const Common::Exception& failure, const Row_identity& row,
                    const Table_definition& definition, const Sync_properties& properties,
                    bool update, std::int64_t target, std::vector<Sync_error>& errors)
{
  std::string description = update ? "Update failure. " : "Insert error. ";
  description += failure.message();
  const bool pending_row = failure.code() == pending_edits_code;
  if (pending_row)
    description += " There are pending edits on the feature. This feature will not be "
                   "synchronized.";
  Sync_error error(row.global_id, failure.code(), definition.get_name(), description,
                   update ? target : -1, static_cast<std::int16_t>(properties.delta_type),
                   properties.is_attachment);
  if (properties.is_attachment)
    error.parent_global_id = row.parent_global_id;
  errors.push_back(std::move(error));
  return pending_row;
}

// Each field's column of the source, found by name once: the reference
// reads whichever row the cursor stands on. A field the source lacks fails
// each row, as reading it would.
void find_columns(Cursor& source, const std::vector<Field_definition>& fields,
                  std::vector<const Bound_row_value*>& values)
{
  if (values.size() == fields.size())
    return;
  values.clear();
  for (const Field_definition& field : fields)
    values.push_back(&source[unquote_name(field.get_name())]);
}

// The row copy; with known, the source rows whose GlobalID it pairs are
// passed over.
void copy_rows_(Database_command& command, const Table_definition& definition, Cursor& source,
                const Sync_properties& properties, std::vector<Sync_error>& errors, bool update,
                std::int64_t* next_oid, const Global_id_map* map, const Global_id_map* known)
{
  const std::vector<Field_definition>& fields = definition.get_fields_();
  const Copy_setup setup(definition, properties);
  std::vector<const Bound_row_value*> values;
  source.reset();
  while (source.next()) {
    const boost::uuids::uuid global_id = source.get_global_id();
    if (known != nullptr && known->contains(global_id))
      continue;
    const std::int64_t target = map != nullptr ? map->find(global_id) : -1;
    if (update && target == -1)
      continue;
    try {
      command.clear_bindings();
      if (setup.is_pending(properties, global_id))
        throw Feature_has_pending_edits_exception("", Common::component_geodatabase);
      find_columns(source, fields, values);
      int position = 1;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].get_type() == Value_type::OID && update)
          continue;
        bind_field_value(command, fields[i], *values[i], position, update, next_oid, true);
        ++position;
      }
      if (update)
        command.bind(position, static_cast<long long>(target));
      command.execute();
    } catch (const Common::Exception& failure) {
      const bool pending_row = record_failure(failure, identity_of(source, setup, properties),
                                              definition, properties, update, target, errors);
      if (!properties.continue_on_error && !pending_row)
        throw;
    }
  }
}

} // namespace

void copy_field_value(Database_command& command, const Field_definition& field, Cursor& source,
                      int position, bool update, std::int64_t* next_oid)
{
  bind_field_value(command, field, source[unquote_name(field.get_name())], position, update,
                   next_oid, false);
}

void copy_rows(Database_command& command, const Table_definition& definition, Cursor& source,
               const Sync_properties& properties, std::vector<Sync_error>& errors, bool update,
               std::int64_t* next_oid, const Global_id_map* map)
{
  copy_rows_(command, definition, source, properties, errors, update, next_oid, map, nullptr);
}

void copy_new_rows(Database_command& command, const Table_definition& definition, Cursor& source,
                   const Sync_properties& properties, std::vector<Sync_error>& errors,
                   std::int64_t* next_oid, const Global_id_map& known)
{
  copy_rows_(command, definition, source, properties, errors, false, next_oid, nullptr, &known);
}

void copy_new_rows_in_batches(Database_command& batch, int rows_per_statement,
                              const Table_definition& definition, Cursor& source,
                              const Sync_properties& properties, std::vector<Sync_error>& errors,
                              std::int64_t& next_oid, const Global_id_map* known)
{
  const std::vector<Field_definition>& fields = definition.get_fields_();
  const int field_count = static_cast<int>(fields.size());
  const int range = rows_per_statement * field_count + 1;
  const Copy_setup setup(definition, properties);
  std::vector<const Bound_row_value*> values;
  std::vector<Row_identity> held;
  held.reserve(static_cast<std::size_t>(rows_per_statement));

  // Stores the rows held. A statement that fails stores none of them; they
  // then go one by one, still bound, so that exactly the rows the single
  // inserts would refuse are refused, in their order, and those before a
  // refusal that ends the copy are kept.
  const auto store_held = [&] {
    if (held.empty())
      return;
    std::vector<Row_identity> rows;
    rows.swap(held);
    batch.reset();
    batch.bind(range, 1LL);
    batch.bind(range + 1, static_cast<long long>(rows.size()));
    try {
      batch.execute();
      return;
    } catch (const Common::Exception&) {
      // Found again row by row below.
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto place = static_cast<long long>(i) + 1;
      batch.reset();
      batch.bind(range, place);
      batch.bind(range + 1, place);
      try {
        batch.execute();
      } catch (const Common::Exception& failure) {
        record_failure(failure, rows[i], definition, properties, false, -1, errors);
        if (!properties.continue_on_error)
          throw;
      }
    }
  };

  source.reset();
  while (source.next()) {
    const boost::uuids::uuid global_id = source.get_global_id();
    if (known != nullptr && known->contains(global_id))
      continue;
    try {
      if (setup.is_pending(properties, global_id))
        throw Feature_has_pending_edits_exception("", Common::component_geodatabase);
      find_columns(source, fields, values);
      // A new statement's places start empty: NULL fields are not bound.
      if (held.empty())
        batch.clear_bindings();
      const int offset = static_cast<int>(held.size()) * field_count;
      for (int i = 0; i < field_count; ++i)
        bind_field_value(batch, fields[i], *values[i], offset + i + 1, false, &next_oid, true);
    } catch (const Common::Exception& failure) {
      // The rows before this one are stored before its error is recorded;
      // its place stays outside the range stored.
      store_held();
      const bool pending_row = record_failure(failure, identity_of(source, setup, properties),
                                              definition, properties, false, -1, errors);
      if (!properties.continue_on_error && !pending_row)
        throw;
      continue;
    }
    held.push_back({global_id, properties.is_attachment ? guid_or_nil(source, setup.parent_field)
                                                        : boost::uuids::uuid{}});
    if (static_cast<int>(held.size()) == rows_per_statement)
      store_held();
  }
  store_held();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
