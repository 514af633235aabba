// The layer's UTF-16 texts handed to SQLite as UTF-8, so that no first
// character is read as a byte order mark (see wide_binding.h).
#include "spatial_sql/wide_binding.h"

#include "common/string_utils.h"

#include <cstdint>
#include <string>

namespace Gavlin_spatial_sql {

int db_bind_wide_text(sqlite3_stmt* stmt, int index, const wchar16* text)
{
  if (text == nullptr)
    return sqlite3_bind_null(stmt, index);
  const std::size_t units = VMS_wstrlen(text);
  std::string bytes;
  const std::size_t converted = Wexo_ostrel::Common::String_utils::append_UTF16_to_UTF8(
      reinterpret_cast<const std::uint16_t*>(text), units, bytes);
  // A lone surrogate has no UTF-8 form: such a text is left to SQLite's own
  // conversion, as it always was.
  if (converted != units)
    return sqlite3_bind_text16(stmt, index, text, -1, SQLITE_TRANSIENT);
  return sqlite3_bind_text64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
}

} // namespace Gavlin_spatial_sql
