// Renames, drops and schema changes of stored tables. Each runs inside one
// transaction of its own so that a failure half-way (a refused spatial
// function, a constraint in the copy) leaves neither an unregistered table
// nor registry rows pointing at nothing.
#include "geodatabase/table_alter.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/schema_reader.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transaction.h"

#include <algorithm>
#include <cctype>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;
namespace ct = Change_tracking;

constexpr std::int32_t last_acknowledged_upload = 2;

std::unique_ptr<Transaction> begin(std::shared_ptr<Database>& db)
{
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  return transaction;
}

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

void rename_geometry_table(std::shared_ptr<Database>& db, const std::string& from,
                           const std::string& to)
{
  Sql_function call(db, "RenameGeometryTable", 3);
  call.command().bind(2, from);
  call.command().bind(3, to);
  call.execute();
}

void run_with_names(std::shared_ptr<Database>& db, const std::string& sql, const std::string& first,
                    const std::string* second = nullptr)
{
  Command command = db->create_command(sql);
  command.bind(1, first);
  if (second != nullptr)
    command.bind(2, *second);
  command.execute();
}

bool is_copied(const std::set<std::string>& copied, const std::string& name)
{
  return std::any_of(copied.begin(), copied.end(),
                     [&](const std::string& entry) { return names_equal(entry, name); });
}

// Pins the transaction clock for a copy and puts back afterwards exactly
// what was there: an outer transaction's moment, an earlier pin and
// whether the moment was handed out.
class Clock_pin {
public:
  // Without upload history (the epoch) the transaction keeps its own
  // moment: a pin to "no moment" would stamp each row with a moving now.
  Clock_pin(Database& db, Common::Date_time moment)
      : connection_(moment == Common::Date_time::from_time_t(0)
                        ? nullptr
                        : dynamic_cast<Sqlite_database*>(&db.connection()))
  {
    if (connection_ == nullptr)
      return;
    saved_ = connection_->save_clock();
    connection_->set_last_upload_time(moment);
  }
  ~Clock_pin()
  {
    if (connection_ != nullptr)
      connection_->restore_clock(saved_);
  }
  Clock_pin(const Clock_pin&) = delete;
  Clock_pin& operator=(const Clock_pin&) = delete;

private:
  Sqlite_database* connection_;
  Sqlite_database::Clock_state saved_{};
};

} // namespace

void rename_table_basic(std::shared_ptr<Database>& db, const std::string& old_name,
                        const std::string& new_name)
{
  const std::string o = unquote_name(old_name);
  const std::string n = unquote_name(new_name);
  std::unique_ptr<Transaction> transaction = begin(db);
  // Found before the rename: SQLite then rewrites the table's name in the
  // view's text, by which a long name's view is found.
  const std::string view = find_table_view(*db, old_name);
  if (equal_ignoring_case(o, n)) {
    // SQLite does not rename a table to a name that differs only in case.
    const std::string temporary = "t" + to_string(db->create_guid(), Guid_option::digits_only);
    rename_geometry_table(db, o, temporary);
    rename_geometry_table(db, temporary, n);
  } else {
    rename_geometry_table(db, o, n);
  }
  for (const char* registry : {"GDB_TableRegistry", "GDB_ColumnRegistry", "GDB_Layers"}) {
    run_with_names(db,
                   std::string("update ") + registry +
                       " set table_name = ? where table_name = ? collate nocase",
                   n, &o);
    touch_velm_table(db, registry);
  }
  drop_edit_view(db, view);
  transaction->commit();
}

void drop_table_basic(std::shared_ptr<Database>& db, const std::string& table)
{
  const std::string t = unquote_name(table);
  std::unique_ptr<Transaction> transaction = begin(db);
  if (schema_item_exists(db, "st_geometry_columns", "table")) {
    // Metadata is dropped whenever the table has a row, with or without a
    // spatial index: a name made again must not inherit it.
    std::string geometry;
    bool indexed = false;
    bool registered = false;
    {
      Cursor column = db->query("select f_geometry_column, spatial_index_type from "
                                "st_geometry_columns where f_table_name = ? collate nocase");
      column.bind(1, t);
      if (column.next()) {
        registered = true;
        geometry = static_cast<std::string>(column["f_geometry_column"]);
        indexed = !column["spatial_index_type"].is_null();
      }
    }
    if (indexed)
      drop_index(db, table, Index_definition("", Index_definition::Index_type::spatial, geometry));
    if (registered) {
      Sql_function call(db, "DropGeometryMetadata", 2);
      call.command().bind(2, t);
      call.execute();
    }
  }
  for (const char* registry : {"GDB_TableRegistry", "GDB_ColumnRegistry", "GDB_Layers"}) {
    run_with_names(
        db, std::string("delete from ") + registry + " where table_name = ? collate nocase", t);
    touch_velm_table(db, registry);
  }
  // Unquoted once and quoted afresh: quote_name would take the plain name
  // of a table that stands in quotes of its own for a quoted one, and drop
  // the table named without the quotes.
  db->execute_sql_("drop table " + requoted_name(table));
  // The view goes by the name as handed: the plain name of a table that
  // stands in quotes of its own would name the other table's view.
  disable_change_tracking(db, table);
  transaction->commit();
}

void alter_table_in_place(std::shared_ptr<Database>& db, const std::string& table,
                          const std::vector<const Field_definition*>& fields_to_add,
                          const std::vector<const Index_definition*>& indexes_to_create,
                          const std::vector<const Index_definition*>& indexes_to_drop,
                          bool change_tracked)
{
  if (!fields_to_add.empty() && change_tracked)
    throw Cannot_update_schema_if_change_tracking_exception("", component);
  for (const Field_definition* field : fields_to_add)
    if (field->get_type() == Value_type::geometry)
      throw Invalid_argument_exception("A geometry field is added by rewriting the table",
                                       component);
  std::unique_ptr<Transaction> transaction = begin(db);
  Command inserter = create_column_registry_inserter(db);
  // The registry keeps the table's own name, as its making wrote it: the
  // name handed quoted once more would leave a row that names no table
  // and that the table's drop leaves behind.
  const std::string plain = unquote_name(table);
  for (const Field_definition* field : fields_to_add) {
    std::string sql = "alter table " + quote_name(table) + " add column ";
    create_sql(*field, sql, change_tracked);
    db->execute_sql_(sql);
    write_column_info(inserter, plain, *field, -1);
  }
  for (const Index_definition* index : indexes_to_drop)
    drop_index(db, table, *index);
  for (const Index_definition* index : indexes_to_create)
    create_index(db, table, *index, change_tracked);
  transaction->commit();
}

void alter_table_rewrite(std::shared_ptr<Database>& db, const std::string& table,
                         const std::vector<Field_definition>& fields,
                         const std::vector<Index_definition>& indexes,
                         const std::set<std::string>& copied, bool change_tracked)
{
  // The copy lives only inside this transaction, so its name is cut to the
  // limit rather than refusing a table whose own name is long.
  const std::string temporary = fitted_name(unquote_name(table), "__temp");
  if (!is_valid_name(temporary))
    throw Name_longer_than_128_characters_exception(temporary, component);
  std::unique_ptr<Transaction> transaction = begin(db);

  const std::vector<Field_definition> tracking = get_change_tracking_fields(db, table);
  std::vector<Field_definition> new_fields = fields;
  const bool has_oid = std::any_of(fields.begin(), fields.end(), [](const Field_definition& field) {
    return field.get_type() == Value_type::OID;
  });
  // A tracked table needs an object id: the rows are numbered by their row
  // ids.
  if (!has_oid && change_tracked)
    new_fields.emplace_back("ObjectID", Value_type::OID, 0);
  bool keeps_from_date = false;
  if (!change_tracked) {
    // The old versions' columns stay as plain columns: dates and a 64-bit
    // integer, without a primary key.
    for (Field_definition field : tracking) {
      if (field.get_type() == Value_type::OID)
        field.set_type(Value_type::int64);
      field.set_nullable(true);
      keeps_from_date = keeps_from_date || field.get_name() == ct::GDB_FROM_DATE;
      new_fields.push_back(std::move(field));
    }
  }
  Table_definition definition;
  definition.set_name(table);
  definition.set_fields_and_indexes_(std::move(new_fields), {});
  definition.set_name(quote_name(temporary));
  definition.set_change_tracked(change_tracked);
  create_table_basic(db, definition);

  std::string targets;
  std::string sources;
  for (const Field_definition& field : fields)
    if (is_copied(copied, field.get_name())) {
      targets += quote_name(field.get_name()) + ",";
      sources += quote_name(field.get_original_name_()) + ",";
    }
  if (!has_oid && change_tracked) {
    targets += "ObjectID,";
    sources += "rowid,";
  }
  if (!change_tracked && keeps_from_date) {
    targets += std::string(ct::GDB_FROM_DATE) + ",";
    sources += std::string(ct::GDB_FROM_DATE) + ",";
  }
  if (!targets.empty()) {
    targets.back() = ')';
    sources.back() = ' ';
    std::string copy = "insert into " + quote_name(temporary) + "(" + targets + " select " +
                       sources + "from " + quote_name(table);
    // Only current versions are copied: archived ones would become further
    // current versions of their objects, which the version indexes refuse.
    if (!tracking.empty())
      copy += " where " + quote_name(table) + "." + ct::GDB_TO_DATE + " = " + ct::GDB_INFINITE_DATE;
    // Copied rows begin at the last upload, so they do not count as
    // changes made since.
    Clock_pin pin(*db, db->get_last_upload_time_(table, last_acknowledged_upload));
    db->execute_sql_(copy);
  }

  drop_table_basic(db, table);
  rename_table_basic(db, temporary, table);
  // The copied ids came with their rows; the generator of the new
  // registration must start past them.
  if (has_oid || change_tracked)
    initialize_oid_for_base_table(db, table, definition.get_field_name(Value_type::OID));
  for (const Index_definition& index : indexes)
    create_index(db, table, index, change_tracked);
  transaction->commit();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
