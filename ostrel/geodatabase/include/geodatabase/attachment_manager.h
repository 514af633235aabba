// The companions of a table with attachments: the attachment table
// ("__ATTACH") and the attachment relationship class ("__ATTACHREL") that
// ties it to the base table. A table owns its manager exactly while its
// definition has attachments enabled; the manager finds the companions
// through the catalog. Reading and writing attachment rows joins it later.
#pragma once

#include "geodatabase/table_definition.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

// The companion names: the suffix goes inside the quotes of a quoted name.
std::string attach_table_name(const std::string& table);
std::string attach_rel_name(const std::string& table);

class Attachment_manager {
public:
  // Looks up the base table's attachment relationship class; without one
  // the companion names stay empty.
  Attachment_manager(std::shared_ptr<Database> db, std::string table);

  // Creates the attachment table (tracked when the base table is) and its
  // relationship class, in the caller's transaction.
  static void enable_attachments(std::shared_ptr<Database> db, const Table_definition& base);

  const std::string& get_table_name() const { return table_name_; }
  void table_renamed(std::string table) { table_name_ = std::move(table); }
  const std::string& get_attachment_table_name() const { return attachment_table_; }
  const std::string& get_relationship_class_name() const { return relationship_class_; }

private:
  std::weak_ptr<Database> db_;
  std::string table_name_;
  std::string attachment_table_;
  std::string relationship_class_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
