// Writing the catalog into a new geodatabase and checking (and, for files
// of an old release, upgrading) the catalog of an existing one. Creation
// and upgrade each run in one transaction, so that a failure leaves either
// the whole catalog or none, and either all update triggers of the new
// release or the old ones with the old release number.
#include "geodatabase/catalog_dataset.h"

#include "catalog_statements.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/catalog_system_tables.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/historical_marker.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transaction.h"
#include "geodatabase/workspace_definition.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <sqlite3.h>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// The release every file is brought to, and the last one whose update
// triggers need rewriting.
constexpr long long current_release = 103003;
constexpr long long last_release_with_old_triggers = 103001;

} // namespace

void Catalog_dataset::step_(int step) const
{
  if (creation_step_hook_)
    creation_step_hook_(step);
}

void Catalog_dataset::create_catalog_tables_(std::shared_ptr<Database>& db) const
{
  create_catalog_system_tables(*db, [this](int step) { step_(step); });
  step_(6);
  db->execute_sql_("SELECT CreateOGCTables()");
  std::vector<Table_definition> item_tables = item_table_definitions();
  step_(7);
  create_table_basic(db, item_tables[0]);
  insert_item_types(db.get());
  step_(8);
  create_table_basic(db, item_tables[1]);
  insert_relationship_types(db.get());
  step_(9);
  create_table_basic(db, item_tables[2]);
  step_(10);
  create_table_basic(db, item_tables[3]);
}

void Catalog_dataset::create_first_items_(std::shared_ptr<Database>& db)
{
  const Workspace_definition workspace;
  database_weak_ = db;
  step_(12);
  {
    auto root = kept_statement(*db,
                               "INSERT INTO GDB_Items (UUID,Type,Name,PhysicalName,Path,"
                               "Properties) VALUES (?, ?, ?, ?, ?, ?);",
                               false);
    root->bind(1, db->create_guid());
    root->bind(2, map_type_to_guid(Item_type::folder_item_type).front());
    root->bind(3, std::string());
    root->bind(4, std::string());
    root->bind(5, std::string("\\"));
    root->bind(6, 1);
    root->execute();
  }
  step_(13);
  // The root folder's ObjectID was not drawn from the generator.
  update_rowid_generator(db.get(), "GDB_Items");
  step_(14);
  create_item({Item_type::workspace_item_type, workspace.get_name()}, workspace, nullptr);
  step_(15);
  Historical_marker marker;
  marker.set_name("DEFAULT");
  marker.set_timestamp(Common::Date_time::now());
  create_item({Item_type::historical_marker_item_type, marker.get_name()}, marker, nullptr);
}

namespace {

// Runs the steps in one transaction; on failure the catalog forgets the
// database it was being made in and the transaction is taken back.
template <typename Steps>
void in_one_transaction(std::shared_ptr<Database>& db, std::weak_ptr<Database>& made_in,
                        Steps steps)
{
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  try {
    steps();
    transaction->commit();
  } catch (...) {
    made_in.reset();
    if (transaction->is_active())
      transaction->abort();
    throw;
  }
}

} // namespace

void Catalog_dataset::create_catalog_dataset(std::shared_ptr<Database>& db)
{
  in_one_transaction(db, database_weak_, [&] {
    create_catalog_tables_(db);
    create_first_items_(db);
  });
}

std::vector<unsigned char> Catalog_dataset::catalog_tables_image_(int page_size)
{
  std::shared_ptr<Database> db = Sqlite::create_temp_database(true, page_size);
  {
    std::unique_ptr<Transaction> transaction = db->create_transaction();
    transaction->start();
    Catalog_dataset().create_catalog_tables_(db);
    transaction->commit();
  }
  auto* connection = dynamic_cast<Sqlite_database*>(&db->connection());
  if (connection == nullptr)
    throw Common::Internal_error_exception("", Common::component_geodatabase);
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(connection->handle(), "main", &size, 0);
  if (bytes == nullptr)
    throw Common::Internal_error_exception("", Common::component_geodatabase);
  std::vector<unsigned char> image(bytes, bytes + size);
  sqlite3_free(bytes);
  return image;
}

void Catalog_dataset::create_catalog_dataset_over_tables_(std::shared_ptr<Database>& db)
{
  in_one_transaction(db, database_weak_, [&] {
    // The tables were registered when the image was made: their dates
    // become this file's.
    db->execute_sql_("update GDB_TableRegistry set registration_date = strftime('%s','now');"
                     "update GDB_Layers set cdate = (select registration_date from "
                     "GDB_TableRegistry r where r.table_name = GDB_Layers.table_name collate "
                     "nocase);"
                     "update GDB_TablesModified set time_last_modified = "
                     "julianday('now','localtime')");
    create_first_items_(db);
  });
}

void Catalog_dataset::open_catalog_dataset(std::shared_ptr<Database>& db)
{
  database_weak_ = db;
  get_item_definition({Item_type::workspace_item_type, "Workspace"});
  auto version = kept_statement(*db, "select release from gdb_version", true);
  if (!version->next())
    return;
  const long long release = version->get_as_int64(0);
  version.reset();
  if (release > last_release_with_old_triggers)
    return;
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  try {
    transaction->start();
    update_change_tracking_update_triggers(db);
    db->execute_sql_("update gdb_version set release = " + std::to_string(current_release));
    transaction->commit();
  } catch (const Common::Sqlite_readonly_exception&) {
    // A file opened read-only is used at its release.
    if (transaction->is_active())
      transaction->abort();
  } catch (...) {
    if (transaction->is_active())
      transaction->abort();
    throw;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
