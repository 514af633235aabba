// The SQLite error family: one class per failing SQLite result code, so that
// a handler can catch Sqlite_exception for any database failure or a single
// class where one outcome is expected and tolerated.
#pragma once

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Common {

OSTREL_DECLARE_EXCEPTION_WITH_CODE(Sqlite_exception, Exception)

#define OSTREL_DECLARE_SQLITE_EXCEPTION(Name)                                                      \
  OSTREL_DECLARE_EXCEPTION_WITH_CODE(Name, Sqlite_exception)

OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_error_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_internal_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_perm_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_abort_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_busy_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_locked_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_nomem_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_readonly_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_interrupt_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_ioerr_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_corrupt_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_notfound_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_full_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_cantopen_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_protocol_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_empty_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_schema_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_toobig_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_constraint_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_mismatch_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_misuse_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_nolfs_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_auth_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_format_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_range_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_notadb_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_row_exception)
OSTREL_DECLARE_SQLITE_EXCEPTION(Sqlite_done_exception)

// Throws the class that stands for a SQLite result code (1 to 26, 100 for a
// row and 101 for done), with an empty message and the given component. A
// result code without a class raises std::runtime_error whose text is the
// code in decimal digits. Callers that step a statement handle the row and
// done results themselves; everywhere else those two are failures too.
[[noreturn]] void throw_sqlite_exception(int result_code,
                                         std::uint32_t component = component_geodatabase);
// The same with a message, usually SQLite's error text for the connection.
// A result code without a class raises std::runtime_error whose text is the
// code in decimal followed directly by the message.
[[noreturn]] void throw_sqlite_exception(int result_code, const std::string& message,
                                         std::uint32_t component = component_geodatabase);

} // namespace Common
} // namespace Wexo_ostrel
