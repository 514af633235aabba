// The SQLite connection: opening, plain SQL, closing, statement preparation
// with its date-literal rescue, the selection pool and the transaction clock.
#include "geodatabase/sqlite_database.h"

#include "geodatabase/database_command.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_command.h"
#include "geodatabase/sqlite_selection.h"
#include "geodatabase/transaction.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "spatial_sql/entry.h"

#include <boost/uuid/random_generator.hpp>

#include <chrono>
#include <locale>
#include <mutex>
#include <vector>

// Weak: the layer is linked whole by the programs that use its functions,
// and left out of those that do not.
namespace Gavlin_spatial_sql {
int install_spatial_sql_functions(sqlite3* db) __attribute__((weak));
} // namespace Gavlin_spatial_sql

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;
constexpr char transaction_time_function_name[] = "gdb_transaction_time";
constexpr char clock_went_back_text[] = "Last write time is later than the transaction time";
// A clock may lag the newest stamped history by this much before writes
// are refused: the resolution of the stamps of other writers.
constexpr std::chrono::milliseconds clock_tolerance(1000);
// 16 MiB of page cache (a negative size counts KiB), for a connection
// that has shown it searches its tables by area again and again.
constexpr char map_page_cache_pragma[] = "PRAGMA cache_size = -16384";

// The SQL function gdb_transaction_time(): the connection's transaction time
// as a Julian day. No exception may leave into SQLite's C frames, so every
// failure becomes an SQL error the statement's caller can handle.
void transaction_time_function(sqlite3_context* ctx, int, sqlite3_value**)
{
  auto* db = static_cast<Sqlite_database*>(sqlite3_user_data(ctx));
  try {
    sqlite3_result_double(ctx, db->get_transaction_time().to_julian_date());
  } catch (const Geodatabase_exception&) {
    sqlite3_result_error(ctx, clock_went_back_text, -1);
  } catch (const Common::Exception& e) {
    sqlite3_result_error(ctx, *e.message() != '\0' ? e.message() : e.what(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(ctx, "gdb_transaction_time failed", -1);
  }
}

bool is_sql_space(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where the word "date" (any letter case) starts at position i.
bool date_word_at(const std::string& sql, std::size_t i, const std::ctype<char>& ctype)
{
  static const char word[] = "date";
  if (sql.size() - i < 4)
    return false;
  for (std::size_t k = 0; k < 4; ++k)
    if (ctype.tolower(sql[i + k]) != word[k])
      return false;
  return true;
}

// The end of the quoted region that opens at i (one past its closing quote,
// doubled quotes included), or the end of the text.
std::size_t skip_quoted(const std::string& sql, std::size_t i)
{
  const char q = sql[i];
  for (std::size_t k = i + 1; k < sql.size(); ++k) {
    if (sql[k] != q)
      continue;
    if (k + 1 < sql.size() && sql[k + 1] == q) {
      ++k;
      continue;
    }
    return k + 1;
  }
  return sql.size();
}

// SQLite knows no SQL date literals (DATE '2014-01-01'); they become calls
// of julianday(), which compares with the day numbers a geodatabase stores.
// Quoted text and identifiers are left alone, so a word "date" inside them
// opens nothing. Returns false when the text has no complete literal.
bool rewrite_date_literals(const std::string& sql, std::string& rewritten)
{
  const std::locale locale;
  const auto& ctype = std::use_facet<std::ctype<char>>(locale);
  rewritten.clear();
  bool found = false;
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      i = skip_quoted(sql, i);
      continue;
    }
    if (!date_word_at(sql, i, ctype)) {
      ++i;
      continue;
    }
    std::size_t k = i + 4;
    while (k < sql.size() && is_sql_space(sql[k]))
      ++k;
    if (k >= sql.size() || sql[k] != '\'') {
      i = k; // that character may open a quoted region of its own
      continue;
    }
    const std::size_t close = sql.find('\'', k + 1);
    if (close == std::string::npos)
      return false;
    rewritten.append(sql, copied, i - copied);
    rewritten += "julianday('";
    rewritten.append(sql, k + 1, close - k - 1);
    rewritten += "')";
    copied = close + 1;
    i = copied;
    found = true;
  }
  rewritten.append(sql, copied, std::string::npos);
  return found;
}

} // namespace

Database_::~Database_() = default;
Database_command::~Database_command() = default;
Geometry_blob_reader::~Geometry_blob_reader() = default;

bool Geometry_blob_reader::read_xy_point(const unsigned char*, std::size_t, double&, double&) const
{
  return false;
}

bool Geometry_blob_reader::holds_null_shape(const unsigned char*, std::size_t) const
{
  return false;
}

bool time_of_julian_day(const Stored_value& stored, Common::Date_time& out)
{
  if (stored.kind == Stored_value::real)
    out = Common::Date_time::from_julian_date(stored.real_value);
  else if (stored.kind == Stored_value::integer)
    out = Common::Date_time::from_julian_date(static_cast<double>(stored.integer_value));
  else
    return false;
  return true;
}

bool Database_command::get_first_point_if_set(int column, Geometry::Point_2D& out)
{
  const std::shared_ptr<Geometry::Geometry> shape = get_as_geometry(column);
  if (!shape || shape->is_empty())
    return false;
  if (const auto* point = dynamic_cast<const Geometry::Point*>(shape.get())) {
    out = point->get_xy();
    return true;
  }
  if (const auto* vertices = dynamic_cast<const Geometry::Multi_vertex_geometry*>(shape.get())) {
    out = vertices->get_xy(0);
    return true;
  }
  return false;
}

Sqlite_database::Sqlite_database() = default;

Sqlite_database::~Sqlite_database()
{
  // The last owner is going: no other thread can reach the connection.
  try {
    close_();
  } catch (...) {
    // A delete-on-close file that cannot be removed: nothing to tell anyone.
  }
  if (db_ != nullptr) {
    // Statements still alive: SQLite frees the connection with the last one.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    handle_token_.reset();
  }
}

void Sqlite_database::throw_last_error_(int result_code) const
{
  Common::throw_sqlite_exception(result_code, db_ != nullptr ? sqlite3_errmsg(db_) : "", component);
}

void Sqlite_database::open_(const std::string& path, int flags, Connection_locking locking)
{
  // SQLite's per-call mutex goes only where every use holds our lock. The
  // shared cache keeps its own mutex between connections either way.
  const int mutex_flag =
      locking == Connection_locking::connection_lock ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX;
  engine_mutex_ = locking != Connection_locking::connection_lock;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags | mutex_flag, nullptr);
  if (rc == SQLITE_CANTOPEN && (flags & SQLITE_OPEN_CREATE) == 0) {
    sqlite3_close(db_);
    db_ = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | mutex_flag, nullptr);
  }
  // The spatial SQL functions normally arrive as an automatic extension,
  // but that list is process-wide and another library using SQLite in the
  // same process may have cleared it: every connection gets them here. A
  // program without the layer (a test of another module) has no functions
  // to install.
  if (rc == SQLITE_OK && &Gavlin_spatial_sql::install_spatial_sql_functions != nullptr)
    rc = Gavlin_spatial_sql::install_spatial_sql_functions(db_);
  if (rc != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    Common::throw_sqlite_exception(rc, component);
  }
}

void Sqlite_database::opened_()
{
  open_flag_ = true;
  handle_token_ = std::make_shared<int>(0);
  create_function(&transaction_time_function);
  // A fresh handle has SQLite's default page cache.
  area_searches_.store(0, std::memory_order_relaxed);
  cache_size_set_ = false;
}

namespace {

// The page cache size a handle reports (PRAGMA cache_size), or 0 when it
// cannot be read.
int page_cache_size(sqlite3* db)
{
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &statement, nullptr) != SQLITE_OK)
    return 0;
  const int size = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
  sqlite3_finalize(statement);
  return size;
}

// Holds a handle's own (recursive) mutex for a scope; none for no handle,
// or where SQLite runs without mutexes.
class Handle_lock {
public:
  explicit Handle_lock(sqlite3* db) : mutex_(db != nullptr ? sqlite3_db_mutex(db) : nullptr)
  {
    sqlite3_mutex_enter(mutex_);
  }
  ~Handle_lock() { sqlite3_mutex_leave(mutex_); }
  Handle_lock(const Handle_lock&) = delete;
  Handle_lock& operator=(const Handle_lock&) = delete;

private:
  sqlite3_mutex* mutex_;
};

// The size a fresh handle of this library reports, asked once of a
// private in-memory handle.
int default_page_cache_size()
{
  static const int size = [] {
    sqlite3* db = nullptr;
    int answer = 0;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK)
      answer = page_cache_size(db);
    sqlite3_close(db);
    return answer;
  }();
  return size;
}

} // namespace

void Sqlite_database::area_search_started_()
{
  // SQLite's default 2 MiB holds too few pages of a table of some 100,000
  // rows and its spatial index: map queries over it read the same index
  // and row pages from the file again and again. A connection opened for
  // one read never reads them again, and there the larger cache only
  // costs: its buffers are taken fresh from the system at every open and
  // given back at the close. So the cache grows at the second search.
  if (area_searches_.load(std::memory_order_relaxed) >= 2 ||
      area_searches_.fetch_add(1, std::memory_order_relaxed) != 1)
    return;
  // Under the handle's own (recursive) mutex, so that a size a caller sets
  // on another thread at the same time is not overwritten.
  const Handle_lock lock(db_);
  // Connections to one file share their page cache (the process turns
  // SQLite's shared cache on), and with it its size: one that another
  // connection's caller set, or that another connection grew, is not the
  // library's default any more and stays.
  if (!cache_size_set_ && db_ != nullptr && page_cache_size(db_) == default_page_cache_size())
    sqlite3_exec(db_, map_page_cache_pragma, nullptr, nullptr, nullptr);
}

void Sqlite_database::set_cache_size(int cache_size)
{
  check_lock_();
  const Handle_lock lock(db_);
  cache_size_set_ = true;
  execute_sql("PRAGMA cache_size = " + std::to_string(cache_size));
}

void Sqlite_database::open(const std::string& path, Connection_locking locking)
{
  open_(path, SQLITE_OPEN_READWRITE, locking);
  opened_();
}

void Sqlite_database::create(const std::string& path, bool delete_on_close,
                             Connection_locking locking)
{
  open_(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, locking);
  delete_on_close_ = delete_on_close;
  opened_();
}

namespace {

// The one text an answering pragma gives, empty without a row.
std::string pragma_value(sqlite3* db, const char* sql)
{
  const Sqlite_statement statement(db, sql);
  if (statement.get() == nullptr || sqlite3_step(statement.get()) != SQLITE_ROW)
    return std::string();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  return text != nullptr ? text : "";
}

} // namespace

void Sqlite_database::begin_unsynced_writes_()
{
  check_lock_();
  kept_journal_mode_ = pragma_value(db_, "PRAGMA journal_mode");
  kept_synchronous_ = pragma_value(db_, "PRAGMA synchronous");
  execute_sql("PRAGMA journal_mode = MEMORY");
  execute_sql("PRAGMA synchronous = OFF");
}

void Sqlite_database::end_unsynced_writes_()
{
  check_lock_();
  if (!kept_synchronous_.empty())
    execute_sql("PRAGMA synchronous = " + kept_synchronous_);
  if (!kept_journal_mode_.empty())
    execute_sql("PRAGMA journal_mode = " + kept_journal_mode_);
  kept_synchronous_.clear();
  kept_journal_mode_.clear();
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr)
    return;
  const int rc = file->pMethods->xSync(file, SQLITE_SYNC_FULL);
  if (rc != SQLITE_OK)
    throw_last_error_(rc);
}

void Sqlite_database::create_temp(bool in_memory, Connection_locking locking)
{
  open_(in_memory ? ":memory:" : "", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, locking);
  opened_();
}

void Sqlite_database::create_function(void (*callback)(sqlite3_context*, int, sqlite3_value**))
{
  check_lock_();
  const int rc = sqlite3_create_function(db_, transaction_time_function_name, 0, SQLITE_ANY, this,
                                         callback, nullptr, nullptr);
  if (rc != SQLITE_OK)
    throw_last_error_(rc);
}

sqlite3_stmt* Sqlite_database::prepare(const std::string& sql) const
{
  check_lock_();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size() + 1), &statement, &tail);
  if (rc == SQLITE_OK) {
    // Anything but blanks after the first statement, an embedded NUL
    // included, would otherwise be dropped without a word.
    const char* end = sql.c_str() + sql.size();
    while (tail != end && is_sql_space(*tail))
      ++tail;
    if (tail != end) {
      sqlite3_finalize(statement);
      throw Multiple_sql_statements_exception("", component);
    }
    if (statement == nullptr)
      throw No_sql_statements_exception("", component);
    return statement;
  }
  if (rc == SQLITE_ERROR) {
    const std::string first_error = sqlite3_errmsg(db_);
    std::string rewritten;
    if (rewrite_date_literals(sql, rewritten))
      return prepare(rewritten);
    throw Common::Sqlite_error_exception(first_error, component);
  }
  throw_last_error_(rc);
}

sqlite3_stmt* Sqlite_database::Statement_store::take(const std::string& sql,
                                                     std::size_t& statement_bytes)
{
  const auto found = by_text.find(sql);
  if (found == by_text.end())
    return nullptr;
  sqlite3_stmt* statement = found->second->statement;
  statement_bytes = found->second->bytes;
  bytes -= statement_bytes;
  idle.erase(found->second);
  by_text.erase(found);
  return statement;
}

sqlite3_stmt* Sqlite_database::Statement_store::drop_oldest()
{
  const Idle_statement oldest = idle.back();
  bytes -= oldest.bytes;
  idle.pop_back();
  by_text.erase(*oldest.sql);
  return oldest.statement;
}

void Sqlite_database::Statement_store::clear()
{
  for (const Idle_statement& kept : idle)
    sqlite3_finalize(kept.statement);
  idle.clear();
  by_text.clear();
  bytes = 0;
}

sqlite3_stmt* Sqlite_database::checkout_statement(const std::string& sql, bool table_statement,
                                                  std::size_t* bytes)
{
  check_lock_();
  std::size_t kept_bytes = 0;
  // Taken out while in use: a second command of the same text compiles its
  // own, so no two cursors ever share one.
  sqlite3_stmt* statement = nullptr;
  {
    const std::lock_guard<std::mutex> lock(stores_mutex_);
    statement = (table_statement ? table_statements_ : other_statements_).take(sql, kept_bytes);
  }
  if (statement == nullptr)
    statement = prepare(sql);
  if (bytes != nullptr)
    *bytes = kept_bytes;
  return statement;
}

void Sqlite_database::return_statement(const std::string& sql, sqlite3_stmt* statement,
                                       bool table_statement, std::size_t bytes)
{
  if (statement == nullptr)
    return;
  check_lock_();
  // Reset reports the last step's error again; the command already did.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (db_ == nullptr) {
    sqlite3_finalize(statement);
    return;
  }
  if (bytes == 0)
    bytes = static_cast<std::size_t>(sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_MEMUSED, 0)) +
            2 * sql.size();
  // A sync round runs three change queries for each of a replica's tables,
  // hundreds of small statements all run again in the next round: a count
  // small enough for one-off texts would cycle every one of them out before
  // its second use. Their number follows the file's tables; the budget
  // bounds what they hold.
  if (table_statement && bytes > table_statement_budget) {
    sqlite3_finalize(statement);
    return;
  }
  // What the store lets go is finalized after the store's lock is given
  // back: SQLite takes the connection's own mutex there, which a thread
  // stepping a cursor holds while it may be waiting for the store.
  std::vector<sqlite3_stmt*> dropped;
  {
    const std::lock_guard<std::mutex> lock(stores_mutex_);
    Statement_store& store = table_statement ? table_statements_ : other_statements_;
    const auto entry = store.by_text.try_emplace(sql);
    if (!entry.second) {
      // Another command of the text returned its statement first.
      dropped.push_back(statement);
    } else {
      if (table_statement) {
        while (store.bytes + bytes > table_statement_budget)
          dropped.push_back(store.drop_oldest());
      } else if (store.idle.size() >= statement_count_limit) {
        // Queries carry the caller's where clause in their text, so one-off
        // texts come and go; the texts in steady use stay.
        dropped.push_back(store.drop_oldest());
      }
      store.idle.push_front({&entry.first->first, statement, bytes});
      entry.first->second = store.idle.begin();
      store.bytes += bytes;
    }
  }
  for (sqlite3_stmt* gone : dropped)
    sqlite3_finalize(gone);
}

namespace {

std::string ascii_lower(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

} // namespace

long long Sqlite_database::schema_version()
{
  check_lock_();
  static const std::string version_sql = "pragma schema_version";
  sqlite3_stmt* version = checkout_statement(version_sql);
  const int stepped = sqlite3_step(version);
  const long long current = stepped == SQLITE_ROW ? sqlite3_column_int64(version, 0) : -1;
  return_statement(version_sql, version);
  if (stepped != SQLITE_ROW)
    throw_last_error_(stepped);
  return current;
}

std::shared_ptr<const Edit_views> Sqlite_database::edit_views(long long version)
{
  const std::lock_guard<std::mutex> lock(edit_views_mutex_);
  return version == edit_views_version_ ? edit_views_ : nullptr;
}

void Sqlite_database::keep_edit_views(long long version, std::shared_ptr<const Edit_views> views)
{
  const std::lock_guard<std::mutex> lock(edit_views_mutex_);
  edit_views_version_ = version;
  edit_views_ = std::move(views);
}

bool Sqlite_database::is_virtual_table(const std::string& name)
{
  const long long current = schema_version();
  const std::string wanted = ascii_lower(name);
  {
    const std::lock_guard<std::mutex> lock(virtual_tables_mutex_);
    if (current == virtual_tables_version_)
      return virtual_tables_.count(wanted) != 0;
  }
  // Read without the lock (another thread may be inside SQLite on this
  // connection); the newest schema version read is the one kept.
  std::unordered_set<std::string> found;
  const Sqlite_statement tables(db_, "select name from sqlite_master where type = 'table' and "
                                     "sql like 'CREATE VIRTUAL TABLE%'");
  int rc;
  while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW)
    found.insert(ascii_lower(reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0))));
  if (rc != SQLITE_DONE)
    throw_last_error_(rc);
  const bool answer = found.count(wanted) != 0;
  const std::lock_guard<std::mutex> lock(virtual_tables_mutex_);
  if (current != virtual_tables_version_) {
    virtual_tables_ = std::move(found);
    virtual_tables_version_ = current;
  }
  return answer;
}

std::unique_ptr<Sqlite_selection> Sqlite_database::checkout_selection()
{
  check_lock_();
  for (;;) {
    std::unique_ptr<Sqlite_selection> selection;
    {
      const std::lock_guard<std::mutex> lock(stores_mutex_);
      if (selection_pool_.empty())
        break;
      selection = std::move(selection_pool_.back());
      selection_pool_.pop_back();
    }
    // Its table is gone when the transaction that created it rolled back.
    const std::string probe = "select 1 from temp." + quote_name(selection->name());
    if (sqlite3_exec(db_, probe.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
      return selection;
  }
  boost::uuids::random_generator generator;
  return std::make_unique<Sqlite_selection>(
      db_, "selection_" + to_string(generator(), Guid_option::digits_only), handle_token_);
}

void Sqlite_database::return_selection(std::unique_ptr<Sqlite_selection>& selection)
{
  if (!selection)
    return;
  check_lock_();
  selection->unbind();
  const std::lock_guard<std::mutex> lock(stores_mutex_);
  selection_pool_.push_back(std::move(selection));
}

std::unique_ptr<Transaction> Sqlite_database::create_transaction(std::shared_ptr<Database>& db)
{
  return std::make_unique<Sqlite_transaction>(db);
}

std::unique_ptr<Database_command>
Sqlite_database::create_database_command(std::shared_ptr<Database>& db)
{
  return std::make_unique<Sqlite_command>(db, this);
}

int Sqlite_database::get_rows_affected_by_last_command()
{
  check_lock_();
  return sqlite3_changes(db_);
}

std::string Sqlite_database::get_file() const
{
  const char* file = db_ != nullptr ? sqlite3_db_filename(db_, "Main") : nullptr;
  return file != nullptr ? file : "";
}

void Sqlite_database::close()
{
  check_lock_();
  close_();
}

void Sqlite_database::close_()
{
  if (db_ == nullptr)
    return;
  // Leaves the file in DELETE journal mode whatever mode it was used in.
  sqlite3_exec(db_, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  const std::string file = delete_on_close_ ? get_file() : std::string();
  // Each selection drops its table, which needs the handle.
  selection_pool_.clear();
  table_statements_.clear();
  other_statements_.clear();
  const int rc = sqlite3_close(db_);
  open_flag_ = false;
  if (rc != SQLITE_OK)
    return; // statements still unfinalized: the next close tries again
  db_ = nullptr;
  handle_token_.reset();
  if (!file.empty())
    Sqlite::delete_database(file);
}

bool Sqlite_database::is_closed() const
{
  return !open_flag_ || db_ == nullptr;
}

void Sqlite_database::execute_sql(const std::string& sql)
{
  // sqlite3_exec ends the text at a NUL: what follows would be dropped
  // without a word.
  if (sql.find('\0') != std::string::npos)
    throw Invalid_argument_exception("", component);
  check_lock_();
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    throw_last_error_(rc);
}

void Sqlite_database::set_last_upload_time(Common::Date_time time)
{
  if (!pinned_) {
    unpinned_time_ = transaction_time_;
    unpinned_handed_out_ = handed_out_;
  }
  transaction_time_ = time;
  pinned_ = true;
}

void Sqlite_database::clear_last_upload_time()
{
  if (!pinned_)
    return;
  pinned_ = false;
  transaction_time_ = unpinned_time_;
  handed_out_ = unpinned_handed_out_;
  unpinned_time_ = Common::Date_time();
  unpinned_handed_out_ = false;
}

Sqlite_database::Clock_state Sqlite_database::save_clock() const
{
  return {transaction_time_, pinned_, handed_out_, unpinned_time_, unpinned_handed_out_};
}

void Sqlite_database::restore_clock(const Clock_state& state)
{
  transaction_time_ = state.time;
  pinned_ = state.pinned;
  handed_out_ = state.handed_out;
  unpinned_time_ = state.unpinned_time;
  unpinned_handed_out_ = state.unpinned_handed_out;
}

void Sqlite_database::set_transaction_time(Common::Date_time time)
{
  if (pinned_) {
    unpinned_time_ = time;
    unpinned_handed_out_ = false;
    return;
  }
  transaction_time_ = time;
  handed_out_ = false;
}

void Sqlite_database::clear_transaction_time(bool keep)
{
  Common::Date_time& time = pinned_ ? unpinned_time_ : transaction_time_;
  bool& handed_out = pinned_ ? unpinned_handed_out_ : handed_out_;
  // A transaction that stamped rows has written at its time; rows stamped
  // under a pin carry the pinned moment, not the transaction's.
  if (keep && handed_out && time != Common::Date_time())
    last_write_time_ = time;
  time = Common::Date_time();
  handed_out = false;
}

int Sqlite_database::register_virtual_table_module(const std::string& module_name,
                                                   const sqlite3_module* module, void* client_data)
{
  check_lock_();
  return sqlite3_create_module(db_, module_name.c_str(), module, client_data);
}

void Sqlite_database::create_virtual_table(std::string table, const std::string& module,
                                           const std::string& argument)
{
  // The argument goes between single quotes as it is, so it may hold none.
  if (argument.find('\'') != std::string::npos)
    throw Invalid_argument_exception("", component);
  execute_sql("create virtual table " + quote_name(table) + " using " + quote_name(module) + "('" +
              argument + "')");
}

void Sqlite_database::learn_last_write_time_()
{
  std::vector<std::string> tables;
  {
    Sqlite_statement views(db_, Change_tracking::GDB_TRACKED_TABLES_QUERY);
    int rc;
    while ((rc = sqlite3_step(views.get())) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(views.get(), 0)));
    if (rc != SQLITE_DONE)
      throw_last_error_(rc);
  }
  for (const std::string& table : tables) {
    Sqlite_statement history(db_, Change_tracking::write_time_query(table));
    const int rc = sqlite3_step(history.get());
    if (rc != SQLITE_ROW)
      throw_last_error_(rc);
    if (sqlite3_column_type(history.get(), 0) == SQLITE_NULL)
      continue;
    const Common::Date_time written =
        Common::Date_time::from_julian_date(sqlite3_column_double(history.get(), 0));
    if (written > last_write_time_)
      last_write_time_ = written;
  }
}

Common::Date_time Sqlite_database::get_transaction_time()
{
  check_lock_();
  const Common::Date_time unset;
  if (last_write_time_ == unset) {
    learn_last_write_time_();
    if (last_write_time_ == unset)
      last_write_time_ = transaction_time_ != unset ? transaction_time_ : Common::Date_time::now();
  }
  if (transaction_time_ != unset) {
    if (!pinned_ && transaction_time_ + clock_tolerance < last_write_time_)
      throw Last_write_time_in_the_future_exception("", component);
    handed_out_ = true;
    return transaction_time_;
  }
  const Common::Date_time now = Common::Date_time::now();
  if (!pinned_ && now + clock_tolerance < last_write_time_)
    throw Last_write_time_in_the_future_exception("", component);
  last_write_time_ = now;
  return now;
}

Sqlite_statement::Sqlite_statement(sqlite3* db, const std::string& sql)
{
  const int rc =
      sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &statement_, nullptr);
  if (rc != SQLITE_OK)
    Common::throw_sqlite_exception(rc, component);
}

Sqlite_statement::~Sqlite_statement()
{
  sqlite3_finalize(statement_);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
