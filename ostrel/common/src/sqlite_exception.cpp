// The SQLite exception classes, one per result code, with SQLite's own texts.
#include "common/sqlite_exception.h"

#include "common/exception_definitions.h"

#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Common {

// Turns SQLite result codes into typed exceptions, so that callers can catch one kind of failure
// or Sqlite_exception for the whole family. The definitions tie each class to a code of its own
// and a default text, and throw_sqlite_exception picks the class from the number SQLite returned.
// The codes are 1000 plus the result code up to 26, so a busy database, result 5, is 1005. Row and
// done break that pattern: results 100 and 101 have 1029 and 1030. A new result code needs both a
// definition here and a case in the switch, since nothing links the two.
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Sqlite_exception, Exception, 1000, "Sqlite exception")

#define OSTREL_DEFINE_SQLITE_EXCEPTION(Name, Code, Text)                                           \
  OSTREL_DEFINE_EXCEPTION_WITH_CODE(Name, Sqlite_exception, Code, Text)

OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_error_exception, 1001, "SQL error or missing database")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_internal_exception, 1002, "Internal logic error in SQLite")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_perm_exception, 1003, "Access permission denied")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_abort_exception, 1004, "Callback routine requested an abort")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_busy_exception, 1005, "The database file is locked")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_locked_exception, 1006, "A table in the database is locked")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_nomem_exception, 1007, "A malloc() failed")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_readonly_exception, 1008,
                               "Attempt to write a readonly database")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_interrupt_exception, 1009,
                               "Operation terminated by sqlite3_interrupt()")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_ioerr_exception, 1010, "Some kind of disk I/O error occurred")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_corrupt_exception, 1011,
                               "The database disk image is malformed")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_notfound_exception, 1012,
                               "Unknown opcode in sqlite3_file_control()")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_full_exception, 1013,
                               "Insertion failed because database is full")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_cantopen_exception, 1014, "Unable to open the database file")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_protocol_exception, 1015, "Database lock protocol error")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_empty_exception, 1016, "Database is empty")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_schema_exception, 1017, "The database schema changed")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_toobig_exception, 1018, "String or BLOB exceeds size limit")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_constraint_exception, 1019,
                               "Abort due to constraint violation")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_mismatch_exception, 1020, "Data type mismatch")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_misuse_exception, 1021, "Library used incorrectly")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_nolfs_exception, 1022,
                               "Uses OS features not supported on host")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_auth_exception, 1023, "Authorization denied")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_format_exception, 1024, "Auxiliary database format error")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_range_exception, 1025,
                               "2nd parameter to sqlite3_bind out of range")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_notadb_exception, 1026,
                               "File opened that is not a database file")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_row_exception, 1029, "sqlite3_step() has another row ready")
OSTREL_DEFINE_SQLITE_EXCEPTION(Sqlite_done_exception, 1030, "sqlite3_step() has finished executing")

void throw_sqlite_exception(int result_code, const std::string& message, std::uint32_t component)
{
  // Each path through the switch throws, so control never comes back to the caller, and the cases
  // need no break. The whole number is compared, not its low byte: an extended code such as 266, a
  // read error built on 10, does not reach case 10 but falls to the default. A caller that wants
  // the class of the primary code has to pass result_code & 0xff, which gives 10 here.
  switch (result_code) {
  case 1:
    throw Sqlite_error_exception(message, component);
  case 2:
    throw Sqlite_internal_exception(message, component);
  case 3:
    throw Sqlite_perm_exception(message, component);
  case 4:
    throw Sqlite_abort_exception(message, component);
  case 5:
    throw Sqlite_busy_exception(message, component);
  case 6:
    throw Sqlite_locked_exception(message, component);
  case 7:
    throw Sqlite_nomem_exception(message, component);
  case 8:
    throw Sqlite_readonly_exception(message, component);
  case 9:
    throw Sqlite_interrupt_exception(message, component);
  case 10:
    throw Sqlite_ioerr_exception(message, component);
  case 11:
    throw Sqlite_corrupt_exception(message, component);
  case 12:
    throw Sqlite_notfound_exception(message, component);
  case 13:
    throw Sqlite_full_exception(message, component);
  case 14:
    throw Sqlite_cantopen_exception(message, component);
  case 15:
    throw Sqlite_protocol_exception(message, component);
  case 16:
    throw Sqlite_empty_exception(message, component);
  case 17:
    throw Sqlite_schema_exception(message, component);
  case 18:
    throw Sqlite_toobig_exception(message, component);
  case 19:
    throw Sqlite_constraint_exception(message, component);
  case 20:
    throw Sqlite_mismatch_exception(message, component);
  case 21:
    throw Sqlite_misuse_exception(message, component);
  case 22:
    throw Sqlite_nolfs_exception(message, component);
  case 23:
    throw Sqlite_auth_exception(message, component);
  case 24:
    throw Sqlite_format_exception(message, component);
  case 25:
    throw Sqlite_range_exception(message, component);
  case 26:
    throw Sqlite_notadb_exception(message, component);
  // In SQLite these two are the normal answers of sqlite3_step, a row being ready and the
  // statement being finished, not failures. A caller that steps through a query has to sort them
  // out before it comes here, or an ordinary result becomes an exception.
  case 100:
    throw Sqlite_row_exception(message, component);
  case 101:
    throw Sqlite_done_exception(message, component);
  // Takes whatever has no class, including 0, which is SQLite's code for success, so this function
  // must be called only once a failure is known.
  default:
    // This is not a Sqlite_exception, so a handler for that family does not catch it. The number
    // runs straight into the message with no separator, so 27 with "notice" reads "27notice", and
    // the component is not carried along.
    throw std::runtime_error(std::to_string(result_code) + message);
  }
}

// For callers that have no message of their own; like the longer form, it never returns.
void throw_sqlite_exception(int result_code, std::uint32_t component)
{
  // The message goes on empty, so a code without a class ends up with its bare number as the text,
  // for example "27".
  throw_sqlite_exception(result_code, std::string(), component);
}

} // namespace Common
} // namespace Wexo_ostrel
