// Turning exceptions into SQLite results. SQLite is C: an exception that
// unwinds through it leaves its statement and locks in an undefined state,
// so every callback of the module runs its body through one of these and
// hands SQLite SQLITE_ERROR with the exception's text instead.
#pragma once

#include "common/exception.h"

#include <sqlite3.h>

#include <exception>
#include <string>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

// The message of an exception as a reader of the SQL error would want it:
// the engine's detail where it has one, else its text.
inline std::string error_text(const std::exception& e)
{
  if (const auto* engine = dynamic_cast<const Common::Exception*>(&e))
    if (engine->message() && *engine->message())
      return std::string(engine->what()) + ": " + engine->message();
  return e.what();
}

// body returns an SQLite code; an exception gives SQLITE_ERROR with its
// text in *error (allocated for SQLite).
template <typename Body>
int guarded_callback(char** error, Body&& body) noexcept
{
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& e) {
    sqlite3_free(*error);
    *error = sqlite3_mprintf("%s", error_text(e).c_str());
  } catch (...) {
    sqlite3_free(*error);
    *error = sqlite3_mprintf("unknown error");
  }
  return SQLITE_ERROR;
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
