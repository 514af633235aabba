// A statement whose compiled form the connection keeps between uses, for
// the lookups that describing a schema runs over and over (catalog rows,
// pragmas, schema entries). Only for texts without values in them: values
// are bound, so the few texts a layer uses are compiled once each.
#pragma once

#include "geodatabase/binding.h"
#include "geodatabase/database.h"
#include "geodatabase/database_command.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

// Prepared for reading rows (query) or for running once (otherwise).
inline std::unique_ptr<Database_command> kept_statement(Database& db, const std::string& sql,
                                                        bool query)
{
  std::unique_ptr<Database_command> command = db.create_database_command_();
  command->set_sql(sql);
  command->reuse_compiled_statement();
  command->prepare(query ? Database_command::Type::query : Database_command::Type::plain, nullptr);
  return command;
}

inline Cursor kept_query(Database& db, const std::string& sql)
{
  std::unique_ptr<Database_command> command = kept_statement(db, sql, true);
  return Cursor(command);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
