// The moments the change queries of a tracked table compare with: the last
// upload and the last acknowledged upload of the database's replica (or,
// per layer, of the table's dataset in it). A database without a replica,
// and a table that is no dataset of a per-layer replica, answer the unset
// moment, so every change counts as after it.
#include "geodatabase/database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"

namespace Wexo_ostrel {
namespace Geodatabase {

Common::Date_time Database::get_last_upload_time_(const std::string& table,
                                                  std::int32_t difference_from)
{
  return get_last_upload_time_(table, static_cast<Difference_from>(difference_from));
}

Common::Date_time Database::get_last_upload_time_(const std::string& table, Difference_from from)
{
  if (!catalog_)
    return Common::Date_time();
  // Asked once per table of a sync round: the replica is looked at, not
  // copied.
  const std::shared_ptr<const Sync_replica_definition> replica =
      catalog_->get_shared_replica_definition_();
  if (!replica)
    return Common::Date_time();
  const bool local = replica->get_name() == local_replica_name;
  return get_last_upload_time(*replica, table, from, local);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
