// Transactions of the storage layer. They nest freely: the outermost is a
// transaction of the storage engine, every one started inside it a savepoint.
// The Database keeps the bookkeeping that spans them (see database.h).
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

class Transaction {
public:
  Transaction() = default;
  Transaction(Transaction&& other) noexcept : active_(other.active_) {}
  virtual ~Transaction();

  virtual void start() = 0;
  virtual void abort() = 0;
  virtual void commit() = 0;

  bool is_active() const { return active_; }
  // The outermost transaction ended while this nested one was still open:
  // SQLite has ended its savepoint with it.
  void outer_transaction_ended() { active_ = false; }

protected:
  bool active_ = false;
};

class Sqlite_transaction : public Transaction {
public:
  explicit Sqlite_transaction(std::shared_ptr<Database>& db);
  ~Sqlite_transaction() override;

  void start() override;
  void commit() override;
  void abort() override;

  // "t" and 32 hexadecimal digits while nested, empty while outermost.
  const std::string& savepoint_name() const { return name_; }

private:
  // Whether the engine still has a transaction open on the connection.
  bool engine_transaction_open_() const;

  std::shared_ptr<Database> db_;
  std::string name_;
  // The text of the last step, kept so a transaction that runs again
  // builds its SQL without allocating.
  std::string sql_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
