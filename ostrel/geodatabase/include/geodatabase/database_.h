// The storage connection as the data-access layer sees it: everything that
// depends on the storage engine goes through this interface, so the layer
// above holds a Database_ and never an SQLite handle.
#pragma once

#include "geodatabase/connection_mutex.h"

#include "common/date_time.h"

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3_module;

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Database_command;
class Transaction;

// Who keeps two threads out of one connection at once: SQLite's own mutex
// around every call, or only the connection's lock, which every user of
// the connection holds (no mutex per call, each column read included).
enum class Connection_locking : std::int32_t { engine_mutex = 0, connection_lock = 1 };

class Database_ {
public:
  virtual ~Database_();

  // Held by every use of a connection opened with
  // Connection_locking::connection_lock; one opened with SQLite's mutex
  // has it too, for the owners that share the connection.
  const std::shared_ptr<Connection_mutex>& mutex() const { return mutex_; }

  // Transactions and commands keep the Database alive while they exist.
  virtual std::unique_ptr<Transaction> create_transaction(std::shared_ptr<Database>& db) = 0;
  virtual std::unique_ptr<Database_command>
  create_database_command(std::shared_ptr<Database>& db) = 0;
  virtual int get_rows_affected_by_last_command() = 0;
  // The main database's file; empty for in-memory and private temporary ones.
  virtual std::string get_file() const = 0;
  virtual void close() = 0;
  virtual bool is_closed() const = 0;
  // Runs every statement of the text in turn.
  virtual void execute_sql(const std::string& sql) = 0;

  // The clock that stamps row versions (see Sqlite_database).
  virtual void set_last_upload_time(Common::Date_time time) = 0;
  virtual void clear_last_upload_time() = 0;
  virtual void set_transaction_time(Common::Date_time time) = 0;
  virtual void clear_transaction_time(bool keep) = 0;

  virtual int register_virtual_table_module(const std::string& module_name,
                                            const sqlite3_module* module, void* client_data) = 0;
  virtual void create_virtual_table(std::string table, const std::string& module,
                                    const std::string& argument) = 0;

  virtual Common::Date_time get_transaction_time() = 0;

private:
  std::shared_ptr<Connection_mutex> mutex_ = std::make_shared<Connection_mutex>();
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
