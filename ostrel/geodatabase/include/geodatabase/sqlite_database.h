// The storage connection over SQLite: one geodatabase file, temporary file
// or in-memory database. Every failing SQLite call becomes a typed exception
// (common/sqlite_exception.h), carrying SQLite's error text where there is
// one.
//
// The connection also keeps the transaction clock behind the SQL function
// gdb_transaction_time(): all rows of one transaction get one moment, and a
// clock that went back more than a second behind the newest stamped history
// is refused rather than writing row versions out of order.
#pragma once

#include "geodatabase/database_.h"

#include <sqlite3.h>

#include <atomic>
#include <cassert>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Wexo_ostrel {
namespace Geodatabase {

class Sqlite_selection;
struct Edit_views;

class Sqlite_database : public Database_ {
public:
  Sqlite_database();
  ~Sqlite_database() override;
  Sqlite_database(const Sqlite_database&) = delete;
  Sqlite_database& operator=(const Sqlite_database&) = delete;

  // An existing database; read-write, or read-only when SQLite cannot open
  // it for writing.
  void open(const std::string& path, Connection_locking locking = Connection_locking::engine_mutex);
  // Opens or creates the file.
  void create(const std::string& path, bool delete_on_close,
              Connection_locking locking = Connection_locking::engine_mutex);
  // In memory, or a private temporary file SQLite deletes itself.
  void create_temp(bool in_memory, Connection_locking locking = Connection_locking::engine_mutex);

  // Whether SQLite's own mutex guards the connection; without it every
  // use holds mutex() (see Connection_locking).
  bool has_engine_mutex() const { return engine_mutex_; }
  // Debug builds stop a use of a connection without SQLite's mutex by a
  // thread that does not hold its lock: such a use races now and then,
  // and this way fails every time.
  void check_lock_() const
  {
#ifndef NDEBUG
    assert((engine_mutex_ || db_ == nullptr || mutex()->held_by_this_thread()) &&
           "a connection without SQLite's mutex is used only under its lock");
#endif
  }

  // While a new file receives its first contents: the rollback journal
  // is kept in memory and nothing is synced, as a file still being created
  // has no earlier state worth a journal on disk (a failed creation
  // removes the file). The end puts back the journal mode and the sync
  // level found and syncs the file once.
  void begin_unsynced_writes_();
  void end_unsynced_writes_();

  void create_function(void (*callback)(sqlite3_context*, int, sqlite3_value**));

  // A connection starts with SQLite's default page cache and takes a
  // larger one when a second search by area (through a spatial index)
  // starts on it: a map pans and redraws over the same pages, a program
  // asking one question does not. A size the caller sets stays, whenever
  // it was set, also one set through another connection to the same file
  // (they share one cache). Either may be called from several threads at
  // once.
  void area_search_started_();
  void set_cache_size(int cache_size);
  // Exactly one statement; the caller finalizes the handle.
  sqlite3_stmt* prepare(const std::string& sql) const;

  // Compiled statements kept by their text for queries run again and
  // again (checkout and return may be called from several threads at once
  // on a connection with SQLite's mutex): a returned statement is reset and
  // unbound, and checked out
  // again (or prepared anew) by the next command of that text. Close
  // finalizes them. Two stores, each making room by dropping the one
  // returned longest ago: the texts fixed for each table (table_statement)
  // up to table_statement_budget bytes together, every other text up to
  // statement_count_limit of them. A text is looked for only in the store
  // its command names. What a kept statement holds is measured when it is
  // first returned: checkout gives the figure back (0 for a statement
  // compiled anew) and the return passes it on, so that a statement run
  // again and again is not measured each time (0: measure).
  static constexpr std::size_t statement_count_limit = 32;
  static constexpr std::size_t table_statement_budget = 8u << 20;
  sqlite3_stmt* checkout_statement(const std::string& sql, bool table_statement = false,
                                   std::size_t* bytes = nullptr);
  void return_statement(const std::string& sql, sqlite3_stmt* statement,
                        bool table_statement = false, std::size_t bytes = 0);
  // How many compiled statements each store keeps and what the table
  // store holds, for tests.
  std::size_t kept_statement_count_(bool table_statement) const
  {
    return (table_statement ? table_statements_ : other_statements_).idle.size();
  }
  std::size_t table_statement_bytes_() const
  {
    return table_statements_.bytes;
  }

  std::unique_ptr<Sqlite_selection> checkout_selection();
  void return_selection(std::unique_ptr<Sqlite_selection>& selection);

  sqlite3* handle() const
  {
    return db_;
  }
  // The latest moment the database is known to have been written; 0 until
  // learned.
  Common::Date_time last_write_time() const
  {
    return last_write_time_;
  }

  std::unique_ptr<Transaction> create_transaction(std::shared_ptr<Database>& db) override;
  std::unique_ptr<Database_command> create_database_command(std::shared_ptr<Database>& db) override;
  int get_rows_affected_by_last_command() override;
  std::string get_file() const override;
  void close() override;
  bool is_closed() const override;
  void execute_sql(const std::string& sql) override;

  // A pin lies over the transaction clock: while it holds, transactions
  // still start and end underneath, and clearing it gives back the clock
  // they left (the moment of a transaction still open, else none), so that
  // the rest of a caller's transaction keeps its one moment.
  void set_last_upload_time(Common::Date_time time) override;
  void clear_last_upload_time() override;
  // The clock as an operation that pins it found it, so that it can be put
  // back afterwards: a pin inside an outer transaction must not leave the
  // rest of that transaction stamped with a moving now.
  struct Clock_state {
    Common::Date_time time;
    bool pinned;
    bool handed_out;
    // The transaction clock under a pin.
    Common::Date_time unpinned_time;
    bool unpinned_handed_out;
  };
  Clock_state save_clock() const;
  void restore_clock(const Clock_state& state);
  void set_transaction_time(Common::Date_time time) override;
  void clear_transaction_time(bool keep) override;

  int register_virtual_table_module(const std::string& module_name, const sqlite3_module* module,
                                    void* client_data) override;
  void create_virtual_table(std::string table, const std::string& module,
                            const std::string& argument) override;

  Common::Date_time get_transaction_time() override;

  // Whether the main database has a virtual table of that name, ASCII
  // letter case ignored. The names are read once per schema version, since
  // finding one in the schema table reads every entry of it; the set holds
  // only the file's virtual tables and goes with the connection.
  bool is_virtual_table(const std::string& name);

  // The main database's schema version: every change of its schema moves
  // it, committed or not, and a rollback puts it back.
  long long schema_version();
  // The file's edit views as change_tracking.cpp read them for a schema
  // version: the ones kept for this version, else null. Kept only when
  // read outside a transaction, since a schema change rolled back gives
  // its version again to the next change.
  std::shared_ptr<const Edit_views> edit_views(long long version);
  void keep_edit_views(long long version, std::shared_ptr<const Edit_views> views);

private:
  void open_(const std::string& path, int flags, Connection_locking locking);
  void close_();
  void opened_();
  [[noreturn]] void throw_last_error_(int result_code) const;
  void learn_last_write_time_();

  sqlite3* db_ = nullptr;
  bool open_flag_ = false;
  bool engine_mutex_ = true;
  bool delete_on_close_ = false;
  bool pinned_ = false;
  bool handed_out_ = false;
  Common::Date_time transaction_time_;
  Common::Date_time unpinned_time_;
  bool unpinned_handed_out_ = false;
  Common::Date_time last_write_time_;
  std::deque<std::unique_ptr<Sqlite_selection>> selection_pool_;
  // Compiled statements not in use, most recently returned first, and the
  // same entries by text; what they hold together (SQLite's count of each
  // statement's memory and its text). An entry's text is the key of its
  // entry by text (whose address stays put while it is in the map).
  struct Idle_statement {
    const std::string* sql;
    sqlite3_stmt* statement;
    std::size_t bytes;
  };
  struct Statement_store {
    std::list<Idle_statement> idle;
    std::unordered_map<std::string, std::list<Idle_statement>::iterator> by_text;
    std::size_t bytes = 0;
    // The statement, taken out of the store, and what it holds; null
    // when it has none.
    sqlite3_stmt* take(const std::string& sql, std::size_t& bytes);
    // Takes the oldest out of the store and hands it over to be finalized.
    sqlite3_stmt* drop_oldest();
    void clear();
  };
  // Guards the two stores and the selection pool: a connection with
  // SQLite's mutex may serve several threads at once (route solves read
  // one network's source tables from many), and SQLite's mutex guards its
  // own calls only. Held for the containers alone, never across a call
  // into SQLite, whose mutex a thread stepping a cursor holds.
  std::mutex stores_mutex_;
  Statement_store table_statements_;
  Statement_store other_statements_;
  // What begin_unsynced_writes_ found, empty outside.
  std::string kept_journal_mode_;
  std::string kept_synchronous_;
  // The virtual tables of one schema version, asked for by every thread
  // that reads the connection's tables.
  std::mutex virtual_tables_mutex_;
  long long virtual_tables_version_ = -1;
  std::unordered_set<std::string> virtual_tables_;
  // The edit views of one schema version, read by every table description.
  std::mutex edit_views_mutex_;
  long long edit_views_version_ = -1;
  std::shared_ptr<const Edit_views> edit_views_;
  // Searches by area started on the handle, counted up to 2; whether a
  // caller set the cache's size (guarded by the handle's mutex).
  std::atomic<int> area_searches_{0};
  bool cache_size_set_ = false;
  // Alive exactly as long as the handle; selections handed out watch it.
  std::shared_ptr<void> handle_token_;
};

// One compiled statement the connection runs for itself; finalized with the
// holder. Text after the first statement is ignored.
class Sqlite_statement {
public:
  Sqlite_statement(sqlite3* db, const std::string& sql);
  ~Sqlite_statement();
  Sqlite_statement(const Sqlite_statement&) = delete;
  Sqlite_statement& operator=(const Sqlite_statement&) = delete;

  sqlite3_stmt* get() const { return statement_; }

private:
  sqlite3_stmt* statement_ = nullptr;
};

bool file_exists(const std::string& path);

namespace Sqlite {

// A connection opened with Connection_locking::connection_lock comes back
// unlocked; the factory holds its lock only while it sets it up.
std::shared_ptr<Database>
open_database(std::string path, Connection_locking locking = Connection_locking::engine_mutex);
std::shared_ptr<Database>
create_database(const std::string& path, bool delete_on_close, int page_size,
                Connection_locking locking = Connection_locking::engine_mutex);
std::shared_ptr<Database>
create_temp_database(bool in_memory, int page_size,
                     Connection_locking locking = Connection_locking::engine_mutex);
void delete_database(const std::string& path);
void delete_if_exists(const std::string& path);
bool database_exists(const std::string& path);

} // namespace Sqlite

} // namespace Geodatabase
} // namespace Wexo_ostrel
