// Trimming the version history of a tracked table: after an upload, only
// the current versions and those that ended at or after the last upload are
// still needed by synchronisation.
#pragma once

#include "geodatabase/table_definition.h"

#include "common/date_time.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

// Nothing happens for an untracked table or one without upload history.
// Runs in one transaction: a failure keeps every version.
void trim_table_history(std::shared_ptr<Database>& db, Table_definition definition);
// The same with the last upload moment given; the Unix epoch means none.
void trim_table_history(std::shared_ptr<Database>& db, const Table_definition& definition,
                        const Common::Date_time& last_upload);

} // namespace Geodatabase
} // namespace Wexo_ostrel
