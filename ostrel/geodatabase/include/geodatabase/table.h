// An opened table: the live object the database hands to every caller that
// opens the same table while one holds it (through the table cache). For
// now it carries the table's definition as described when it was opened;
// the editing operations join it later. A stored schema change does not
// alter an opened table: the next open describes the table again.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/table_definition.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

class Table : public Item {
public:
  Table(std::weak_ptr<Database> db, Table_definition definition)
      : db_(std::move(db)), definition_(std::move(definition))
  {
  }
  Item_type get_item_type() const override { return Item_type::table_item_type; }
  // The table's own definition, not a copy.
  const Table_definition& describe() const { return definition_; }

private:
  std::weak_ptr<Database> db_;
  const Table_definition definition_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
