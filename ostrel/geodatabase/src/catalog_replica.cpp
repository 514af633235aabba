// The replica item of the geodatabase catalog: reading the stored replica
// (kept in memory after the first read) and storing it with its dataset
// items and their relationships.
#include "geodatabase/catalog_dataset.h"

#include "catalog_statements.h"

#include "geodatabase/catalog_system_tables.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_replica_definition.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

} // namespace

std::shared_ptr<const Sync_replica_definition>
Catalog_dataset_base::get_shared_replica_definition_()
{
  auto definition = std::make_shared<Sync_replica_definition>();
  if (!get_replica_definition(*definition))
    return nullptr;
  return definition;
}

std::shared_ptr<const Sync_replica_definition> Catalog_dataset::get_shared_replica_definition_()
{
  std::shared_ptr<Database> db = database_();
  // Every row an import writes asks for it: inside one transaction the
  // document is read once.
  const bool served =
      !replica_definition_provisional_ ||
      (db->in_transaction() && db->get_transaction_serial_() == replica_definition_serial_);
  if (replica_definition_ && served)
    return replica_definition_;
  auto find = kept_statement(*db,
                             "SELECT ObjectID, Definition FROM GDB_Items WHERE" +
                                 catalog_type_test(Item_type::sync_replica_item_type),
                             true);
  bind_type_guids(*find, 1, Item_type::sync_replica_item_type);
  if (!find->next())
    return nullptr;
  const long long id = find->get_as_int64(0);
  std::vector<unsigned char> document = find->get_as_bytes(1);
  find.reset();
  // Read into a definition of its own, so that a malformed document
  // leaves the one in memory as it was.
  auto read = std::make_shared<Sync_replica_definition>();
  Item_record(Item_type::sync_replica_item_type, std::move(document), id)
      .get_item_definition(*read);
  read->clear_change_tracking_();
  replica_definition_ = std::move(read);
  replica_definition_provisional_ = db->in_transaction();
  replica_definition_serial_ = db->get_transaction_serial_();
  return replica_definition_;
}

bool Catalog_dataset::get_replica_definition(Sync_replica_definition& definition)
{
  const std::shared_ptr<const Sync_replica_definition> stored = get_shared_replica_definition_();
  if (!stored)
    return false;
  if (&definition != stored.get())
    definition = *stored;
  return true;
}

void Catalog_dataset::update_replica_definition(Sync_replica_definition& definition)
{
  std::shared_ptr<Database> db = database_();
  Sync_replica_definition old_definition;
  get_replica_definition(old_definition);

  if (!update_definition(db, definition))
    throw Replica_does_not_exist_exception("", component);

  const Catalog_item_reference replica{Item_type::sync_replica_item_type, definition.get_name()};
  for (const Sync_dataset_definition& dataset : definition.sync_datasets) {
    if (update_definition(db, dataset))
      continue;
    const Catalog_item_reference item{Item_type::sync_dataset_item_type, dataset.get_name()};
    create_item(item, dataset, nullptr);
    create_relationship_between_items(Relationship_type::sync_dataset_in_sync_replica, replica,
                                      item);
    create_relationship_between_items(Relationship_type::dataset_of_sync_dataset, item,
                                      {dataset.get_dataset_type(), dataset.get_name()});
  }
  for (const Sync_dataset_definition& dataset : old_definition.sync_datasets)
    if (find_by_name(definition.sync_datasets, dataset.get_name()) ==
        definition.sync_datasets.end())
      delete_item({Item_type::sync_dataset_item_type, dataset.get_name()});
  touch_gdb_table(*db, "GDB_Items");

  // The next read takes the stored rows from the file, with the ids the
  // catalog gave them (a copy of the argument would keep its unassigned id,
  // and a store inside a transaction may still be rolled back).
  replica_definition_.reset();
  replica_definition_provisional_ = false;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
