// The reason a local table's last operation failed, kept for the table's
// error(): edits and queries run on the caller's thread or on the thread
// pool and only return ids, flags or an empty list, so the reason has to
// wait somewhere the caller can read it. Stored geometries that cannot be
// read are kept there too, and logged under the table's category once for
// each table and reason, as a scan may meet thousands of them.
//
// Safe to use from any thread: every member takes the record's lock.
#pragma once

#include "qt_api/internal/exception_reason.h"
#include "qt_api/service_error.h"

#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <exception>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(gdb_table_log)

namespace Gavlin {

// What an operation of a table without rows to work on (not initialised)
// reports.
extern const QString not_initialized;

// The error of an operation (what, "Feature 3 of wells not updated") of
// the table named that failed with the exception in flight; the code is
// the core's error code where it has one (1005: the file is locked, 1008:
// read-only, 1013: the disk is full), -1 otherwise.
ServiceError error_of_current_exception(const QString& table, const QString& what);

class Table_error {
public:
  ServiceError get() const;
  // A new operation starts without the last one's error.
  void clear();
  void set(const ServiceError& error);
  // The row's stored geometry could not be read: the row reads without it.
  void unreadable_geometry(const QString& table, qint64 id, const QString& reason);

private:
  mutable std::mutex mutex_;
  ServiceError error_;
  QSet<QString> logged_reasons_;
};

} // namespace Gavlin
