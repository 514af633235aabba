// An opened relationship class, shared through the database's relationship
// class cache like tables and domains. It carries the definition read from
// the catalog when it was opened; related-row queries join it later.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/relationship_class_definition.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

class Relationship_class : public Item {
public:
  Relationship_class(std::weak_ptr<Database> db, Relationship_class_definition definition)
      : db_(std::move(db)), definition_(std::move(definition))
  {
  }
  Item_type get_item_type() const override { return Item_type::relationship_class_item_type; }
  const Relationship_class_definition& describe() const { return definition_; }

private:
  std::weak_ptr<Database> db_;
  const Relationship_class_definition definition_;
};

namespace Details {

class Relationship_class_schema {
public:
  // The live class of that name; Item_not_found_exception when the catalog
  // has none.
  static std::shared_ptr<Relationship_class> open(std::shared_ptr<Database> db,
                                                  const std::string& name);
  // Removes the class from the catalog, and the relationship table of a
  // class that has one; Item_not_found_exception for an unknown name. Run
  // it inside the caller's transaction.
  static void delete_item(std::shared_ptr<Database> db, const std::string& name);
};

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
