// Domains as items of a database: creating, describing, changing and
// deleting them through the catalog, with one live object per domain
// shared through the database's domain cache. Fields name their domain,
// so renaming or deleting a domain rewrites the tables that use it.
//
// A live domain is never changed once handed out: an update or a replace
// stores the new definition and the next describe hands out a new object,
// while earlier holders keep the one they have (they may be on other
// threads). The cache, the catalog and the table updates are used by the
// one thread that uses the database.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/coded_value_domain.h"
#include "geodatabase/range_domain.h"
#include "geodatabase/table_definition.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

namespace Details {

class Domain_schema {
public:
  // By the definition's kind; Common::Internal_error_exception for another.
  static std::shared_ptr<Domain> create(std::shared_ptr<Database>& db, const Domain& definition,
                                        Create_option option);
  // The live domain of either kind; Item_not_found_exception for a name the
  // catalog does not know.
  static std::shared_ptr<Domain> describe(std::shared_ptr<Database>& db, const std::string& name);
  // Stores a changed definition under its original name; a new name
  // follows into the fields and subtype entries of every table that used
  // the old one. Wrong_item_type_exception, before anything is written, for
  // a definition of the other kind than the stored domain;
  // Item_not_found_exception for a domain the catalog does not know.
  static void update(std::shared_ptr<Database>& db, const Domain& definition);
  // Removes the domain from every field and subtype entry that named it,
  // then the domain itself; Item_not_found_exception for an unknown name.
  static void delete_item(std::shared_ptr<Database>& db, const std::string& name);
};

// The operations of one kind of domain; Range_domain_schema and
// Coded_value_domain_schema below.
template <typename Kind>
class Domain_kind_schema {
public:
  static std::vector<std::string> list(std::shared_ptr<Database>& db);
  static bool exists(std::shared_ptr<Database>& db, const std::string& name);
  // Item_not_found_exception when the catalog has no domain of this kind
  // under the name.
  static std::shared_ptr<Kind> describe(std::shared_ptr<Database>& db, const std::string& name);
  // fail_existing leaves the refusal of an existing name to the catalog;
  // open_existing returns the stored domain when it equals the definition
  // (Item_already_exists_exception otherwise); overwrite_existing removes
  // the stored one from every table that used it and stores the new one.
  // A coded-value domain without codes is refused (Invalid_argument_exception)
  // before anything is written: its document could not be read back.
  static std::shared_ptr<Kind> create(std::shared_ptr<Database>& db, const Kind& definition,
                                      Create_option option);
};

using Range_domain_schema = Domain_kind_schema<Range_domain>;
using Coded_value_domain_schema = Domain_kind_schema<Coded_value_domain>;

} // namespace Details

// What create does for a domain that exists already.
template <typename Kind>
std::shared_ptr<Kind> option_exist_domain(std::shared_ptr<Database>& db, const Kind& definition,
                                          Create_option option);

} // namespace Geodatabase
} // namespace Wexo_ostrel
