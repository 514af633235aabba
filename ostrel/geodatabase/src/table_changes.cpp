// What changed in a tracked table after a moment: the moment itself (the
// last upload, the last acknowledged one, or the caller's), whether
// anything changed, how many rows were inserted, updated and deleted, and
// cursors over those rows; and the pending edits an upload gathers.
//
// Every version carries the day numbers it began and ended at; a current
// version ends at the far date. Comparisons are strict after the moment, so
// an edit stamped exactly at it is no change after it. Moments are bound as
// day-number doubles: the version columns hold REALs, and SQLite orders
// every REAL below every TEXT, so a moment bound as date text would compare
// wrongly whatever its value.
#include "geodatabase/table.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_changes.h"
#include "geodatabase/table_schema.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;
namespace ct = Change_tracking;

const std::string infinite = ct::GDB_INFINITE_DATE;

// Drops the temporary id table of a pending-edits query once the cursor
// that reads it is gone. The connection may be gone first (its temporary
// tables went with it) or the caller's transaction may have rolled the
// table back: nothing to drop then.
struct Temp_table_holder {
  Temp_table_holder(const std::shared_ptr<Database>& database, std::string table)
      : db(database), name(std::move(table))
  {
  }
  Temp_table_holder(const Temp_table_holder&) = delete;
  Temp_table_holder& operator=(const Temp_table_holder&) = delete;
  std::weak_ptr<Database> db;
  std::string name;
  ~Temp_table_holder()
  {
    if (std::shared_ptr<Database> alive = db.lock()) {
      try {
        if (!alive->is_closed_())
          drop_temp_table(*alive, name);
      } catch (const std::exception&) {
        // A destructor must not throw; the table lives on with the
        // connection.
      }
    }
  }
};

bool has_field_named(const Table_definition& definition, const std::string& name)
{
  for (const Field_definition& field : definition.get_fields_())
    if (item_names_equal(field.get_name(), name))
      return true;
  return false;
}

} // namespace

std::string create_temp_table(std::shared_ptr<Database> db,
                              const std::vector<boost::uuids::uuid>& ids)
{
  if (ids.empty())
    return std::string();
  std::string name = "ids_" + to_string(db->create_guid(), Guid_option::digits_only);
  db->execute_sql_("create temp table " + quote_name(name) + " (guid uuidtext)");
  Command insert = db->create_command("insert into " + quote_name(name) + " (guid) values (?)");
  for (const boost::uuids::uuid& id : ids) {
    insert.bind(1, id);
    insert.execute();
    insert.clear_bindings();
  }
  return name;
}

void drop_temp_table(Database& db, const std::string& name)
{
  db.execute_sql_("drop table if exists temp." + quote_name(name));
}

Common::Date_time Table::get_query_moment(Difference_from from,
                                          const boost::optional<Common::Date_time>& moment) const
{
  if (!definition_.get_change_tracked())
    throw Change_tracking_not_enabled_exception("", component);
  // The replica finds its dataset by the name as the definition holds it:
  // unquoted here already, a name in quotes of its own would be taken for
  // the one without them.
  const std::string& name = definition_.get_name();
  switch (from) {
  case Difference_from::default_moment:
  case Difference_from::last_upload:
  case Difference_from::last_acknowledged_upload:
    return db_->get_last_upload_time_(name, static_cast<std::int32_t>(from));
  case Difference_from::given_moment: {
    // A caller that asks for its own moment and gives none has no moment
    // to compare with.
    if (!moment)
      throw Invalid_date_exception("", component);
    const Common::Date_time acknowledged =
        db_->get_last_upload_time_(name, Difference_from::last_acknowledged_upload);
    if (*moment < acknowledged)
      throw Invalid_date_exception("", component);
    return *moment;
  }
  }
  return Common::Date_time();
}

bool Table::has_changes(Difference_from from, const boost::optional<Common::Date_time>& moment)
{
  const Common::Date_time m = get_query_moment(from, moment);
  using Type = Difference_cursor::Difference_type;
  // A sync round asks this of every table of the replica, each round
  // again: the texts are made once per definition (a schema update or a
  // rename drops them with the other statements of the table). They are
  // the queries that stop at their first row, which answer as the change
  // queries do without gathering every closed version first.
  if (change_queries_.front().sql.empty())
    for (Type type : {Type::inserts, Type::updates, Type::deletes}) {
      Change_query_& query = change_queries_[static_cast<std::size_t>(type)];
      query.sql = change_found_sql_(type, query.parameters);
    }
  for (Change_query_& query : change_queries_)
    if (change_query_finds_row(db_, query.sql, query.parameters, m))
      return true;
  return false;
}

namespace {

// The three counting statements; :moment is one parameter however often it
// occurs.
std::string count_sql(const Table_definition& definition, Difference_cursor::Difference_type type)
{
  const std::string t = quote_name(definition.get_name());
  const std::string o = quote_name(definition.get_field_name(Value_type::OID));
  switch (type) {
  case Difference_cursor::Difference_type::inserts:
    return "select count(*) from (select " + o + " from " + t +
           " where gdb_from_date > :moment AND gdb_to_date = " + infinite + " AND " + o +
           " NOT IN (select " + o + " from " + t +
           " where gdb_from_date <=  :moment  AND gdb_to_date < " + infinite + ")) B JOIN " + t +
           " A on A." + o + " = B." + o + " AND A.gdb_to_date = " + infinite;
  case Difference_cursor::Difference_type::updates:
    return "select count(*) from (select " + o + " from " + t +
           " where gdb_from_date <= :moment  AND :moment < gdb_to_date) B JOIN " + t + " A ON A." +
           o + " = B." + o + " AND A.gdb_from_date > :moment  AND A.gdb_to_date = " + infinite;
  case Difference_cursor::Difference_type::deletes:
    return "select count(*) from " + t + " A JOIN (SELECT " + o + ", MAX(gdb_to_date) AS " +
           ct::GDB_MAX_TO_DATE_ALIAS + ", MIN(gdb_from_date) FROM " + t + " GROUP BY " + o +
           " HAVING MAX(gdb_to_date) < " + infinite +
           " AND MAX(gdb_to_date) > :moment AND MIN(gdb_from_date) <= :moment)  B ON A." + o +
           " = B." + o + " AND A.gdb_to_date = B." + ct::GDB_MAX_TO_DATE_ALIAS +
           " AND A.gdb_to_date < " + infinite;
  }
  throw Invalid_argument_exception("Unknown difference type", component);
}

long long count_rows(std::shared_ptr<Database>& db, const Table_definition& definition,
                     Difference_cursor::Difference_type type, const Common::Date_time& moment)
{
  std::unique_ptr<Database_command> command = db->create_database_command_();
  command->set_sql(count_sql(definition, type));
  command->reuse_compiled_statement();
  command->prepare(Database_command::Type::query, nullptr);
  Cursor cursor(command);
  cursor.bind(1, moment.to_julian_date());
  cursor.next();
  return cursor["count(*)"];
}

} // namespace

long long Table::get_inserted_rows_count(Difference_from from,
                                         const boost::optional<Common::Date_time>& moment)
{
  return count_rows(db_, definition_, Difference_cursor::Difference_type::inserts,
                    get_query_moment(from, moment));
}

long long Table::get_changed_rows_count(Difference_from from,
                                        const boost::optional<Common::Date_time>& moment)
{
  return count_rows(db_, definition_, Difference_cursor::Difference_type::updates,
                    get_query_moment(from, moment));
}

long long Table::get_deleted_rows_count(Difference_from from,
                                        const boost::optional<Common::Date_time>& moment)
{
  return count_rows(db_, definition_, Difference_cursor::Difference_type::deletes,
                    get_query_moment(from, moment));
}

namespace {

// What the change cursors of an attachment table add to reach their
// feature's object id: the select column and the join, both empty when no
// join is made.
struct Feature_join {
  std::string column;
  std::string join;
};

// The feature join of an attachment table keyed by GlobalID; the feature
// table's object-id field is looked up once and kept in the definition.
Feature_join feature_join(std::shared_ptr<Database>& db, Table_definition& definition,
                          bool with_related_object_id)
{
  Feature_join result;
  if (!with_related_object_id || !definition.is_attachment_table_() ||
      has_field_named(definition, "REL_OBJECTID"))
    return result;
  if (definition.get_attachment_base_table_oid_().empty())
    definition.set_attachment_table_oid_(
        Details::Table_schema::describe(db, definition.get_attachment_base_table_())
            .get_field_name(Value_type::OID));
  result.column =
      ", " + qualify("Base", definition.get_attachment_base_table_oid_()) + " AS REL_OBJECTID";
  result.join = "JOIN " + quote_name(definition.get_attachment_base_table_()) +
                " Base ON A.REL_GLOBALID = Base." +
                quote_name(definition.get_attachment_base_table_key_()) +
                " AND Base.gdb_to_date = " + infinite;
  return result;
}

} // namespace

std::string Table::change_rows_sql_(Difference_cursor::Difference_type type,
                                    bool with_related_object_id, int& parameters, bool history)
{
  const Feature_join feature = feature_join(db_, definition_, with_related_object_id);
  const std::string t = quote_name(definition_.get_name());
  const std::string oid = definition_.get_field_name(Value_type::OID);
  const std::string o = quote_name(oid);
  switch (type) {
  case Difference_cursor::Difference_type::inserts:
    // The current version itself: (object id, end date) is unique, so
    // joining the table again for its columns would find the same row.
    // Without history every version began after the moment and none lacks
    // a begin date: the begin-date test would hold for every row, so it is
    // left out, and the table is read in its own order.
    if (!history) {
      parameters = 0;
      return "select " + select_fields(definition_, "A.", "") + feature.column + " from " + t +
             " A " + feature.join + " where A.gdb_to_date = " + infinite;
    }
    parameters = 2;
    return "select " + select_fields(definition_, "A.", "") + feature.column + " from " + t +
           " A " + feature.join + " where A.gdb_from_date > ? AND A.gdb_to_date = " + infinite +
           " AND A." + o + " NOT IN (select " + o + " from " + t +
           " where gdb_from_date <=  ?  AND gdb_to_date < " + infinite + ")";
  case Difference_cursor::Difference_type::updates: {
    const std::string old = ct::GDB_ORIGINAL_QUALIFIER;
    parameters = 3;
    return "select " + select_fields(definition_, "A.", "") + ", " +
           select_join_fields(definition_, old) + feature.column + " from (select " +
           select_fields(definition_, "", old) + ", gdb_to_date AS " + old + "gdb_to_date, " +
           "gdb_from_date AS " + old + "gdb_from_date from " + t + " where " + old +
           "gdb_from_date <=  ?  AND ? < " + old + "gdb_to_date) B JOIN " + t + " A on A." + o +
           " = " + quote_name(old + unquote_name(oid)) +
           " AND A.gdb_from_date > ?  AND A.gdb_to_date = " + infinite + feature.join;
  }
  case Difference_cursor::Difference_type::deletes:
    // The last version of a row that began at or before the moment, ended
    // after it and has no later (nor current) version. Not grouped:
    // grouping reads the whole table even when nothing was deleted. The
    // closed versions are gathered from the two ranges of the begin-date
    // index (begun after the moment; begun by it and ended after it), read
    // from the index alone, rather than by looking up every row begun by
    // the moment.
    parameters = 5;
    return "select " + select_fields(definition_, "A.", "") + feature.column + " from " + t +
           " A " + feature.join + " where A.gdb_archive_oid IN (select gdb_archive_oid from " + t +
           " where gdb_from_date > ? AND gdb_to_date < " + infinite +
           " UNION ALL select gdb_archive_oid from " + t +
           " where gdb_from_date <= ? AND gdb_to_date > ? AND gdb_to_date < " + infinite +
           ") AND A.gdb_to_date > ? AND A.gdb_to_date < " + infinite +
           " AND NOT EXISTS (select 1 from " + t + " E where E." + o + " = A." + o +
           " AND E.gdb_to_date > A.gdb_to_date) AND EXISTS (select 1 from " + t + " F where F." +
           o + " = A." + o + " AND F.gdb_from_date <= ?) ORDER BY A." + o;
  }
  throw Invalid_argument_exception("Unknown difference type", component);
}

std::string Table::change_found_sql_(Difference_cursor::Difference_type type, int& parameters,
                                     bool history)
{
  const std::string t = quote_name(definition_.get_name());
  const std::string o = quote_name(definition_.get_field_name(Value_type::OID));
  // No later version of A's row, current or closed.
  const std::string last = "NOT EXISTS (select 1 from " + t + " E where E." + o + " = A." + o +
                           " AND E.gdb_to_date > A.gdb_to_date)";
  switch (type) {
  case Difference_cursor::Difference_type::inserts:
    if (!history)
      break;
    // The closed versions begun by the moment looked up row by row, instead
    // of all of them gathered before the first row can be tested.
    parameters = 2;
    return "select 1 from " + t + " A where A.gdb_from_date > ? AND A.gdb_to_date = " + infinite +
           " AND NOT EXISTS (select 1 from " + t + " E where E." + o + " = A." + o +
           " AND E.gdb_from_date <= ? AND E.gdb_to_date < " + infinite + ")";
  case Difference_cursor::Difference_type::updates:
    break;
  case Difference_cursor::Difference_type::deletes:
    // A last version that ended after the moment either began by it (and
    // so is itself the version begun by the moment) or after it, when an
    // earlier version must have begun by the moment. Both halves are index
    // ranges of the begin date; the order the cursors need is left out.
    parameters = 5;
    return "select 1 from " + t + " A where A.gdb_from_date <= ? AND A.gdb_to_date > ? AND " +
           "A.gdb_to_date < " + infinite + " AND " + last + " UNION ALL select 1 from " + t +
           " A where A.gdb_from_date > ? AND A.gdb_to_date > ? AND A.gdb_to_date < " + infinite +
           " AND " + last + " AND EXISTS (select 1 from " + t + " F where F." + o + " = A." + o +
           " AND F.gdb_from_date <= ?)";
  }
  return change_rows_sql_(type, false, parameters, history);
}

std::string Table::versions_begun_sql_()
{
  // A version without a begin date counts too: the statements without
  // history take every current row as begun after the moment.
  return "select 1 from " + quote_name(definition_.get_name()) +
         " where gdb_from_date <= ? OR gdb_from_date IS NULL";
}

Difference_cursor Table::get_change_rows_(Difference_cursor::Difference_type type,
                                          Difference_from from,
                                          const boost::optional<Common::Date_time>& moment,
                                          bool with_related_object_id)
{
  const Common::Date_time m = get_query_moment(from, moment);
  int parameters = 0;
  const std::string sql = change_rows_sql_(type, with_related_object_id, parameters);
  return get_rows_(std::vector<Common::Date_time>(static_cast<std::size_t>(parameters), m), sql, m,
                   type);
}

Difference_cursor Table::get_inserted_rows(Difference_from from,
                                           const boost::optional<Common::Date_time>& moment,
                                           bool with_related_object_id)
{
  return get_change_rows_(Difference_cursor::Difference_type::inserts, from, moment,
                          with_related_object_id);
}

Difference_cursor Table::get_changed_rows(Difference_from from,
                                          const boost::optional<Common::Date_time>& moment,
                                          bool with_related_object_id)
{
  return get_change_rows_(Difference_cursor::Difference_type::updates, from, moment,
                          with_related_object_id);
}

Difference_cursor Table::get_deleted_rows(Difference_from from,
                                          const boost::optional<Common::Date_time>& moment,
                                          bool with_related_object_id)
{
  return get_change_rows_(Difference_cursor::Difference_type::deletes, from, moment,
                          with_related_object_id);
}

Difference_cursor Table::get_rows_(const std::vector<Common::Date_time>& parameters,
                                   const std::string& sql, const Common::Date_time& moment,
                                   Difference_cursor::Difference_type type)
{
  std::unique_ptr<Database_command> command = db_->create_database_command_();
  if (has_spindex())
    command->set_spatial_index(definition_.get_spatial_index_name());
  command->set_sql(sql);
  for (const Field_definition& field : definition_.get_fields_()) {
    if (field.get_type() == Value_type::geometry) {
      command->set_spatial_ref(field.get_spatial_ref());
      command->set_geometry_storage(field.get_geometry_storage());
    } else if (field.get_type() == Value_type::globalID) {
      command->set_global_id_field(field.get_name());
    } else if (field.get_type() == Value_type::OID) {
      command->set_oid_field(field.get_name());
    }
  }
  if (definition_.get_editor_tracking_enabled())
    command->set_editor_tracking_fields(definition_.get_editor_field(),
                                        definition_.get_creator_field());
  command->prepare(Database_command::Type::query, nullptr);
  int index = 1;
  for (const Common::Date_time& parameter : parameters)
    command->bind(index++, parameter.to_julian_date());
  return Difference_cursor(unquote_name(definition_.get_name()), command, moment.to_julian_date(),
                           type);
}

Cursor Table::get_all_edited_rows_(Difference_from from,
                                   const boost::optional<Common::Date_time>& moment,
                                   const std::vector<std::string>& fields,
                                   const std::vector<boost::uuids::uuid>& global_ids)
{
  const Common::Date_time m = get_query_moment(from, moment);
  const std::string ids = create_temp_table(db_, global_ids);
  std::shared_ptr<void> holder;
  if (!ids.empty())
    holder = std::make_shared<Temp_table_holder>(db_, ids);
  // Field names may come from a downloaded service definition: every
  // identifier is quoted, quotes a name came with included.
  std::string list;
  for (const std::string& field : fields)
    list += requoted_name(field) + ",";
  if (list.empty())
    list = "*";
  else
    list.back() = ' ';
  const std::string t = quote_name(definition_.get_name());
  const std::string oid = unquote_name(definition_.get_field_name(Value_type::OID));
  const std::string o = quote_name(oid);
  const std::string alias = quote_name(ct::GDB_ALIAS_QUALIFIER + oid);
  const std::string max_from = ct::GDB_MAX_FROM_DATE_ALIAS;
  const std::string max_to = ct::GDB_MAX_TO_DATE_ALIAS;
  std::string sql = "SELECT " + list + " FROM " + t + " A JOIN (SELECT  " + o + " AS " + alias +
                    ", MAX(gdb_from_date) AS " + max_from + ", MAX(gdb_to_date) AS " + max_to +
                    " FROM " + t + " GROUP BY " + alias + " HAVING " + max_from + " > ?   OR (" +
                    max_from + " <= ? AND (" + max_to + " > ? AND " + max_to + " < " + infinite +
                    "))) B ON A." + o + " = B." + alias + " AND A.gdb_from_date = B." + max_from +
                    " AND A.gdb_to_date = B." + max_to;
  if (!ids.empty())
    sql += " and " + requoted_name(definition_.get_field_name(Value_type::globalID)) +
           " in (select guid from temp." + quote_name(ids) + ")";
  Difference_cursor rows =
      get_rows_({m, m, m}, sql, m, Difference_cursor::Difference_type::updates);
  Cursor cursor(std::move(rows));
  cursor.release_after_statement_(std::move(holder));
  return cursor;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
