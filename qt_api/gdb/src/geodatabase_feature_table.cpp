// A local feature table: binding to a geodatabase's source, the schema
// read from the stored layer JSON, and the id queries.
#include "qt_api/geodatabase_feature_table.h"

#include "geodatabase_feature_table_impl.h"
#include "shape_file_rows.h"
#include "geodatabase_helpers.h"
#include "geodatabase_feature_impl.h"
#include "qt_api/internal/feature_result_impl.h"
#include "geodatabase_feature_table_iterator_impl.h"
#include "row_attributes.h"
#include "table_description.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table_iterator.h"
#include "qt_api/geometry/geometry.h"

#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table.h"
#include "qt_api/json_conversion.h"
#include "qt_api/spatial_reference_impl.h"
#include "qt_api/symbols/renderer.h"
#include "qt_api/internal/utf8_text.h"

#include "common/exception.h"

#include <QCoreApplication>
#include <QtConcurrent>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace Gavlin {

namespace {

// The rows of the ids: a run of consecutive ids, what an id query mostly
// hands out, as a range, which SQLite reads without parsing a long list;
// its bounds are bound, so that every run's query is the same text and its
// compiled statement is kept for the next one.
struct Id_list_where {
  std::string text;
  bool range = false;
  long long first = 0;
  long long last = 0;
  // The bounds of a range, after the query is made.
  void bind(gdb::Cursor& cursor) const
  {
    if (!range)
      return;
    cursor.bind(1, first);
    cursor.bind(2, last);
  }
};

// Sorted ids with gaps. The ids a window hands out come in runs (the rows
// of one stretch of a grid): each run of three or more is a range, which
// SQLite walks from one seek, and the ids between runs an IN list. A block
// of a thousand ids in forty runs is then forty ranges, not a thousand
// numbers that SQLite parses, sorts into a temporary index and looks up one
// by one. The terms go in rising order, which SQLite reads them in: the
// rows come in id order, as from one IN list. Ids in more pieces than
// max_id_terms are one IN list as before: each OR is a level of SQLite's
// expression tree, whose depth is bounded, and a long whole list of ids
// (existing_ids) may have thousands of runs.
constexpr std::size_t max_id_terms = 64;

std::string id_in_list(const std::string& oid_field, const std::vector<qint64>& sorted)
{
  std::string where = oid_field + " IN (";
  for (std::size_t i = 0; i < sorted.size(); ++i)
    where += (i == 0 ? "" : ", ") + std::to_string(sorted[i]);
  return where + ")";
}

std::string id_runs_where(const std::string& oid_field, const std::vector<qint64>& sorted)
{
  std::vector<std::string> terms;
  std::string alone;
  const auto end_alone = [&] {
    if (!alone.empty())
      terms.push_back(oid_field + " IN (" + alone + ")");
    alone.clear();
  };
  for (std::size_t first = 0; first < sorted.size();) {
    std::size_t last = first;
    while (last + 1 < sorted.size() && sorted[last + 1] == sorted[last] + 1)
      ++last;
    if (last - first >= 2) {
      end_alone();
      if (terms.size() + 2 > max_id_terms)
        return id_in_list(oid_field, sorted);
      terms.push_back(oid_field + " BETWEEN " + std::to_string(sorted[first]) + " AND " + std::to_string(sorted[last]));
    } else {
      for (std::size_t at = first; at <= last; ++at)
        alone += (alone.empty() ? "" : ", ") + std::to_string(sorted[at]);
    }
    first = last + 1;
  }
  end_alone();
  if (terms.size() == 1)
    return terms.front();
  std::string where = "(";
  for (std::size_t i = 0; i < terms.size(); ++i)
    where += (i == 0 ? "" : " OR ") + terms[i];
  return where + ")";
}

Id_list_where id_list_where(const std::string& oid_field, QList<qint64>::const_iterator begin,
                            QList<qint64>::const_iterator end)
{
  const auto range = [&oid_field](long long first, long long last) {
    return Id_list_where{oid_field + " BETWEEN ?1 AND ?2", true, first, last};
  };
  // A run already in order is read as it stands, without a sorted copy.
  bool consecutive = begin != end;
  for (auto at = begin; consecutive && at + 1 != end; ++at)
    consecutive = *at < *(at + 1) && id_steps(*at, *(at + 1)) == 1;
  if (consecutive)
    return range(*begin, *(end - 1));
  std::vector<qint64> sorted(begin, end);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (id_steps(sorted.front(), sorted.back()) == sorted.size() - 1)
    return range(sorted.front(), sorted.back());
  return Id_list_where{id_runs_where(oid_field, sorted)};
}

// The rows of rising ids that a condition picked, read by the condition
// over their range: SQLite walks the range and tests each row itself,
// where an IN list is parsed anew for every block, sorted into a
// temporary index and looked up id by id, which cost as much again as
// the rows. Rows the condition picks now that were not picked then (an
// edit between the two) are passed over; those it no longer picks are read
// on their own by the caller, as any missing row.
Id_list_where condition_range_where(const std::string& oid_field, const std::string& condition,
                                    QList<qint64>::const_iterator begin, QList<qint64>::const_iterator end)
{
  // A run is read as a range of its own, whatever picked it.
  if (condition.empty() || begin == end ||
      (*begin <= *(end - 1) && id_steps(*begin, *(end - 1)) == static_cast<unsigned long long>(end - begin - 1)) ||
      !std::is_sorted(begin, end) || std::adjacent_find(begin, end) != end)
    return Id_list_where{};
  // The line break ends a comment the condition may close with.
  return Id_list_where{"(" + condition + "\n) AND " + oid_field + " BETWEEN ?1 AND ?2", true, *begin, *(end - 1)};
}

// The bytes of a block of large shapes are let go; those of usual ones
// stay for the next block.
void let_large_shape_bytes_go(std::vector<unsigned char>& shape_bytes) noexcept
{
  constexpr std::size_t kept_shape_bytes = std::size_t(1) << 20;
  if (shape_bytes.capacity() > kept_shape_bytes)
    std::vector<unsigned char>().swap(shape_bytes);
}

} // namespace

// Empties block for the rows of reader, keeping its storage.
void Geodatabase_feature_table_impl::start_block(Read_block& block, const Row_reader& reader)
{
  // The names of the last block, mostly the same, are kept.
  const auto same_name = [](const Row_reader::Column& column, const std::string& name) { return column.name == name; };
  if (!block.names || !std::equal(reader.columns.cbegin(), reader.columns.cend(), block.names->cbegin(),
                                  block.names->cend(), same_name)) {
    auto names = std::make_shared<std::vector<std::string>>();
    names->reserve(reader.columns.size());
    for (const Row_reader::Column& column : reader.columns)
      names->push_back(column.name);
    block.names = std::move(names);
  }
  block.values.clear();
  block.texts.clear();
  let_large_shape_bytes_go(block.shape_bytes);
  block.shape_bytes.clear();
  block.shape_reader = reader.shape_reader;
  block.spatial_reference = reader.spatial_reference;
  block.table = reader.table;
}

namespace {

using Read_block = Geodatabase_feature_table_impl::Read_block;

// The storage of emptied blocks a thread keeps, and its bytes.
struct Spare_blocks {
  std::vector<Read_block> blocks;
  std::size_t bytes = 0;
  // A query's list of ids, its storage kept for the next one's.
  QList<qint64> ids;
  // Set once the thread read ahead itself: only such a thread keeps what
  // it lets go, so a worker that only walks or ends results holds nothing.
  bool reads_ahead = false;
  ~Spare_blocks();
};

// Set once the thread's spare blocks went, at its end: a block let go
// after that (by an object that ends with the process) just goes.
thread_local bool spare_blocks_gone = false;

Spare_blocks::~Spare_blocks() { spare_blocks_gone = true; }

Spare_blocks* spare_blocks()
{
  if (spare_blocks_gone)
    return nullptr;
  thread_local Spare_blocks spares;
  return &spares;
}

std::size_t capacity_of(const Read_block& block)
{
  return block.rows.capacity() * sizeof(Geodatabase_feature_table_impl::Read_row) +
         block.values.capacity() * sizeof(Read_value) + block.texts.capacity() + block.shape_bytes.capacity();
}

} // namespace

Read_block Geodatabase_feature_table_impl::spare_block()
{
  Spare_blocks* spares = spare_blocks();
  if (!spares)
    return Read_block();
  spares->reads_ahead = true;
  if (spares->blocks.empty())
    return Read_block();
  Read_block block = std::move(spares->blocks.back());
  spares->blocks.pop_back();
  spares->bytes -= capacity_of(block);
  return block;
}

// The spares hold what one query's read-ahead may, so that the next fits.
static_assert(Geodatabase_feature_table_impl::spare_block_budget ==
                  Geodatabase_feature_table_iterator_impl::queried_rows_budget,
              "a thread keeps as much spare storage as a query reads ahead");

void Geodatabase_feature_table_impl::keep_spare(Read_block& block) noexcept
{
  Read_block emptied = std::move(block);
  block = Read_block();
  // Nothing of the rows stays: not their shapes, nor what they shared.
  emptied.rows.clear();
  emptied.values.clear();
  emptied.texts.clear();
  emptied.shape_bytes.clear();
  // Bytes the next read would let go at once are not kept meanwhile.
  let_large_shape_bytes_go(emptied.shape_bytes);
  emptied.names.reset();
  emptied.shape_reader.reset();
  emptied.spatial_reference.reset();
  emptied.table = nullptr;
  // A block taken from (its storage moved on) has none worth keeping.
  if (emptied.rows.capacity() == 0 && emptied.values.capacity() == 0 && emptied.shape_bytes.capacity() == 0)
    return;
  const std::size_t bytes = capacity_of(emptied);
  Spare_blocks* spares = spare_blocks();
  if (!spares || !spares->reads_ahead || spares->bytes + bytes > spare_block_budget)
    return;
  // Called by destructors: storage that cannot be kept just goes.
  try {
    spares->blocks.push_back(std::move(emptied));
    spares->bytes += bytes;
  } catch (const std::bad_alloc&) {
    return;
  }
}

void Geodatabase_feature_table_impl::keep_spares(std::vector<Read_block>& blocks) noexcept
{
  for (Read_block& block : blocks)
    keep_spare(block);
  blocks.clear();
}

std::size_t Geodatabase_feature_table_impl::spare_block_bytes()
{
  const Spare_blocks* spares = spare_blocks();
  return spares ? spares->bytes : 0;
}

QList<qint64> Geodatabase_feature_table_impl::spare_ids()
{
  Spare_blocks* spares = spare_blocks();
  if (!spares)
    return QList<qint64>();
  spares->reads_ahead = true;
  QList<qint64> ids;
  ids.swap(spares->ids);
  // Erased, not cleared: clearing would let the storage go with the ids.
  if (!ids.isEmpty())
    ids.erase(ids.begin(), ids.end());
  return ids;
}

void Geodatabase_feature_table_impl::keep_spare_ids(QList<qint64>& ids) noexcept
{
  QList<qint64> kept;
  kept.swap(ids);
  // A list another still reads is not emptied under it.
  if (kept.isEmpty() || !kept.isDetached() || kept.size() > spare_ids_count)
    return;
  Spare_blocks* spares = spare_blocks();
  if (!spares || !spares->reads_ahead || spares->ids.size() >= kept.size())
    return;
  spares->ids.swap(kept);
}

Geodatabase_feature_table_impl::Geodatabase_feature_table_impl(std::shared_ptr<Data_source> source, Geodatabase* owner,
                                                               QObject* parent)
    : Feature_table_impl(std::move(source), parent), credentials(new UserCredentials(this)), geodatabase(owner)
{
}

GeodatabaseFeatureTable* Geodatabase_feature_table_impl::public_table() const
{
  return qobject_cast<GeodatabaseFeatureTable*>(parent());
}

Feature* Geodatabase_feature_table_impl::feature(const qint64& id, const QList<Field>& fields) const
{
  if (id == -1 || !data_source_)
    return nullptr;
  try {
    const auto connection = data_source_->lock_connection();
    gdb::Query_filter filter;
    filter.set_where_clause(gdb::quote_name(data_source_->get_oid_field_name()) + " = " + std::to_string(id));
    gdb::Cursor cursor = data_source_->query(filter);
    cursor.reset();
    if (!cursor.next())
      return nullptr;
    GeodatabaseFeature* feature = row_to_feature(cursor, fields, true);
    if (feature)
      feature->featureState().id = id;
    return feature;
  } catch (...) {
    return nullptr;
  }
}

namespace {

// The SQLite connection of the source's table; null for any other kind.
sqlite3* sqlite_handle_of(const Data_source& source)
{
  const std::shared_ptr<gdb::Table>& table = source.get_table();
  if (!table || !table->get_database_())
    return nullptr;
  const auto* sqlite = dynamic_cast<const gdb::Sqlite_database*>(&table->get_database_()->connection());
  return sqlite ? sqlite->handle() : nullptr;
}

// The next word of a statement's text from at on: a name in any of
// SQLite's quotes, unquoted, or a run of name characters; empty at the end
// or at any other character. at moves past it.
std::string next_sql_word(const std::string& sql, std::size_t& at)
{
  while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
    ++at;
  if (at >= sql.size())
    return std::string();
  const char first = sql[at];
  const char close = first == '[' ? ']' : first;
  std::string word;
  if (first == '"' || first == '`' || first == '\'' || first == '[') {
    for (++at; at < sql.size(); ++at) {
      if (sql[at] == close) {
        // A doubled quote stands for one, inside the name.
        if (close == ']' || at + 1 >= sql.size() || sql[at + 1] != close)
          break;
        ++at;
      }
      word += sql[at];
    }
    ++at;
    return word;
  }
  for (; at < sql.size(); ++at) {
    const auto c = static_cast<unsigned char>(sql[at]);
    if (!(std::isalnum(c) || c == '_' || c == '$' || c >= 0x80))
      break;
    word += sql[at];
  }
  return word;
}

// The single argument of a module's statement from at on, the parenthesis
// opening it: the quoted literal as written, its inner quotes doubled.
// Empty for anything but one literal alone.
std::string quoted_module_argument(const std::string& sql, std::size_t at)
{
  const auto skip_blanks = [&sql, &at] {
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
      ++at;
  };
  skip_blanks();
  if (at >= sql.size() || sql[at] != '(')
    return std::string();
  ++at;
  skip_blanks();
  if (at >= sql.size() || (sql[at] != '\'' && sql[at] != '"'))
    return std::string();
  const char quote = sql[at];
  const std::size_t start = at;
  for (++at; at < sql.size(); ++at) {
    if (sql[at] != quote)
      continue;
    if (at + 1 < sql.size() && sql[at + 1] == quote) {
      ++at;
      continue;
    }
    break;
  }
  if (at >= sql.size())
    return std::string();
  const std::size_t end = ++at;
  skip_blanks();
  if (at >= sql.size() || sql[at] != ')')
    return std::string();
  return sql.substr(start, end - start);
}

// Whether the table a statement of this connection names is a shape file
// set read through the "SHAPEFILE" module. SQLite looks an unqualified name
// up in the temporary schema before the main one, either of which may hold
// a view or table of that name; it keeps a virtual table's statement as
// "CREATE VIRTUAL TABLE <name> USING <module>(...)". A table found
// elsewhere is told as none. 1 when it is, 0 when not, -1 when it could
// not be told. argument, when given, is set to the module's first argument
// as written (a quoted literal), or left empty when the statement gives
// the module anything else.
int reads_a_shape_file_set(sqlite3* handle, const std::string& table, std::string* argument = nullptr)
{
  static const char query[] = "SELECT sql FROM (SELECT 0 AS place, name, type, sql FROM temp.sqlite_master"
                              " UNION ALL SELECT 1, name, type, sql FROM main.sqlite_master)"
                              " WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view') ORDER BY place LIMIT 1";
  sqlite3_stmt* statement = nullptr;
  int step = SQLITE_ERROR;
  std::string sql;
  if (sqlite3_prepare_v2(handle, query, -1, &statement, nullptr) == SQLITE_OK) {
    const std::string name = gdb::unquote_name(table);
    sqlite3_bind_text(statement, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    step = sqlite3_step(statement);
    if (step == SQLITE_ROW) {
      if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
        sql = text;
      step = SQLITE_DONE;
    }
  }
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE)
    return -1;
  std::size_t at = 0;
  for (const char* keyword : {"CREATE", "VIRTUAL", "TABLE"})
    if (sqlite3_stricmp(next_sql_word(sql, at).c_str(), keyword) != 0)
      return 0;
  next_sql_word(sql, at);
  // A schema before the name.
  if (at < sql.size() && sql[at] == '.') {
    ++at;
    next_sql_word(sql, at);
  }
  if (sqlite3_stricmp(next_sql_word(sql, at).c_str(), "USING") != 0)
    return 0;
  if (sqlite3_stricmp(next_sql_word(sql, at).c_str(), "SHAPEFILE") != 0)
    return 0;
  if (argument)
    *argument = quoted_module_argument(sql, at);
  return 1;
}

// The condition of a query of every row.
const char every_row_condition[] = "1 = 1";

// Whether the id column is the table's row id: SQLite walks a table in its
// row ids' order, so from any id on in id order without sorting, and hands
// out every row of a whole-table read so. Asked of SQLite itself, which
// reads such a column as the row id (opcode Rowid) and any other from the
// row's record (Column): a key declared descending or of a type other than
// INTEGER is a column of its own, stored in the row ids' order, and a table
// without row ids is read by its key, its key read as a column. A virtual
// table's columns are its module's (VColumn): of those, a shape file set's
// first column, FID, is its record's number, which is also its row id; the
// module hands out a whole-table read from the first record to the last
// and a range of FIDs rising, the records the attribute file marks deleted
// too (a record the shape file gives no bytes fails to read its shape, and
// a read of it stops there: the one pass then falls back on the ids
// first). 1 when it is, 0 when not, -1 when it could not be told (the
// schema locked by another connection of the shared cache, say);
// shape_file_set, when given, is set to whether the table was told to be
// such a set.
int id_is_the_row_id(sqlite3* handle, const std::string& table, const std::string& oid_field,
                     bool* shape_file_set = nullptr)
{
  // The table's own pages, not an index's, which would read the row id
  // through another opcode.
  const std::string sql =
      "EXPLAIN SELECT " + gdb::quote_name(oid_field) + " FROM " + gdb::requoted_name(table) + " NOT INDEXED";
  sqlite3_stmt* statement = nullptr;
  int step = SQLITE_ERROR;
  bool row_id = false;
  bool column = false;
  bool first_module_column = false;
  bool other_module_column = false;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      const auto* opcode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      if (!opcode)
        continue;
      row_id = row_id || std::strcmp(opcode, "Rowid") == 0;
      column = column || std::strcmp(opcode, "Column") == 0;
      if (std::strcmp(opcode, "VColumn") == 0) {
        // Its second operand is the column's place.
        const bool first = sqlite3_column_int64(statement, 3) == 0;
        first_module_column = first_module_column || first;
        other_module_column = other_module_column || !first;
      }
    }
  }
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE)
    return -1;
  if (first_module_column && !other_module_column && !row_id && !column) {
    const int set = reads_a_shape_file_set(handle, table);
    if (shape_file_set)
      *shape_file_set = set == 1;
    return set;
  }
  return row_id && !column && !first_module_column && !other_module_column ? 1 : 0;
}

} // namespace

bool Geodatabase_feature_table_impl::rows_come_in_id_order() const
{
  const int known = ids_walk_in_order.load(std::memory_order_acquire);
  if (known >= 0)
    return known == 1;
  // Until it is told, the table is read by the range, as any table, and
  // asked again with the next block.
  const int in_order = id_order_now_();
  if (in_order >= 0)
    ids_walk_in_order.store(in_order, std::memory_order_release);
  return in_order == 1;
}

int Geodatabase_feature_table_impl::id_order_now_(bool* shape_file_set) const
{
  int in_order = -1;
  try {
    const auto connection = data_source_->lock_connection();
    const std::shared_ptr<gdb::Table>& table = data_source_->get_table();
    sqlite3* handle = sqlite_handle_of(*data_source_);
    // A tracked table is read through its edit view, which is no table.
    if (!handle || !table || table->describe().get_change_tracked())
      in_order = 0;
    else
      in_order =
          id_is_the_row_id(handle, table->describe().get_name(), data_source_->get_oid_field_name(), shape_file_set);
  } catch (...) {
    in_order = -1;
  }
  return in_order;
}

void Geodatabase_feature_table_impl::rows_of(const QList<qint64>& ids, int from, int count, const QList<Field>& fields,
                                             Read_block& block, const std::string& condition) const
{
  // The rows' storage stays for the next block.
  std::size_t used = 0;
  from = std::max(from, 0);
  count = std::min(count, ids.size() - from);
  if (count > 0 && data_source_) {
    const auto begin = ids.cbegin() + from;
    const auto end = begin + count;
    // Quoted: the name may need it ("the fid").
    const std::string oid_field = gdb::quote_name(data_source_->get_oid_field_name());
    Id_list_where where = condition_range_where(oid_field, condition, begin, end);
    const bool check_ids = where.range;
    if (!check_ids)
      where = id_list_where(oid_field, begin, end);
    // The rows of a run of ids, where the table walks its ids in order,
    // are read from the run's first id on and no further than its last:
    // SQLite then tests no end of the range on every row it steps, about a
    // tenth of stepping one. Every id of the run is a row of it, so no row
    // is passed over.
    const bool from_first = where.range && !check_ids && rows_come_in_id_order();
    try {
      // Every row is read before the lock goes: no statement stays open.
      const auto connection = data_source_->lock_connection();
      gdb::Query_filter filter;
      if (from_first) {
        filter.set_where_clause(oid_field + " >= ?1");
        filter.set_order_by(oid_field);
      } else {
        filter.set_where_clause(where.text);
      }
      gdb::Cursor cursor = data_source_->query(filter);
      cursor.reset();
      if (from_first)
        cursor.bind(1, where.first);
      else
        where.bind(cursor);
      const Row_reader reader = row_reader(cursor, fields, true);
      start_block(block, reader);
      // The block's many engine calls re-enter the connection's own lock.
      const auto hold = cursor.hold_connection();
      while (cursor.next()) {
        const qint64 id = cursor.get_id();
        if (from_first && id > where.last)
          break;
        if (check_ids && !std::binary_search(begin, end, id))
          continue;
        if (used == block.rows.size())
          block.rows.emplace_back();
        Read_row& row = block.rows[used];
        row.id = id;
        if (read_row(reader, block, row, true))
          ++used;
      }
    } catch (...) {
      // The caller reads what is missing one by one.
    }
  }
  block.rows.resize(used);
}

namespace {

// What PRAGMA data_version answers; -1 when it cannot be read.
long long data_version_of(sqlite3* handle)
{
  sqlite3_stmt* statement = nullptr;
  long long version = -1;
  if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    version = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return version;
}

// Each id above the one before it.
bool rises_strictly(const QList<qint64>& ids)
{
  return std::adjacent_find(ids.cbegin(), ids.cend(), std::greater_equal<qint64>()) == ids.cend();
}

// The bytes a block of rows holds on to.
std::size_t bytes_of(const Geodatabase_feature_table_impl::Read_block& block)
{
  return block.rows.size() * sizeof(Geodatabase_feature_table_impl::Read_row) +
         block.values.size() * sizeof(Read_value) + block.texts.size() + block.shape_bytes.size();
}

} // namespace

bool Geodatabase_feature_table_impl::read_moment(Read_moment& moment) const
{
  if (!data_source_)
    return false;
  const auto connection = data_source_->lock_connection();
  sqlite3* handle = sqlite_handle_of(*data_source_);
  if (!handle || sqlite3_get_autocommit(handle) == 0)
    return false;
  moment.data_version = data_version_of(handle);
  moment.changes = sqlite3_total_changes64(handle);
  return moment.data_version != -1;
}

bool Geodatabase_feature_table_impl::unchanged_since(const Read_moment& moment) const
{
  Read_moment now;
  return read_moment(now) && now.changes == moment.changes && now.data_version == moment.data_version;
}

bool Geodatabase_feature_table_impl::read_queried_rows(const std::string& condition, const QList<Field>& fields,
                                                       int block_ids, std::size_t budget, Queried_rows& queried,
                                                       bool ids_rise) const
{
  queried = Queried_rows();
  if (condition.empty())
    return false;
  // The statement of rows_of without its range: the same rows, read the
  // same way.
  gdb::Query_filter filter;
  filter.set_where_clause(condition);
  return read_queried_rows_(filter, condition, fields, block_ids, budget, queried, ids_rise);
}

bool Geodatabase_feature_table_impl::read_queried_rows(gdb::Query_filter& filter, const QList<Field>& fields,
                                                       int block_ids, std::size_t budget, Queried_rows& queried) const
{
  queried = Queried_rows();
  return read_queried_rows_(filter, std::string(), fields, block_ids, budget, queried, false);
}

bool Geodatabase_feature_table_impl::read_queried_rows_(gdb::Query_filter& filter, const std::string& condition,
                                                        const QList<Field>& fields, int block_ids, std::size_t budget,
                                                        Queried_rows& queried, bool ids_rise) const
{
  if (block_ids <= 0 || !data_source_)
    return false;
  queried.ids = spare_ids();
  try {
    const auto connection = data_source_->lock_connection();
    if (!read_moment(queried.taken_at))
      return false;
    gdb::Cursor cursor = data_source_->query(filter);
    cursor.reset();
    const Row_reader reader = row_reader(cursor, fields, true);
    std::size_t held = 0;
    bool reading = true;
    // The pass's many engine calls re-enter the connection's own lock.
    const auto hold = cursor.hold_connection();
    while (cursor.next()) {
      const qint64 id = cursor.get_id();
      // The budget is looked at between blocks: a block is whole or not read.
      if (reading && queried.ids.size() % block_ids == 0) {
        if (!queried.blocks.empty())
          held += bytes_of(queried.blocks.back());
        reading = held < budget;
        // The rest of the ids, rising, are read alone from the last one
        // on: the rows' values are not taken apart for ids only.
        if (!reading && ids_rise) {
          ids_after_(condition, queried.ids.back(), queried.ids);
          break;
        }
        if (reading) {
          queried.blocks.push_back(spare_block());
          Read_block& block = queried.blocks.back();
          start_block(block, reader);
          // A block mostly takes what the one before it took: its buffers
          // are not grown value by value.
          const std::size_t rows = static_cast<std::size_t>(block_ids);
          block.rows.reserve(rows);
          if (queried.blocks.size() == 1) {
            block.values.reserve(rows * reader.columns.size());
          } else {
            const Read_block& before = queried.blocks[queried.blocks.size() - 2];
            block.values.reserve(before.values.size());
            block.texts.reserve(before.texts.size());
            block.shape_bytes.reserve(before.shape_bytes.size());
          }
        }
      }
      queried.ids.append(id);
      if (!reading)
        continue;
      Read_block& block = queried.blocks.back();
      Read_row& row = block.rows.emplace_back();
      row.id = id;
      // A row that cannot be read is missing from its block, and read on
      // its own when asked for, as from rows_of.
      if (!read_row(reader, block, row, true))
        block.rows.pop_back();
    }
  } catch (...) {
    // The caller runs the query again the usual way, which tells why.
    keep_spares(queried.blocks);
    queried = Queried_rows();
    return false;
  }
  return true;
}

std::unique_ptr<Shape_file_rows> Geodatabase_feature_table_impl::shape_file_rows(const QList<Field>& fields,
                                                                                 Read_moment& moment) const
{
  if (!data_source_)
    return nullptr;
  try {
    const auto connection = data_source_->lock_connection();
    const std::shared_ptr<gdb::Table>& table = data_source_->get_table();
    sqlite3* handle = sqlite_handle_of(*data_source_);
    if (!handle || !table)
      return nullptr;
    const gdb::Table_definition& definition = table->describe();
    // The ids the statement hands out are the FIDs, the set's record numbers.
    if (definition.get_change_tracked() || definition.get_fields_().empty() ||
        definition.get_fields_().front().get_name() != data_source_->get_oid_field_name())
      return nullptr;
    std::string argument;
    if (reads_a_shape_file_set(handle, definition.get_name(), &argument) != 1 || argument.empty() ||
        !read_moment(moment))
      return nullptr;
    // What the statement's rows would be read by: the same attributes, in
    // the same order, and the same shape decoding.
    gdb::Query_filter filter;
    filter.set_where_clause(every_row_condition);
    gdb::Cursor cursor = data_source_->query(filter);
    cursor.reset();
    return Shape_file_rows::open(handle, definition.get_name(), argument, definition, row_reader(cursor, fields, true));
  } catch (...) {
    return nullptr;
  }
}

void Geodatabase_feature_table_impl::ids_after_(const std::string& condition, qint64 last, QList<qint64>& ids) const
{
  // The ids past the kept rows are told from the key's order alone, and
  // another connection may have made the table again since that order was
  // first asked (with a key that is no row id): it is asked again here, in
  // the walk's own read. Any doubt sends the query the usual way.
  bool shape_file_set = false;
  const int in_order = id_order_now_(&shape_file_set);
  if (in_order != 1) {
    if (in_order == 0)
      ids_walk_in_order.store(0, std::memory_order_release);
    throw std::runtime_error("The table's rows no longer come in id order");
  }
  const std::string oid = gdb::quote_name(data_source_->get_oid_field_name());
  // The line break ends a comment the condition may close with.
  const std::string where = "(" + condition + "\n) AND " + oid + " > ?1";
  // Counted first: one step tells a run without a gap, where each id
  // stepped on its own costs a step of SQLite's. The run ends at the
  // table's last id, which SQLite finds in the id's index; as many rows
  // as ids up to it are all of them. Stepped when it cannot be told so.
  const auto counted_run = [&] {
    gdb::Query_filter top;
    top.set_subfields("max(" + oid + ") AS run_last");
    gdb::Cursor highest = data_source_->query(top);
    if (!highest.next())
      return false;
    const long long run_last = highest["run_last"];
    // A shape file set's FIDs are its record numbers, each of them a row
    // (a deleted record's and an empty shape's too): the rows of every
    // record past last are as many as the FIDs up to the last one, without
    // counting them row by row.
    if (condition == every_row_condition && run_last > last && shape_file_set) {
      const unsigned long long rows = id_steps(last, run_last);
      if (rows > static_cast<unsigned long long>(std::numeric_limits<int>::max() - ids.size()))
        return false;
      ids.reserve(ids.size() + static_cast<int>(rows));
      for (unsigned long long step = 1; step <= rows; ++step)
        ids.append(last + static_cast<long long>(step));
      return true;
    }
    gdb::Query_filter count;
    count.set_subfields("count(*) AS run_count");
    count.set_where_clause(where);
    gdb::Cursor cursor = data_source_->query(count);
    cursor.reset();
    cursor.bind(1, last);
    if (!cursor.next())
      return false;
    const long long rows = cursor["run_count"];
    if (rows == 0)
      return true;
    if (rows < 0 || rows > std::numeric_limits<int>::max() - ids.size() || run_last <= last ||
        id_steps(last, run_last) != static_cast<unsigned long long>(rows))
      return false;
    ids.reserve(ids.size() + static_cast<int>(rows));
    // Stepped from last: the run may end at the largest id.
    for (long long step = 1; step <= rows; ++step)
      ids.append(last + step);
    return true;
  };
  if (counted_run())
    return;
  gdb::Query_filter filter;
  filter.set_subfields(oid + " AS run_id");
  filter.set_where_clause(where);
  gdb::Cursor cursor = data_source_->query(filter);
  cursor.reset();
  cursor.bind(1, last);
  const gdb::Bound_row_value& id = cursor["run_id"];
  const auto hold = cursor.hold_connection();
  while (cursor.next())
    ids.append(static_cast<long long>(id));
}

QList<qint64> Geodatabase_feature_table_impl::existing_ids(const QList<qint64>& ids) const
{
  QList<qint64> found;
  if (ids.isEmpty() || !data_source_)
    return found;
  try {
    const auto connection = data_source_->lock_connection();
    QList<qint64> wanted;
    wanted.reserve(ids.size());
    for (const qint64 id : ids)
      wanted.append(data_source_->get_table()->check_negative_id(id));
    // Only the ids: the rows are read when their features are.
    const std::string& oid_field = data_source_->get_table()->describe().get_field_name(gdb::Value_type::OID);
    gdb::Query_filter filter;
    filter.set_subfields(gdb::quote_name(oid_field));
    const Id_list_where where =
        id_list_where(gdb::quote_name(data_source_->get_oid_field_name()), wanted.cbegin(), wanted.cend());
    filter.set_where_clause(where.text);
    gdb::Cursor cursor = data_source_->query(filter);
    cursor.reset();
    where.bind(cursor);
    const gdb::Bound_row_value& id = cursor.field_column(oid_field);
    const auto hold = cursor.hold_connection();
    while (cursor.next())
      found.append(static_cast<long long>(id));
  } catch (const std::exception&) {
    // The ids found so far are answered; the caller reads the others one by one.
    qCWarning(gdb_table_log).noquote()
        << QStringLiteral("The ids of %1 could not be looked up: %2").arg(table_name(), current_exception_reason());
  }
  return found;
}

bool Geodatabase_feature_table_impl::ids_as_checked(const QList<qint64>& ids) const
{
  if (ids.isEmpty() || !data_source_)
    return false;
  try {
    const auto connection = data_source_->lock_connection();
    const std::shared_ptr<gdb::Table>& table = data_source_->get_table();
    for (int i = 0; i < ids.size(); ++i) {
      if (i > 0 && ids.at(i) <= ids.at(i - 1))
        return false;
      if (table->check_negative_id(ids.at(i)) != ids.at(i))
        return false;
    }
  } catch (...) {
    return false;
  }
  return true;
}

FeatureTableIterator* Geodatabase_feature_table_impl::features(const QList<qint64>& ids) const
{
  auto* iterator = new GeodatabaseFeatureTableIterator(public_table(), ids);
  iterator->setParent(const_cast<Geodatabase_feature_table_impl*>(this));
  return iterator;
}

GeodatabaseFeature* Geodatabase_feature_table_impl::row_to_feature(gdb::Cursor& cursor, const QList<Field>& fields,
                                                                   bool with_geometry) const
{
  const Row_reader reader = row_reader(cursor, fields, with_geometry);
  Read_block block;
  start_block(block, reader);
  Read_row row;
  // Only the shape's error names the row.
  if (reader.geometry) {
    try {
      row.id = cursor.get_id();
    } catch (...) {
      // No readable id: the shape's error then names no row.
    }
  }
  if (!read_row(reader, block, row))
    return nullptr;
  return feature_of(block, row);
}

Geodatabase_feature_table_impl::Row_reader
Geodatabase_feature_table_impl::row_reader(gdb::Cursor& cursor, const QList<Field>& fields, bool with_geometry) const
{
  Row_reader reader;
  reader.table = public_table();
  const auto* source =
      dynamic_cast<const Wexo_ostrel::Map_renderer::Feature_cache::Feature_source*>(data_source_.get());
  if (with_geometry && source && !source->get_geometry_field_name().empty()) {
    try {
      reader.geometry = &cursor.field_column(source->get_geometry_field_name());
      reader.spatial_reference = std::make_shared<Spatial_reference_impl>(source->get_spatial_reference());
    } catch (...) {
      reader.geometry = nullptr;
    }
  }
  if (reader.geometry) {
    try {
      reader.shape_reader = reader.geometry->geometry_blob_reader();
    } catch (...) {
      // Each shape is decoded with its row, which tells what is wrong.
      reader.shape_reader = nullptr;
    }
  }
  try {
    // The stored definitions, not a copy of them.
    for (const gdb::Field_definition& definition : data_source_->get_table()->describe().get_fields_()) {
      if (definition.get_type() == gdb::Value_type::geometry || definition.get_name() == "VM_ANNO_CAD_DATA")
        continue;
      const QString name = exact_name(*data_source_, definition.get_name());
      // Columns the service did not describe are the file's own business.
      if (known_fields_loaded && !known_field_names.contains(name))
        continue;
      if (!fields.isEmpty() &&
          std::none_of(fields.cbegin(), fields.cend(), [&name](const Field& field) { return field.name() == name; }))
        continue;
      try {
        // A feature's attribute names are UTF-8 as QString gives them back.
        // The column is the field's, never one whose own name the held
        // name spells: beside "x", held """x""", stands the column
        // """x""" of the field """x""".
        reader.columns.push_back(
            {name.toStdString(), static_cast<int>(definition.get_type()), &cursor.field_column(definition.get_name())});
      } catch (const gdb::Field_not_found_exception&) {
        // A column the cursor was not asked for: the feature has no such attribute.
      }
    }
  } catch (...) {
    reader.readable = false;
  }
  // In the order a feature keeps its attributes, once each: the last of
  // names that came out the same, as the list would keep it.
  std::stable_sort(reader.columns.begin(), reader.columns.end(),
                   [](const Row_reader::Column& a, const Row_reader::Column& b) { return a.name < b.name; });
  std::vector<Row_reader::Column> unique;
  unique.reserve(reader.columns.size());
  for (std::size_t i = 0; i < reader.columns.size(); ++i)
    if (i + 1 == reader.columns.size() || reader.columns[i + 1].name != reader.columns[i].name)
      unique.push_back(std::move(reader.columns[i]));
  reader.columns = std::move(unique);
  // The cursor reads the row's id from its id column as that column's own
  // typed read would, a NULL id refused: the value is then read once.
  try {
    for (std::size_t at = 0; at < reader.columns.size(); ++at)
      if (reader.columns[at].type == static_cast<int>(gdb::Value_type::OID) &&
          reader.columns[at].value->get_type() == gdb::Value_type::OID)
        reader.id_column = at;
  } catch (...) {
    reader.id_column = Row_reader::no_column;
  }
  return reader;
}

template <typename Decode>
std::shared_ptr<Wexo_ostrel::Geometry::Geometry> Geodatabase_feature_table_impl::shape_of_(qint64 id,
                                                                                           Decode decode) const
{
  try {
    bool stored = true;
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> shape = decode(stored);
    // Stored bytes that decode to nothing are no NULL shape either, unless
    // they are the format's own NULL shape.
    if (!shape && stored)
      last_error.unreadable_geometry(table_name(), id, QStringLiteral("the stored bytes hold no geometry"));
    return shape;
  } catch (...) {
    // The row keeps its attributes; the application hears of the shape.
    last_error.unreadable_geometry(table_name(), id, current_exception_reason());
    return nullptr;
  }
}

std::shared_ptr<Wexo_ostrel::Geometry::Geometry>
Geodatabase_feature_table_impl::stored_shape_(qint64 id, const gdb::Geometry_blob_reader& reader,
                                              const unsigned char* bytes, std::size_t size) const
{
  return shape_of_(id, [&reader, bytes, size](bool& stored) {
    auto shape = reader.read(bytes, size);
    stored = shape || !reader.holds_null_shape(bytes, size);
    return shape;
  });
}

bool Geodatabase_feature_table_impl::read_row(const Row_reader& reader, Read_block& block, Read_row& row,
                                              bool id_read) const
{
  if (!reader.readable)
    return false;
  row.shape.reset();
  row.shape_size = 0;
  row.point = false;
  if (reader.geometry) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    bool kept = false;
    try {
      kept = reader.shape_reader && reader.geometry->read_geometry_bytes(data, size) && size > 0;
    } catch (...) {
      // Read with the row below, which tells why.
      kept = false;
    }
    if (kept) {
      try {
        row.point = reader.shape_reader->read_xy_point(data, size, row.x, row.y);
      } catch (...) {
        // Read in full when taken, which tells why.
        row.point = false;
      }
    }
    if (kept && !row.point) {
      row.shape_at = block.shape_bytes.size();
      block.shape_bytes.insert(block.shape_bytes.end(), data, data + size);
      row.shape_size = size;
    } else if (!kept) {
      // A NULL shape reads as none: no test of its own.
      const Wexo_ostrel::Geodatabase::Bound_row_value& geometry = *reader.geometry;
      row.shape = shape_of_(row.id, [&geometry](bool& stored) {
        auto shape = static_cast<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>>(geometry);
        stored = shape || !geometry.is_null();
        return shape;
      });
    }
  }
  row.values_at = block.values.size();
  try {
    // One value at a time: growing the buffer by a row's values each time
    // cost as much as reading a number.
    const std::size_t id_column = id_read ? reader.id_column : Row_reader::no_column;
    for (std::size_t at = 0; at < reader.columns.size(); ++at) {
      Read_value& value = block.values.emplace_back();
      if (at == id_column) {
        value.kind = Read_value::int64;
        value.int64_value = row.id;
        continue;
      }
      read_row_value(reader.columns[at].type, *reader.columns[at].value, value, block.texts);
    }
  } catch (...) {
    block.values.resize(row.values_at);
    return false;
  }
  row.taken = false;
  return true;
}

GeodatabaseFeature* Geodatabase_feature_table_impl::feature_of(Read_block& block, Read_row& row) const
{
  row.taken = true;
  // The row is the table's own: no check against its fields.
  auto* feature = new_table_feature(const_cast<Geodatabase_feature_table_impl*>(this), block.table);
  Feature_state& state = feature->featureState();
  state.id = row.id;
  // A plain point is made in the feature's record, not on its own.
  if (row.point) {
    row.point = false;
    state.spatial_reference = SpatialReference(block.spatial_reference);
    state.core_graphic =
        graphic_of_point_row(block.names, block.values.data() + row.values_at, block.texts, row.x, row.y);
    return feature;
  }
  if (row.shape_size > 0) {
    const unsigned char* bytes = block.shape_bytes.data() + row.shape_at;
    const std::size_t size = row.shape_size;
    // Decoded here, inline: a call more per row showed in the scan.
    // A NULL shape record is asked after only once it read as none.
    row.shape = shape_of_(row.id, [&block, bytes, size](bool& stored) {
      auto shape = block.shape_reader->read(bytes, size);
      stored = shape || !block.shape_reader->holds_null_shape(bytes, size);
      return shape;
    });
    row.shape_size = 0;
  }
  // The shape was decoded for this row alone: the feature takes it as it
  // is. Kinds the API has no geometry class for stay out, as they would
  // through a Geometry.
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> shape;
  if (row.shape && has_api_geometry_class(*row.shape)) {
    shape = std::move(row.shape);
    state.spatial_reference = SpatialReference(block.spatial_reference);
  } else {
    if (row.shape)
      last_error.unreadable_geometry(table_name(), row.id,
                                     QStringLiteral("the API has no geometry of its kind (%1)")
                                         .arg(static_cast<int>(row.shape->get_geometry_type())));
    row.shape.reset();
    state.spatial_reference = SpatialReference();
  }
  state.core_graphic = graphic_of_row(block.names, block.values.data() + row.values_at, block.texts, std::move(shape));
  return feature;
}

GeodatabaseFeature* Geodatabase_feature_table_impl::row_to_feature(const Row_reader& reader) const
{
  Read_block block;
  start_block(block, reader);
  Read_row row;
  if (!read_row(reader, block, row))
    return nullptr;
  return feature_of(block, row);
}

Field Geodatabase_feature_table_impl::field(const QString& name) const
{
  // The layer's description looks names up without case itself.
  return layer_info ? layer_info->field(name) : Field();
}

QList<Field> Geodatabase_feature_table_impl::fields() const
{
  return layer_info ? layer_info->fields() : QList<Field>();
}

QString Geodatabase_feature_table_impl::table_name() const { return layer_info ? layer_info->name() : QString(); }
QString Geodatabase_feature_table_impl::copyright() const { return service_info.copyrightText(); }
QString Geodatabase_feature_table_impl::description() const { return service_info.description(); }
QString Geodatabase_feature_table_impl::service_description() const { return service_info.serviceDescription(); }

bool Geodatabase_feature_table_impl::has_geometry() const
{
  const auto* source =
      dynamic_cast<const Wexo_ostrel::Map_renderer::Feature_cache::Feature_source*>(data_source_.get());
  return source && !source->get_geometry_field_name().empty();
}

bool Geodatabase_feature_table_impl::is_editable() const
{
  return layer_info && layer_info->capabilities().toLower().contains(QLatin1String("editing"));
}

QList<qint64> Geodatabase_feature_table_impl::query_ids_and_wait(const Query& query) const
{
  auto* self = const_cast<Geodatabase_feature_table_impl*>(this);
  const std::shared_ptr<Data_source> source = data_source_;
  last_error.clear();
  if (!source) {
    last_error.set(ServiceError(-1, not_initialized, QString()));
    emit self->query_error(not_initialized);
    emit self->query_ids_error(not_initialized);
    emit self->query_ids_complete({});
    return {};
  }
  QString error;
  const QList<qint64> ids = query_local_ids(query, *source, &error);
  if (!error.isEmpty()) {
    // Told apart from a query that matched nothing.
    last_error.set(ServiceError(-1, error, table_name()));
    emit self->query_error(error);
    emit self->query_ids_error(error);
  }
  emit self->query_ids_complete(ids);
  return ids;
}

void Geodatabase_feature_table_impl::query_ids(const Query& query)
{
  workers.add_future(QtConcurrent::run([this, query] { query_ids_and_wait(query); }));
}

void Geodatabase_feature_table_impl::query_features(const Query& query)
{
  workers.add_future(QtConcurrent::run([this, query] { query_features_and_wait(query); }));
}

void Geodatabase_feature_table_impl::query_features_and_wait(const Query& query)
{
  const std::shared_ptr<Data_source> source = data_source_;
  last_error.clear();
  if (!source) {
    last_error.set(ServiceError(-1, not_initialized, QString()));
    emit query_error(not_initialized);
    emit query_features_error(not_initialized);
    emit query_features_complete(nullptr);
    return;
  }
  FeatureResult* result = nullptr;
  QString error;
  if (!query.outStatistics().isEmpty()) {
    // Statistics are rows of values, not features.
    result = query_local_feature_result(query, *source, nullptr, &error);
  } else {
    QList<Field> chosen = fields();
    const QStringList out_fields = query.outFields();
    if (!chosen.isEmpty() && !out_fields.isEmpty() && !out_fields.contains(QStringLiteral("*"))) {
      QList<Field> kept;
      for (const Field& field : chosen)
        if (out_fields.contains(field.name()))
          kept.append(field);
      chosen = kept;
    }
    GeodatabaseFeatureTableIterator* iterator = nullptr;
    if (query.isReturnDistinctValues()) {
      // The distinct rows have no ids: the iterator walks them in place.
      try {
        iterator =
            new GeodatabaseFeatureTableIterator(new Geodatabase_feature_table_iterator_impl(
                                                    public_table(), query_local_cursor(query, *source, &error), chosen),
                                                nullptr);
      } catch (...) {
        iterator = nullptr;
      }
    } else {
      using Iterator_impl = Geodatabase_feature_table_iterator_impl;
      Iterator_impl::Queried_ids queried;
      queried.condition = local_block_condition(query, *source);
      // A query on the table's own thread is mostly read there: its rows
      // are read with their ids, in one pass over the rows the condition
      // looks at, where reading them by block would look at them again.
      // Off that thread the features would be read again anyway. So is a
      // query of every row of a table that hands its rows out in id order:
      // counting them for their ids first reads each page of the table
      // once more, and of a table larger than the page cache, from the
      // file. Its blocks past the read-ahead are read as runs of ids, as
      // before, from the pages the pass read last.
      const bool on_own_thread = QThread::currentThread() == thread();
      const bool every_row = on_own_thread && queried.condition.empty() &&
                             local_query_picks_every_row(query, *source) && rows_come_in_id_order();
      // A shape file set's rows of such a query are read from its files,
      // one by one as they are asked for: its ids are its record numbers.
      Read_moment rows_at;
      std::unique_ptr<Shape_file_rows> set_rows = every_row ? shape_file_rows(chosen, rows_at) : nullptr;
      // A search geometry's rows are read so too: the id query is that
      // same statement, and its blocks would each be looked up again by
      // their ids.
      Queried_rows rows;
      bool read = false;
      if (set_rows) {
        set_rows->set_budget(Iterator_impl::queried_rows_budget);
        queried.ids.reserve(set_rows->row_count());
        for (int id = 0; id < set_rows->row_count(); ++id)
          queried.ids.append(id);
        queried.set_rows = std::move(set_rows);
        queried.taken_at = rows_at;
        queried.thread = QThread::currentThread();
      } else if (on_own_thread && queried.condition.empty() && !every_row) {
        if (const std::shared_ptr<gdb::Query_filter> search = local_search_rows_filter(query, *source))
          read =
              read_queried_rows(*search, chosen, Iterator_impl::batch_size, Iterator_impl::queried_rows_budget, rows);
      } else if (on_own_thread) {
        read = read_queried_rows(every_row ? std::string(every_row_condition) : queried.condition, chosen,
                                 Iterator_impl::batch_size, Iterator_impl::queried_rows_budget, rows, every_row);
      }
      if (queried.set_rows) {
        // Read above.
      } else if (read && (!every_row || rises_strictly(rows.ids))) {
        queried.ids = std::move(rows.ids);
        queried.blocks = std::move(rows.blocks);
        queried.taken_at = rows.taken_at;
        queried.thread = QThread::currentThread();
      } else {
        // Rows handed out in another order than the ids', or a pass that
        // could not finish, are read the usual way: the ids first, rising.
        keep_spares(rows.blocks);
        keep_spare_ids(rows.ids);
        queried.ids = query_local_feature_ids(query, *source, &error);
      }
      iterator =
          new GeodatabaseFeatureTableIterator(new Iterator_impl(public_table(), std::move(queried), chosen), nullptr);
    }
    if (iterator)
      result = iterator_feature_result(iterator, query.outSpatialReference(), chosen);
  }
  if (!error.isEmpty()) {
    // Told apart from a query that matched nothing; the empty result still
    // completes the call as before.
    last_error.set(ServiceError(-1, error, table_name()));
    emit query_error(error);
    emit query_features_error(error);
  }
  if (result) {
    result->moveToThread(thread());
    if (FeatureLayerInfo* info = layer_info) {
      result->resultImpl()->display_field_name = info->displayField();
      result->resultImpl()->object_id_field_name = info->objectIdField();
    }
  }
  emit query_features_complete(result);
}

FeatureResult* iterator_feature_result(GeodatabaseFeatureTableIterator* iterator,
                                       const SpatialReference& spatial_reference, const QList<Field>& fields)
{
  auto* record = new Feature_result_impl;
  iterator->set_spatial_reference(spatial_reference);
  iterator->setParent(record);
  record->iterator = iterator;
  record->fields = fields;
  return new FeatureResult(record, nullptr);
}

QString Geodatabase_feature_table_impl::to_string() const
{
  QString text = QStringLiteral("GeodatabaseFeatureTable [Name=") + (layer_info ? layer_info->name() : QString()) +
                 QStringLiteral(", ID=") + QString::number(layer_info ? layer_info->featureLayerId() : -1);
  if (geodatabase)
    text += QStringLiteral(", geodatabase=") + geodatabase->path();
  return text + QLatin1Char(']');
}

void Geodatabase_feature_table_impl::read_schema()
{
  if (!data_source_) {
    initialized_ = false;
    emit initialize_complete(QStringLiteral("Geodatabase feature table not found in geodatabase"));
    return;
  }
  std::string info;
  std::string advanced;
  if (!data_source_->query_schema_info(info, advanced)) {
    // A file written elsewhere (a GeoPackage) holds no layer descriptions:
    // its tables describe themselves. A described file missing a row is
    // broken.
    if (data_source_->get_service_item_id() >= 0)
      throw Wexo_ostrel::Common::Internal_error_exception("Schema info not found.",
                                                          Wexo_ostrel::Common::component_geodatabase);
    info = describe_table(*data_source_, position).toStdString();
  }
  const QString json = QString::fromStdString(info);
  auto* description = new FeatureLayerInfo(this);
  description->fromJson(json, QString());
  apply_schema(json, description);
  initialized_ = true;
  emit initialize_complete(QString());
}

void Geodatabase_feature_table_impl::apply_schema(const QString& json, FeatureLayerInfo* info, const QString& url)
{
  if (layer_info && layer_info != info && layer_info->parent() == this)
    delete layer_info;
  layer_info = info;
  service_info = MapServiceInfo();
  service_info.fromJson(json, url);
  edit_fields_info = layer_info->editFieldInfo();

  QVariantMap map;
  json_to_variant_map(map, json);
  has_ownership_rules = !map.value(QStringLiteral("ownershipBasedAccessControlForFeatures")).toMap().isEmpty();
  relationships.clear();
  for (const QVariant& element : map.value(QStringLiteral("relationships")).toList()) {
    const QVariantMap object = element.toMap();
    if (object.isEmpty())
      continue;
    Relationship relationship;
    relationship.fromJson(variant_map_to_json(object), geodatabase);
    relationships.append(relationship);
  }

  const QVariantList fields = map.value(QStringLiteral("fields")).toList();
  known_field_names.clear();
  known_field_names.reserve(fields.size() * 2);
  for (const QVariant& element : fields) {
    const QVariantMap field = element.toMap();
    known_field_names.insert(field.value(QStringLiteral("name")).toString());
    known_field_names.insert(field.value(QStringLiteral("alias")).toString());
  }
  known_fields_loaded = true;
}

void Geodatabase_feature_table_impl::bind(Geodatabase* owner, GeodatabaseFeatureTable* own_table)
{
  if (!own_table)
    return;
  auto* own = dynamic_cast<Geodatabase_feature_table_impl*>(Feature_table_access::impl(*own_table));
  if (!own)
    return;
  data_source_ = own->data_source();
  geodatabase = owner;
  position = own->position;
  read_schema();
}

GeodatabaseFeatureTable*
create_geodatabase_feature_table(const std::shared_ptr<Feature_table_impl::Data_source>& source,
                                 Geodatabase* geodatabase, QObject* parent, int position)
{
  auto* impl = new Geodatabase_feature_table_impl(source, geodatabase);
  impl->position = position;
  try {
    impl->read_schema();
  } catch (...) {
    delete impl;
    throw;
  }
  return new GeodatabaseFeatureTable(impl, parent);
}

GeodatabaseFeatureTable::GeodatabaseFeatureTable(QObject* parent)
    : GeodatabaseFeatureTable(new Geodatabase_feature_table_impl, parent)
{
}

GeodatabaseFeatureTable::GeodatabaseFeatureTable(Feature_table_impl* impl, QObject* parent) : FeatureTable(impl, parent)
{
  connect_attachment_signals_();
  connect_related_signals_();
}

GeodatabaseFeatureTable::~GeodatabaseFeatureTable()
{
  // The private object waits for its workers, which reach this table:
  // it goes while the table is still whole. What they reported is then
  // handed to the receivers, who own the results, instead of being
  // dropped with the queued signals.
  delete table_impl_();
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

Geodatabase_feature_table_impl* GeodatabaseFeatureTable::table_impl_() const
{
  return static_cast<Geodatabase_feature_table_impl*>(Feature_table_access::impl(*this));
}

FeatureTableType GeodatabaseFeatureTable::featureTableType() const { return table_impl_()->feature_table_type(); }
QString GeodatabaseFeatureTable::tableName() const { return table_impl_()->table_name(); }
QString GeodatabaseFeatureTable::description() const { return table_impl_()->description(); }
QString GeodatabaseFeatureTable::copyright() const { return table_impl_()->copyright(); }
QString GeodatabaseFeatureTable::serviceDescription() const { return table_impl_()->service_description(); }
bool GeodatabaseFeatureTable::hasGeometry() const { return table_impl_()->has_geometry(); }
bool GeodatabaseFeatureTable::isEditable() const { return table_impl_()->is_editable(); }
Field GeodatabaseFeatureTable::field(const QString& name) const { return table_impl_()->field(name); }
QList<Field> GeodatabaseFeatureTable::fields() const { return table_impl_()->fields(); }
void GeodatabaseFeatureTable::queryIds(const Query& query) { table_impl_()->query_ids(query); }
void GeodatabaseFeatureTable::queryFeatures(const Query& query) { table_impl_()->query_features(query); }
void GeodatabaseFeatureTable::queryFeaturesAndWait(const Query& query)
{
  table_impl_()->query_features_and_wait(query);
}
QList<qint64> GeodatabaseFeatureTable::queryIdsAndWait(const Query& query) const
{
  return table_impl_()->query_ids_and_wait(query);
}
QString GeodatabaseFeatureTable::toString() const { return table_impl_()->to_string(); }

void GeodatabaseFeatureTable::setGeodatabaseWithLayerId(Geodatabase* geodatabase, int layerId)
{
  if (!geodatabase || isInitialized())
    return;
  table_impl_()->bind(geodatabase, geodatabase->geodatabaseFeatureTableByLayerId(layerId));
}

void GeodatabaseFeatureTable::setGeodatabaseWithLayerName(Geodatabase* geodatabase, const QString& layerName)
{
  if (!geodatabase || isInitialized())
    return;
  table_impl_()->bind(geodatabase, geodatabase->geodatabaseFeatureTableByLayerName(layerName));
}

Geodatabase* GeodatabaseFeatureTable::geodatabase() const { return table_impl_()->geodatabase; }

namespace {

template <typename Value, typename Read>
Value from_layer_info(const FeatureLayerInfo* info, Read read, Value fallback)
{
  return info ? read(*info) : fallback;
}

} // namespace

#define GDB_TABLE_FROM_INFO(Type, name, expression, fallback)                                                          \
  Type GeodatabaseFeatureTable::name() const                                                                           \
  {                                                                                                                    \
    return from_layer_info<Type>(                                                                                      \
        table_impl_()->layer_info, [](const FeatureLayerInfo& info) { return info.expression(); }, fallback);          \
  }

GDB_TABLE_FROM_INFO(QString, capabilities, capabilities, QString())
GDB_TABLE_FROM_INFO(QString, defaultDefinitionExpression, definitionExpression, QString())
GDB_TABLE_FROM_INFO(QString, displayField, displayField, QString())
GDB_TABLE_FROM_INFO(EditFieldsInfo, editFieldsInfo, editFieldInfo, EditFieldsInfo())
GDB_TABLE_FROM_INFO(int, featureServiceLayerId, featureLayerId, -1)
GDB_TABLE_FROM_INFO(QString, featureServiceLayerName, name, QString())
GDB_TABLE_FROM_INFO(QString, objectIdField, objectIdField, QString())
GDB_TABLE_FROM_INFO(OwnershipBasedAccessControlForFeatures, ownershipBasedAccessControlForFeatures,
                    ownershipBasedAccessControlForFeatures, OwnershipBasedAccessControlForFeatures())
GDB_TABLE_FROM_INFO(QList<FeatureTemplate>, featureTemplates, templates, QList<FeatureTemplate>())
GDB_TABLE_FROM_INFO(QList<FeatureType>, featureTypes, subTypes, QList<FeatureType>())
GDB_TABLE_FROM_INFO(QString, typeIdField, typeIdField, QString())
GDB_TABLE_FROM_INFO(bool, hasAttachments, isHasAttachments, false)
GDB_TABLE_FROM_INFO(GeometryType, geometryType, geometryType, static_cast<GeometryType>(0))
GDB_TABLE_FROM_INFO(bool, isAllowGeometryUpdates, isAllowGeometryUpdates, false)

#undef GDB_TABLE_FROM_INFO

FeatureType GeodatabaseFeatureTable::featureType(const QString& typeId) const
{
  const FeatureLayerInfo* info = table_impl_()->layer_info;
  return info ? info->subType(typeId) : FeatureType();
}

QList<Relationship> GeodatabaseFeatureTable::relationships() const { return table_impl_()->relationships; }

namespace {

using Difference_type = Wexo_ostrel::Geodatabase::Difference_cursor::Difference_type;

} // namespace

FeatureTableIterator* GeodatabaseFeatureTable::addedFeatures() const
{
  const QList<qint64> ids = table_impl_()->edited_ids(Difference_type::inserts);
  return ids.isEmpty() ? nullptr : table_impl_()->features(ids);
}

FeatureTableIterator* GeodatabaseFeatureTable::updatedFeatures() const
{
  const QList<qint64> ids = table_impl_()->edited_ids(Difference_type::updates);
  return ids.isEmpty() ? nullptr : table_impl_()->features(ids);
}

QList<qint64> GeodatabaseFeatureTable::deletedFeatures() const
{
  return table_impl_()->edited_ids(Difference_type::deletes);
}

qint64 GeodatabaseFeatureTable::addedFeaturesCount() const
{
  return table_impl_()->edited_count(Difference_type::inserts);
}

qint64 GeodatabaseFeatureTable::updatedFeaturesCount() const
{
  return table_impl_()->edited_count(Difference_type::updates);
}

qint64 GeodatabaseFeatureTable::deletedFeaturesCount() const
{
  return table_impl_()->edited_count(Difference_type::deletes);
}

void GeodatabaseFeatureTable::clearEdits() { table_impl_()->clear_edits(); }

EditInfo GeodatabaseFeatureTable::editInfo(GeodatabaseFeature* feature, const ActionType& action) const
{
  const Geodatabase_feature_table_impl* d = table_impl_();
  if (!d->layer_info || d->edit_fields_info.isEmpty() || !feature)
    return EditInfo();
  const bool edit = action == ActionType::Edit;
  const QString user_field = edit ? d->edit_fields_info.editorField() : d->edit_fields_info.creatorField();
  const QString date_field = edit ? d->edit_fields_info.editDateField() : d->edit_fields_info.creationDateField();
  QString user;
  qint64 date = -1;
  if (!user_field.isEmpty())
    user = feature->attributeValue(user_field).toString();
  if (!date_field.isEmpty())
    date = feature->attributeValue(date_field).toLongLong();
  if (user.isEmpty() && date == -1)
    return EditInfo();
  return EditInfo(user, date, action);
}

QList<Field> GeodatabaseFeatureTable::editableAttributeFields() const
{
  QList<Field> editable;
  for (const Field& field : fields())
    if (field.isEditable())
      editable.append(field);
  return editable;
}

GeodatabaseFeature* GeodatabaseFeatureTable::createNewFeature(QObject* parent) const
{
  return createNewFeature(QVariantMap(), Geometry(), parent);
}

GeodatabaseFeature* GeodatabaseFeatureTable::createNewFeature(const QVariantMap& attributes, const Geometry& geometry,
                                                              QObject* parent) const
{
  return new GeodatabaseFeature(attributes, const_cast<GeodatabaseFeatureTable*>(this), geometry, parent);
}

GeodatabaseFeature* GeodatabaseFeatureTable::createFeatureWithTemplate(const FeatureTemplate& featureTemplate,
                                                                       const Geometry& geometry, QObject* parent) const
{
  if (featureTemplate.isEmpty() || featureTemplate.prototype().isEmpty())
    return nullptr;
  return createNewFeature(featureTemplate.prototype(), geometry, parent);
}

GeodatabaseFeature* GeodatabaseFeatureTable::createFeatureWithType(const FeatureType& featureType,
                                                                   const Geometry& geometry, QObject* parent) const
{
  const QList<FeatureTemplate> templates = featureType.templates();
  if (templates.isEmpty())
    return nullptr;
  return createNewFeature(templates.first().prototype(), geometry, parent);
}

Symbol GeodatabaseFeatureTable::feature_symbol(GeodatabaseFeature* feature) const
{
  const FeatureLayerInfo* info = table_impl_()->layer_info;
  Renderer* renderer = info ? info->renderer() : nullptr;
  return renderer ? renderer->symbol(feature) : Symbol();
}

EditCapabilities GeodatabaseFeatureTable::editCapabilities(GeodatabaseFeature* feature) const
{
  return table_impl_()->edit_capabilities(feature);
}

ServiceError GeodatabaseFeatureTable::error() const { return table_impl_()->last_error.get(); }

bool GeodatabaseFeatureTable::checkFeatureExists(const qint64& id) const
{
  std::unique_ptr<FeatureTableIterator> iterator(table_impl_()->features({id}));
  return iterator && iterator->hasNext();
}

QString GeodatabaseFeatureTable::globalIdField() const
{
  const auto& source = table_impl_()->data_source();
  return source ? utf8_text(source->get_global_id_field_name()) : QString();
}

} // namespace Gavlin
