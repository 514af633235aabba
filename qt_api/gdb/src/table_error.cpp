// The last failure of a local table's operation and the once-per-reason
// log of unreadable stored geometries.
#include "table_error.h"

#include "common/exception.h"

// Keeps a table's last error under a mutex and turns the exception being handled into a
// ServiceError. Unreadable geometries replace the last error too, and are also logged, once per
// reason for each Table_error.
Q_LOGGING_CATEGORY(gdb_table_log, "gavlin.gdb.table")

namespace Gavlin {

const QString not_initialized = QStringLiteral("The feature table is not initialized");

ServiceError error_of_current_exception(const QString& table, const QString& what)
{
  int code = -1;
  try {
    // Rethrown to learn its type, so the function must be called while an exception is being
    // handled: with none in flight this ends the program.
    throw;
  } catch (const Wexo_ostrel::Common::Exception& e) {
    code = e.code();
  } catch (...) {
    // Not the core's: no code of its own (-1).
  }
  return ServiceError(code, what + QStringLiteral(": ") + current_exception_reason(), table);
}

ServiceError Table_error::get() const
{
  const std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void Table_error::clear()
{
  const std::lock_guard<std::mutex> lock(mutex_);
  // The reasons logged so far stay, so a new operation does not log them again.
  error_.clear();
}

void Table_error::set(const ServiceError& error)
{
  const std::lock_guard<std::mutex> lock(mutex_);
  error_ = error;
}

void Table_error::unreadable_geometry(const QString& table, qint64 id, const QString& reason)
{
  const QString message =
      QStringLiteral("The geometry of feature %1 of %2 cannot be read: %3").arg(id).arg(table, reason);
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    error_ = ServiceError(-1, message, table);
    if (!logged_reasons_.contains(reason)) {
      logged_reasons_.insert(reason);
      first = true;
    }
  }
  // Logged after the lock is released: a message handler that called get() would otherwise wait
  // for a mutex its own thread holds.
  if (first)
    qCWarning(gdb_table_log).noquote() << message + QStringLiteral(
                                                        "; later geometries of the table failing so are not logged");
}

} // namespace Gavlin
