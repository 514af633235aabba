// UTF-16 texts of the layer bound to statements as UTF-8. SQLite takes a
// leading U+FEFF of any UTF-16 text it is handed for a byte order mark and
// drops it (and a leading U+FFFE for a reversed one: it swaps every byte
// pair after it). A table or column whose name starts with the mark would be
// looked up under another name, so the layer's names never reach SQLite as
// UTF-16.
#pragma once

#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

// Binds the text (zero-terminated; null binds NULL) at the index with
// every character it holds, a leading U+FEFF included. SQLite's code.
int db_bind_wide_text(sqlite3_stmt* stmt, int index, const wchar16* text);

} // namespace Gavlin_spatial_sql
