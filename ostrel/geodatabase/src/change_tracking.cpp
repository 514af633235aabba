// The edit view, its triggers and the queries over row versions. The texts
// are built up step by step exactly as stored files hold them: readers of
// those files compare the stored statements, and the refresh at open
// rebuilds a trigger only when its text differs.
#include "geodatabase/change_tracking.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "common/exception.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

// The file's views in the order it holds them, each with the exact name of
// the table its text reads as an edit view's (empty for any other text),
// found by their names and by that table, ASCII letter case ignored as
// names_equal and SQLite ignore it. Kept with the connection for one
// schema version (Sqlite_database::edit_views).
struct Edit_views {
  struct View {
    std::string name;
    std::string reads;
  };
  std::vector<View> views;
  std::unordered_map<std::string, std::size_t> by_name;
  // The first view named with the suffix that reads each table.
  std::unordered_map<std::string, std::size_t> by_table;

  static std::string folded(std::string name)
  {
    for (char& c : name)
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return name;
  }
  const View* named(const std::string& name) const
  {
    const auto found = by_name.find(folded(name));
    return found == by_name.end() ? nullptr : &views[found->second];
  }
  const View* reading(const std::string& table) const
  {
    const auto found = by_table.find(folded(table));
    return found == by_table.end() ? nullptr : &views[found->second];
  }
};

namespace {

constexpr auto component = Common::component_geodatabase;
namespace ct = Change_tracking;

const std::string from_date = ct::GDB_FROM_DATE;
const std::string to_date = ct::GDB_TO_DATE;
const std::string infinite = ct::GDB_INFINITE_DATE;

// The end date of a current version, within the triggers' tolerance.
const std::string current_range =
    " between (" + infinite + " - 0.000001 ) and (" + infinite + " +  0.000001)";

std::string oid_field_of(const Table_definition& definition)
{
  std::string oid = definition.get_field_name(Value_type::OID);
  return oid.empty() ? "ObjectID" : oid;
}

// The name a table's edit view takes when it is free; the file's own view
// is found by find_table_view.
std::string view_of(const Table_definition& definition)
{
  return construct_table_view_name(definition.get_name());
}

// Defined beside the update trigger's public text; the checks of the
// stored texts below need it first.
std::string update_trigger_text(const Table_definition& definition, const std::string& view);

// What an edit view's text holds after its table.
const std::string view_tail = " where " + to_date + " = " + infinite;

bool ends_with_ignoring_case(const std::string& text, std::size_t end, const std::string& part)
{
  return end >= part.size() && names_equal(text.substr(end - part.size(), part.size()), part);
}

// Whether the byte may stand in a bare name, as SQLite reads one.
bool is_bare_name_byte(char c)
{
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The exact name of the table an edit view's stored text reads, the text
// read back from its end; empty for any other text (not an edit view). The
// edit view writes the name in double quotes, or in the single quotes it
// was handed in; other writers may use backquotes, brackets or none, and
// the tracked tables' list reads the same forms.
std::string table_read_by_view(const std::string& sql)
{
  if (!ends_with_ignoring_case(sql, sql.size(), view_tail))
    return std::string();
  const std::size_t end = sql.size() - view_tail.size();
  if (end == 0)
    return std::string();
  const char quote = sql[end - 1];
  if (quote == ']') {
    // Nothing is doubled inside brackets: the name runs back to the
    // nearest bracket after the FROM.
    for (std::size_t i = end - 1; i-- > 0;) {
      if (sql[i] == ']')
        return std::string();
      if (sql[i] == '[' && ends_with_ignoring_case(sql, i, " from "))
        return sql.substr(i + 1, end - 2 - i);
    }
    return std::string();
  }
  if (quote != '"' && quote != '\'' && quote != '`') {
    std::size_t begin = end;
    while (begin > 0 && is_bare_name_byte(sql[begin - 1]))
      --begin;
    if (begin == end || !ends_with_ignoring_case(sql, begin, " from "))
      return std::string();
    return sql.substr(begin, end - begin);
  }
  // Backwards from the closing quote: inside, quotes come in doubled pairs,
  // so the first one alone is the opening quote.
  std::string reversed;
  for (std::size_t i = end - 1; i-- > 0;) {
    if (sql[i] != quote) {
      reversed += sql[i];
      continue;
    }
    if (i > 0 && sql[i - 1] == quote) {
      reversed += quote;
      --i;
      continue;
    }
    if (!ends_with_ignoring_case(sql, i, " from "))
      return std::string();
    return std::string(reversed.rbegin(), reversed.rend());
  }
  return std::string();
}

// Every view of the file with the table its text reads, read in one pass:
// each table's description looks for its edit view, and a long name's
// view is found by its text, so reading the texts for every table made a
// description of all tables quadratic in their number.
std::shared_ptr<const Edit_views> read_edit_views(Database& db)
{
  auto read = std::make_shared<Edit_views>();
  Cursor views = db.query("select name, sql from sqlite_master where type = 'view'");
  while (views.next()) {
    Edit_views::View view;
    view.name = static_cast<std::string>(views["name"]);
    if (!views["sql"].is_null())
      view.reads = table_read_by_view(views["sql"]);
    read->views.push_back(std::move(view));
  }
  for (std::size_t i = 0; i < read->views.size(); ++i) {
    const Edit_views::View& view = read->views[i];
    read->by_name.emplace(Edit_views::folded(view.name), i);
    // Named with the literal suffix after something: the names a long
    // table's view may have.
    const bool suffixed =
        view.name.size() > 4 && view.name.compare(view.name.size() - 4, 4, "_evw") == 0;
    if (suffixed && !view.reads.empty())
      read->by_table.emplace(Edit_views::folded(view.reads), i);
  }
  return read;
}

// The views as the file holds them now: those kept with the connection for
// its schema version, else read again (and kept, outside a transaction).
std::shared_ptr<const Edit_views> edit_views(Database& db)
{
  auto* sqlite = dynamic_cast<Sqlite_database*>(&db.connection());
  if (sqlite == nullptr)
    return read_edit_views(db);
  // The version first: views read after it are as new as it or newer, and
  // newer ones are read again at the next version.
  const long long version = sqlite->schema_version();
  if (std::shared_ptr<const Edit_views> kept = sqlite->edit_views(version))
    return kept;
  std::shared_ptr<const Edit_views> read = read_edit_views(db);
  if (sqlite3_get_autocommit(sqlite->handle()) != 0)
    sqlite->keep_edit_views(version, read);
  return read;
}

// Drops the edit view of this stored name and its three triggers.
void drop_view_named(std::shared_ptr<Database>& db, const std::string& view)
{
  db->create_command("drop view if exists " + quote_identifier(view)).execute();
  std::vector<std::string> left;
  {
    Cursor triggers =
        db->query("select name from sqlite_master where type = 'trigger' and tbl_name = ?");
    triggers.bind(1, view);
    while (triggers.next()) {
      const std::string name = triggers["name"];
      if (name == view + "_delete" || name == view + "_update" || name == view + "_insert")
        left.push_back(name);
    }
  }
  for (const std::string& name : left)
    db->create_command("drop trigger if exists " + quote_identifier(name)).execute();
}

// Whether nothing in the file takes the name, nor the names of its
// triggers, and no table has it for its own edit view's.
bool view_name_free(std::shared_ptr<Database>& db, const std::string& view)
{
  Cursor taken = db->query(
      "select 1 from sqlite_master where name collate nocase in (?1, ?1 || '_insert', ?1 || "
      "'_update', ?1 || '_delete') or (type = 'table' and name = substr(?1, 1, length(?1) - 4) "
      "collate nocase) limit 1");
  taken.bind(1, view);
  return !taken.next();
}

// The name a new edit view of the table takes: the one construct_table_view_name
// gives unless that name is cut inside a character or taken, when the cut name is
// numbered until it is free. A name that is not cut is the table's own and
// is never numbered.
std::string new_view_name(std::shared_ptr<Database>& db, const std::string& table)
{
  if (!table_view_name_is_cut(table))
    return construct_table_view_name(table);
  if (table_view_cut_is_whole(table)) {
    std::string cut;
    try {
      cut = construct_table_view_name(table);
    } catch (const Name_longer_than_128_characters_exception&) {
      // Cut before underscores that make a placeholder's mark with the
      // suffix's: numbered without them.
    }
    if (!cut.empty() && view_name_free(db, cut))
      return cut;
  }
  for (unsigned number = 2;; ++number) {
    std::string view = numbered_table_view_name(table, number);
    if (view_name_free(db, view))
      return view;
  }
}

// The column list shared by the insert and update triggers.
std::string column_list(const Table_definition& definition)
{
  std::string list;
  for (const Field_definition& field : definition.get_fields_())
    list += quote_name(field.get_name()) + ",";
  return list + from_date + "," + to_date + ")";
}

void execute(std::shared_ptr<Database>& db, const std::string& sql)
{
  db->create_command(sql).execute();
}

// A schema statement's text as SQLite stores it: the keywords in capitals,
// the rest from the name on as written, without the final semicolon.
std::string stored_schema_text(const std::string& sql, const std::string& keywords,
                               const std::string& stored_keywords)
{
  std::string stored = stored_keywords + sql.substr(keywords.size());
  if (!stored.empty() && stored.back() == ';')
    stored.pop_back();
  return stored;
}

std::string stored_trigger_text(const std::string& sql)
{
  return stored_schema_text(sql, "create trigger ", "CREATE TRIGGER ");
}

bool trigger_exists(std::shared_ptr<Database>& db, const std::string& name)
{
  return schema_item_exists(db, name, "trigger");
}

} // namespace

std::vector<Field_definition> get_change_tracking_fields()
{
  std::vector<Field_definition> fields(3);
  fields[0].set_name(ct::GDB_FROM_DATE);
  fields[0].set_type(Value_type::date);
  fields[1].set_name(ct::GDB_TO_DATE);
  fields[1].set_type(Value_type::date);
  fields[2].set_name(ct::GDB_ARCHIVE_OID);
  fields[2].set_type(Value_type::OID);
  for (Field_definition& field : fields)
    field.clear_change_tracking_();
  return fields;
}

std::vector<std::string> get_change_tracking_index_names(long long id)
{
  const std::string number = std::to_string(id);
  return {"GDB_CT1_" + number, "GDB_CT2_" + number, "GDB_CT3_" + number, "GDB_CT4_" + number};
}

std::vector<Index_definition> get_change_tracking_indexes(long long id,
                                                          const std::string& oid_field, bool)
{
  const std::vector<std::string> names = get_change_tracking_index_names(id);
  using Type = Index_definition::Index_type;
  return {Index_definition(names[0], Type::unique, oid_field, from_date),
          Index_definition(names[1], Type::unique, oid_field, to_date),
          Index_definition(names[3], Type::normal, from_date, to_date)};
}

namespace {

std::string table_view_text(const Table_definition& definition, const std::string& view)
{
  std::string columns;
  for (const Field_definition& field : definition.get_fields_())
    if (!is_change_tracking_field(field.get_name()))
      columns += quote_name(field.get_name()) + ",";
  // A view without columns is not SQL; refuse it before building any.
  if (columns.empty())
    throw Invalid_argument_exception("An edit view needs at least one field", component);
  columns.back() = ' ';
  return "create view " + quote_name(view) + " as select " + columns + "from " +
         quote_name(definition.get_name()) + view_tail;
}

} // namespace

std::string table_view_sql(const Table_definition& definition)
{
  return table_view_text(definition, view_of(definition));
}

namespace {

// A field's value as a new version stores it: an object id left NULL is
// the table's next.
std::string stored_value(const Field_definition& field, const std::string& value,
                         const std::string& table)
{
  if (field.get_type() == Value_type::OID)
    return "IFNULL(" + value + ", Next_RowID(NULL, " + table + "))";
  return value;
}

// The insert of new current versions: the field values from NEW (the
// trigger's body, rows 0) or from the parameters ?1, ?2, ... in the
// fields' order, row after row.
std::string version_insert(const Table_definition& definition, int rows)
{
  const std::string table = quote_name(definition.get_name());
  std::string sql = "insert into " + table + " (" + column_list(definition) + " VALUES";
  int parameter = 0;
  for (int row = 0; row < std::max(rows, 1); ++row) {
    sql += row == 0 ? "(" : ",(";
    for (const Field_definition& field : definition.get_fields_()) {
      const std::string value =
          rows > 0 ? "?" + std::to_string(++parameter) : "NEW." + quote_name(field.get_name());
      sql += stored_value(field, value, table) + ",";
    }
    sql += "gdb_transaction_time()," + infinite + ")";
  }
  return sql;
}

std::string insert_trigger_text(const Table_definition& definition, const std::string& view)
{
  return "create trigger " + quote_name(view + "_insert") + " instead of insert on " +
         quote_name(view) + " begin " + version_insert(definition, 0) + "; end;";
}

// The edit view the table's writes go through: the name it takes when it
// is not cut (the stored texts compared tell whose it is), else the one
// found in the file.
std::string view_in_file(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  if (!table_view_name_is_cut(definition.get_name()))
    return view_of(definition);
  std::string view = find_table_view(*db, definition.get_name());
  return view.empty() ? view_of(definition) : view;
}

} // namespace

std::string insert_trigger_sql(const Table_definition& definition)
{
  return insert_trigger_text(definition, view_of(definition));
}

bool versions_insert_directly(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  if (!definition.get_change_tracked() || definition.get_fields_().empty())
    return false;
  const std::string view = view_in_file(db, definition);
  const std::string expected = stored_trigger_text(insert_trigger_text(definition, view));
  bool insert_found = false;
  Cursor triggers = db->query("select name, sql from sqlite_master where type = 'trigger' and "
                              "tbl_name = ?1 collate nocase");
  triggers.bind(1, view);
  while (triggers.next()) {
    const std::string name = triggers["name"];
    if (name == view + "_update" || name == view + "_delete")
      continue;
    // Any other trigger on the view may act on inserts too: the view keeps
    // the writes.
    if (name != view + "_insert" || triggers["sql"].is_null() ||
        static_cast<std::string>(triggers["sql"]) != expected)
      return false;
    insert_found = true;
  }
  return insert_found;
}

std::string version_insert_sql(const Table_definition& definition, int rows)
{
  return version_insert(definition, std::max(rows, 1));
}

namespace {

// The insert of new current versions whose field values a relation's
// columns columnN, columnN+1, ... hold in the fields' order, up to its FROM.
std::string version_insert_select(const Table_definition& definition, int first_column)
{
  const std::string table = quote_name(definition.get_name());
  std::string sql = "insert into " + table + " (" + column_list(definition) + " select ";
  int column = first_column;
  for (const Field_definition& field : definition.get_fields_())
    sql += stored_value(field, "column" + std::to_string(column++), table) + ",";
  return sql + "gdb_transaction_time()," + infinite + " from ";
}

} // namespace

std::string version_insert_rows_sql(const Table_definition& definition, int rows)
{
  const int fields = static_cast<int>(definition.get_fields_().size());
  // The VALUES rows name their columns column1 (the place), column2, ...
  std::string sql = version_insert_select(definition, 2) + "(values ";
  int parameter = 0;
  for (int row = 0; row < std::max(rows, 1); ++row) {
    sql += (row == 0 ? "(" : ",(") + std::to_string(row + 1);
    for (int i = 0; i < fields; ++i)
      sql += ",?" + std::to_string(++parameter);
    sql += ")";
  }
  return sql + ") where column1 between ?" + std::to_string(parameter + 1) + " and ?" +
         std::to_string(parameter + 2);
}

std::string version_insert_select_sql(const Table_definition& definition,
                                      const std::string& relation)
{
  return version_insert_select(definition, 1) + relation;
}

namespace {

// The definition with its fields in the order the stored edit view lists
// them. The view is written from the definition it was made with, whose
// order an opened table does not keep (its fields come in the stored
// table's order, the shape last), so the texts are built again in the
// view's own order. Empty when the view's columns are not the definition's
// fields, each once.
std::optional<Table_definition> in_view_order(std::shared_ptr<Database>& db,
                                              const Table_definition& definition,
                                              const std::string& view)
{
  const std::vector<Field_definition>& fields = definition.get_fields_();
  std::vector<bool> taken(fields.size(), false);
  std::vector<Field_definition> ordered;
  Cursor columns = db->query("select name from pragma_table_info(?1, 'main')");
  columns.bind(1, view);
  while (columns.next()) {
    const std::string name = columns["name"];
    std::size_t at = 0;
    while (at < fields.size() && (taken[at] || is_change_tracking_field(fields[at].get_name()) ||
                                  !names_equal(unquote_name(fields[at].get_name()), name)))
      ++at;
    if (at == fields.size())
      return std::nullopt;
    taken[at] = true;
    ordered.push_back(fields[at]);
  }
  // The fields the view leaves out keep their places after its columns.
  for (std::size_t at = 0; at < fields.size(); ++at)
    if (!taken[at]) {
      if (!is_change_tracking_field(fields[at].get_name()))
        return std::nullopt;
      ordered.push_back(fields[at]);
    }
  Table_definition result = definition;
  result.get_fields_() = std::move(ordered);
  return result;
}

} // namespace

bool versions_update_directly(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  if (!definition.get_change_tracked() || definition.get_fields_().empty())
    return false;
  const std::string view = view_in_file(db, definition);
  const std::optional<Table_definition> written = in_view_order(db, definition, view);
  if (!written)
    return false;
  std::string view_sql;
  try {
    view_sql = table_view_text(*written, view);
  } catch (const Invalid_argument_exception&) {
    return false;
  }
  const std::string expected_view = stored_schema_text(view_sql, "create view ", "CREATE VIEW ");
  // The update trigger is written with the view, in its order; the upgrade
  // of an older file at its open makes it again from the opened table, in
  // the stored table's order.
  const std::string expected_update = stored_trigger_text(update_trigger_text(*written, view));
  const std::string refreshed_update = stored_trigger_text(update_trigger_text(definition, view));
  bool view_found = false;
  bool update_found = false;
  Cursor items = db->query(
      "select 0 as temporary, type, name, sql from sqlite_master where type in ('view', 'trigger') "
      "and "
      "tbl_name = ?1 collate nocase union all select 1, type, name, sql from sqlite_temp_master "
      "where (type = 'trigger' and tbl_name = ?1 collate nocase) or name = ?1 collate nocase");
  items.bind(1, view);
  while (items.next()) {
    const bool temporary = static_cast<int>(items["temporary"]) != 0;
    const std::string type = items["type"];
    const std::string name = items["name"];
    const std::string sql =
        items["sql"].is_null() ? std::string() : static_cast<std::string>(items["sql"]);
    // A temporary trigger on the view, or a temporary table or view of its
    // name, which SQL naming the view reaches first.
    if (temporary)
      return false;
    if (type == "view") {
      // The rows an update reaches are the view's: another text may pick
      // other rows or values.
      if (name != view || sql != expected_view)
        return false;
      view_found = true;
      continue;
    }
    // The insert and delete triggers never act on an update; any other
    // trigger on the view might.
    if (name == view + "_insert" || name == view + "_delete")
      continue;
    if (name != view + "_update" || (sql != expected_update && sql != refreshed_update))
      return false;
    update_found = true;
  }
  return view_found && update_found;
}

std::string current_versions_sql(const Table_definition& definition)
{
  std::string sql = "select rowid, " + to_date + " = ?2";
  for (const Field_definition& field : definition.get_fields_())
    sql += ", " + quote_name(field.get_name());
  return sql + " from " + quote_name(definition.get_name()) + " where " +
         quote_name(oid_field_of(definition)) + " = ?1 and " + to_date +
         " between (?2 - 0.000001 ) and (?2 +  0.000001)";
}

std::string version_close_sql(const Table_definition& definition)
{
  return "update or ignore " + quote_name(definition.get_name()) + " set " + to_date +
         " = gdb_transaction_time() where rowid = ?1";
}

std::string version_update_sql(const Table_definition& definition,
                               const std::vector<std::string>& names, std::vector<int>& kept)
{
  const std::string table = quote_name(definition.get_name());
  const std::string oid = quote_name(oid_field_of(definition));
  const std::vector<Field_definition>& fields = definition.get_fields_();
  const iless less;
  const auto same = [&less](const std::string& a, const std::string& b) {
    return !less(a, b) && !less(b, a);
  };
  for (const std::string& name : names)
    if (std::none_of(fields.begin(), fields.end(), [&](const Field_definition& field) {
          return same(name, unquote_name(field.get_name()));
        }))
      return std::string();
  const std::string object_id = "?" + std::to_string(names.size() + 1);
  std::string sql = "replace into " + table + " (" + column_list(definition) + " VALUES(";
  int place = -1;
  for (const Field_definition& field : fields) {
    ++place;
    const std::string name = unquote_name(field.get_name());
    const auto named = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& n) { return same(n, name); });
    if (field.get_type() == Value_type::OID)
      sql += object_id;
    else if (named != names.end() && field.get_type() != Value_type::globalID)
      sql += "?" + std::to_string(named - names.begin() + 1);
    else {
      sql += "?" + std::to_string(static_cast<int>(names.size()) + 2 + place);
      kept.push_back(place);
    }
    sql += ",";
  }
  const std::string infinite_date = "?" + std::to_string(names.size() + 2 + fields.size());
  return sql + "(select max(" + to_date + ") from " + table + " where " + oid + " = " + object_id +
         " and " + to_date + " < " + infinite_date + ")," + infinite_date + ")";
}

namespace {

std::string update_trigger_text(const Table_definition& definition, const std::string& view)
{
  const std::string table = quote_name(definition.get_name());
  const std::string oid = quote_name(oid_field_of(definition));
  std::string sql = "create trigger " + quote_name(view + "_update") + " instead of update on " +
                    quote_name(view) + " begin update or ignore " + table + " set " + to_date +
                    " = gdb_transaction_time()" + " where " + oid + " = OLD." + oid + " and " +
                    to_date + current_range + "; replace into " + table + " (" +
                    column_list(definition) + " VALUES(";
  for (const Field_definition& field : definition.get_fields_()) {
    const bool kept =
        field.get_type() == Value_type::OID || field.get_type() == Value_type::globalID;
    sql += (kept ? "OLD." : "NEW.") + quote_name(field.get_name()) + ",";
  }
  return sql + "(select max(" + to_date + ") from " + table + " where " + oid + " = OLD." + oid +
         " and " + to_date + " < " + infinite + ")," + infinite + ");end;";
}

std::string delete_trigger_text(const Table_definition& definition, const std::string& view)
{
  const std::string table = quote_name(definition.get_name());
  const std::string oid = quote_name(oid_field_of(definition));
  return "create trigger " + quote_name(view + "_delete") + " instead of delete on " +
         quote_name(view) + " begin " + "delete from " + table + " where " + oid + "= OLD." + oid +
         " AND " + from_date +
         " between ( gdb_transaction_time() - 0.000001 ) and ( gdb_transaction_time() + "
         "0.000001 );" +
         "update " + table + " set " + to_date + " = gdb_transaction_time() where " + oid +
         " = OLD." + oid + " and " + to_date + current_range + "; end;";
}

// The view's three triggers, each unless it exists.
void set_triggers(std::shared_ptr<Database>& db, const Table_definition& definition,
                  const std::string& view)
{
  if (!trigger_exists(db, view + "_insert"))
    execute(db, insert_trigger_text(definition, view));
  if (!trigger_exists(db, view + "_update"))
    execute(db, update_trigger_text(definition, view));
  if (!trigger_exists(db, view + "_delete"))
    execute(db, delete_trigger_text(definition, view));
}

// A view name that is not cut belongs to its own table alone, which a
// peer's reading of the file looks for under it: a long-named table's view
// that took it moves to a name of its own, with its triggers. One left by
// a table that is gone or no longer tracked goes, as any view of the name
// went before.
void move_view_of_other_table(std::shared_ptr<Database>& db, const std::string& view,
                              const std::string& table)
{
  const std::string owner = table_of_edit_view(*db, view);
  if (owner.empty() || names_equal(owner, unquote_name(table)))
    return;
  bool tracked = false;
  Table_definition moved;
  {
    Cursor stored = db->query("select 1 from sqlite_master where type = 'table' and name = ?1 "
                              "collate nocase");
    stored.bind(1, owner);
    if (stored.next()) {
      moved = Details::Table_schema::describe(db, held_name(owner));
      tracked = moved.get_change_tracked();
    }
  }
  if (!tracked) {
    drop_view_named(db, view);
    return;
  }
  drop_view_named(db, find_table_view(*db, held_name(owner)));
  const std::string name = new_view_name(db, held_name(owner));
  execute(db, table_view_text(moved, name));
  set_triggers(db, moved, name);
}

} // namespace

std::string update_trigger_sql(const Table_definition& definition)
{
  return update_trigger_text(definition, view_of(definition));
}

std::string delete_trigger_sql(const Table_definition& definition)
{
  return delete_trigger_text(definition, view_of(definition));
}

void create_table_view(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  // Refused before anything moves. The check is of the fields, under any
  // name: a long name's cut need not be valid, its view is numbered then.
  table_view_text(definition, cut_table_view_name(definition.get_name()));
  if (!table_view_name_is_cut(definition.get_name()))
    move_view_of_other_table(db, view_of(definition), definition.get_name());
  execute(db, table_view_text(definition, new_view_name(db, definition.get_name())));
}

void set_trigger_for_insert(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  const std::string view = view_in_file(db, definition);
  if (!trigger_exists(db, view + "_insert"))
    execute(db, insert_trigger_text(definition, view));
}

void set_trigger_for_update(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  const std::string view = view_in_file(db, definition);
  if (!trigger_exists(db, view + "_update"))
    execute(db, update_trigger_text(definition, view));
}

void set_trigger_for_delete(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  const std::string view = view_in_file(db, definition);
  if (!trigger_exists(db, view + "_delete"))
    execute(db, delete_trigger_text(definition, view));
}

void setup_change_tracking(std::shared_ptr<Database>& db, const Table_definition& definition,
                           std::int32_t item_type)
{
  setup_change_tracking(db, definition, static_cast<Item_type>(item_type));
}

void setup_change_tracking(std::shared_ptr<Database>& db, const Table_definition& definition,
                           Item_type item_type)
{
  // A table is tracked with its view and all three triggers, or not at all.
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  drop_table_view(db, definition.get_name());
  create_table_view(db, definition);
  set_trigger_for_insert(db, definition);
  set_trigger_for_update(db, definition);
  set_trigger_for_delete(db, definition);
  db->add_to_replica_(definition, item_type);
  transaction->commit();
}

void drop_table_view(std::shared_ptr<Database>& db, const std::string& table)
{
  const std::string view = find_table_view(*db, table);
  if (!view.empty())
    drop_view_named(db, view);
}

void drop_edit_view(std::shared_ptr<Database>& db, const std::string& view)
{
  if (!view.empty())
    drop_view_named(db, view);
}

void disable_change_tracking(std::shared_ptr<Database>& db, const std::string& table)
{
  drop_table_view(db, table);
}

void drop_trigger(std::shared_ptr<Database>& db, const std::string& trigger)
{
  execute(db, "drop trigger if exists " + quote_name(trigger));
}

namespace {

std::string find_table_view_in(const Edit_views& views, const std::string& table)
{
  const std::string plain = unquote_name(table);
  // A name that is not cut is the table's view unless its text reads
  // another table; a cut or numbered one is the view whose text reads the
  // table (the one of the cut name before any other, else the first the
  // file holds), else the cut name of a text read nowhere (another
  // writer's).
  const Edit_views::View* own = views.named(cut_table_view_name(table));
  if (own != nullptr && !own->reads.empty() && names_equal(own->reads, plain))
    return own->name;
  if (table_view_name_is_cut(table))
    if (const Edit_views::View* reading = views.reading(plain))
      return reading->name;
  return own != nullptr && own->reads.empty() ? own->name : std::string();
}

} // namespace

std::string find_table_view(Database& db, const std::string& table)
{
  return find_table_view_in(*edit_views(db), table);
}

std::string table_of_edit_view(Database& db, const std::string& view)
{
  const std::shared_ptr<const Edit_views> views = edit_views(db);
  const Edit_views::View* stored = views->named(view);
  return stored != nullptr ? stored->reads : std::string();
}

std::string get_table_view(std::shared_ptr<Database>& db, const std::string& table)
{
  std::string view = find_table_view(*db, table);
  if (view.empty())
    throw Common::Internal_error_exception("", component);
  return view;
}

std::vector<std::string> get_change_tracked_tables(Database* db)
{
  std::vector<std::string> tables;
  {
    Cursor cursor = db->query(ct::GDB_TRACKED_TABLES_QUERY);
    while (cursor.next())
      tables.push_back(held_name(cursor["name"]));
  }
  // The query finds a short name's view by its name alone, and an older
  // release could give a 124-byte name's view to a longer table alike in
  // those bytes: such a table is described untracked, and listed so, or a
  // replica would take it in. One reading of the views serves every table,
  // inside a transaction too (where none is kept).
  const std::shared_ptr<const Edit_views> views = edit_views(*db);
  tables.erase(std::remove_if(tables.begin(), tables.end(),
                              [&views](const std::string& table) {
                                return find_table_view_in(*views, table).empty();
                              }),
               tables.end());
  return tables;
}

void update_change_tracking_update_triggers(std::shared_ptr<Database>& db)
{
  // A read-only file keeps the triggers it has.
  const auto* sqlite = dynamic_cast<const Sqlite_database*>(&db->connection());
  if (sqlite != nullptr && sqlite3_db_readonly(sqlite->handle(), "main") == 1)
    return;
  for (const std::string& table : db->list_(Database::table_item_type)) {
    const std::string view = find_table_view(*db, table);
    if (view.empty())
      continue;
    const Table_definition definition = Details::Table_schema::describe(db, table);
    const std::string sql = stored_trigger_text(update_trigger_text(definition, view));
    {
      Cursor stored =
          db->query("select sql from sqlite_master where type = 'trigger' and name = ?");
      stored.bind(1, view + "_update");
      if (stored.next() && static_cast<std::string>(stored["sql"]) == sql)
        continue;
    }
    // Never a view left without its update trigger.
    std::unique_ptr<Transaction> transaction = db->create_transaction();
    transaction->start();
    drop_trigger(db, view + "_update");
    execute(db, update_trigger_text(definition, view));
    transaction->commit();
  }
}

std::string change_query_sql(const Table_definition& definition,
                             Difference_cursor::Difference_type type, int& parameters)
{
  const std::string tq = quote_name(definition.get_name());
  const std::string oq = quote_name(oid_field_of(definition));
  const std::string& f = from_date;
  const std::string& e = to_date;
  const std::string a = ct::GDB_MAX_TO_DATE_ALIAS;
  std::string sql;
  switch (type) {
  case Difference_cursor::Difference_type::inserts: {
    const std::string m =
        "select " + oq + " from " + tq + " where " + f + " <=  ? AND " + e + " < " + infinite;
    const std::string b = "select " + oq + " from " + tq + " where " + f + " > ? " + " AND " + e +
                          " = " + infinite + " AND " + oq + " NOT IN (" + m + ")";
    sql = "select 1 from (" + b + ") B" + " JOIN " + tq + " A " + " ON A." + oq + " = " + "B." +
          oq + " AND A." + e + " = " + infinite;
    parameters = 2;
    break;
  }
  case Difference_cursor::Difference_type::updates: {
    const std::string b = "select " + oq + " from " + tq + " where " + f + " <= ? AND ? < " + e;
    sql = "select 1 from (" + b + ") B " + " JOIN " + tq + " A " + " ON A." + oq + " = " + "B." +
          oq + " AND A." + f + " > ? " + " AND A." + e + " = " + infinite;
    parameters = 3;
    break;
  }
  case Difference_cursor::Difference_type::deletes: {
    const std::string b = "select " + oq + ", max(" + e + ") AS " + a + ", min(" + f + ")" +
                          " from " + tq + " group by " + oq + " having max(" + e + ") < " +
                          infinite + " AND " + a + " > ? " + " AND min(" + f + ") <= ? ";
    sql = "select 1 FROM " + tq + " A JOIN(" + b + ") B " + " ON A." + oq + " = " + "B." + oq +
          " AND A." + e + " = B." + a + " AND A." + e + " < " + infinite;
    parameters = 2;
    break;
  }
  default:
    throw Invalid_argument_exception("Unknown difference type", component);
  }
  return sql;
}

bool get_table_has_changed(std::shared_ptr<Database>& db, const Table_definition& definition,
                           Difference_cursor::Difference_type type, const Common::Date_time& moment)
{
  if (!definition.get_change_tracked())
    return false;
  int parameters = 0;
  const std::string sql = change_query_sql(definition, type, parameters);
  return change_query_finds_row(db, sql, parameters, moment);
}

bool change_query_finds_row(std::shared_ptr<Database>& db, const std::string& sql, int parameters,
                            const Common::Date_time& moment)
{
  // Asked again and again of the same tables (every sync round, of every
  // table of the replica), so the compiled query is kept by the connection.
  std::unique_ptr<Database_command> command = db->create_database_command_();
  command->set_sql(sql);
  command->reuse_compiled_table_statement();
  command->prepare(Database_command::Type::query, nullptr);
  Cursor cursor(command);
  // The version columns hold day numbers; a moment bound as date text
  // (as a GeoPackage stores dates) would sort after every one of them.
  for (int i = 1; i <= parameters; ++i)
    cursor.bind(i, moment.to_julian_date());
  return cursor.next();
}

Common::Date_time get_maximum_write_time(Database* db, const std::string& table)
{
  Cursor cursor = db->query(ct::write_time_query(table));
  if (cursor.next() && !cursor["last_write_time"].is_null())
    return cursor["last_write_time"];
  return Common::Date_time::from_time_t(0);
}

Common::Date_time get_maximum_write_time(Database* db)
{
  Common::Date_time latest = Common::Date_time::from_time_t(0);
  for (const std::string& table : get_change_tracked_tables(db)) {
    const Common::Date_time moment = get_maximum_write_time(db, unquote_name(table));
    if (latest < moment)
      latest = moment;
  }
  return latest;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
