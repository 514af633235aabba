// Building the delta database of an upload: a new file that carries the
// replica's changes since its last acknowledged upload. The file is made
// exclusively, so a file that was at the path before is never touched,
// and removed again when building it fails, so a failure leaves nothing
// half-written behind.
#include "geodatabase/sync_exchange.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_utility.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

// Takes the path for this upload: Database_already_exists_exception when
// anything is there already.
void reserve_path(const std::string& path)
{
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (file < 0) {
    if (errno == EEXIST)
      throw Database_already_exists_exception(path, component);
    throw Common::File_exception(path, component);
  }
  ::close(file);
}

} // namespace

void fill_upload_delta_database(std::shared_ptr<Database>& replica_db,
                                const Sync_replica_definition& replica,
                                std::shared_ptr<Database>& delta, bool snapshot,
                                bool omit_read_only_fields)
{
  delta->execute_sql_("PRAGMA synchronous = OFF");
  delta->execute_sql_("PRAGMA journal_mode = OFF");
  auto catalog = std::make_unique<Catalog_delta_dataset>();
  catalog->create_delta_dataset_tables(delta);
  catalog->create_data_changes_item(replica.replica_id, replica.replica_server_gen);
  const auto tables = get_sync_tables(replica_db, replica,
                                      Difference_from::last_acknowledged_upload, boost::none, true);
  if (tables.empty())
    throw Database_does_not_have_changes_exception("", component);
  for (const auto& [dataset, since] : tables)
    create_delta_tables(replica_db, delta, catalog, replica, dataset, since, snapshot,
                        omit_read_only_fields);
}

std::shared_ptr<Database> create_upload_delta_database(std::shared_ptr<Database>& replica_db,
                                                       const Sync_replica_definition& replica,
                                                       const std::string& path, bool snapshot,
                                                       bool omit_read_only_fields)
{
  reserve_path(path);
  std::shared_ptr<Database> delta;
  try {
    // The reserved file is empty: it becomes the new delta database.
    delta = create_database(path, Create_option::overwrite_existing, get_page_size(replica_db));
    fill_upload_delta_database(replica_db, replica, delta, snapshot, omit_read_only_fields);
  } catch (...) {
    if (delta)
      close(delta);
    std::remove(path.c_str());
    throw;
  }
  return delta;
}

std::shared_ptr<Database> create_upload_delta_database(std::shared_ptr<Database>& replica_db,
                                                       const Sync_replica_definition& replica,
                                                       bool in_memory, bool snapshot,
                                                       bool omit_read_only_fields)
{
  const int page_size = get_page_size(replica_db);
  std::shared_ptr<Database> delta =
      in_memory ? create_memory_database(page_size) : create_temp_database("", page_size);
  try {
    fill_upload_delta_database(replica_db, replica, delta, snapshot, omit_read_only_fields);
  } catch (...) {
    // A private temporary file goes with its connection.
    close(delta);
    throw;
  }
  return delta;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
