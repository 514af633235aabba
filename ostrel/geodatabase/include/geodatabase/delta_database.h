// The records that synchronisation passes between applying a delta
// database, creating one and the sync bookkeeping: the changed datasets of
// a delta, the kinds of change its tables hold, and the errors met on the
// way. Plain values; the stored codes of both kinds are part of the delta
// file format.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

// The Type column of GDB_DataChangesDatasets. 4 to 6 are not used.
enum class DataChangesDatasets_type : std::int32_t {
  table = 1,
  feature_class = 2,
  // The table of an attributed relationship class.
  relationship_table = 3,
  // The destination table of an attachment relationship class.
  attachment_table = 7
};

// The ChangeType column of GDB_DataChangesDeltas.
enum class DataChangesDelta_type : std::int32_t { inserts = 1, updates = 2, deletes = 3, data = 4 };

// The end of a delta table's name ("T_" id "_" suffix); empty for a value
// that is not a kind.
const char* delta_table_suffix(DataChangesDelta_type type);

// One row of GDB_DataChangesDatasets; the name is unqualified.
struct Changed_dataset {
  std::int32_t id = 0;
  std::int64_t layer_id = 0;
  std::string name;
  DataChangesDatasets_type type = DataChangesDatasets_type::table;
  std::int64_t server_gen = 0;
};

// One failure met while applying a delta, or reported by the service for
// an uploaded row. The parent fields name the feature that owns an
// attachment row, once it is known.
struct Sync_error {
  // The two texts come table name first, description second.
  Sync_error(const boost::uuids::uuid& global_id, std::int64_t error_code,
             const std::string& table_name, const std::string& description, std::int64_t object_id,
             std::int16_t edit_type, bool is_attachment)
      : global_id(global_id),
        error_code(error_code),
        description(description),
        table_name(table_name),
        object_id(object_id),
        edit_type(edit_type),
        is_attachment(is_attachment)
  {
  }

  boost::uuids::uuid global_id;
  std::int64_t error_code;
  std::string description;
  std::string table_name;
  // -1 when the failure concerns no single row.
  std::int64_t object_id;
  // A DataChangesDelta_type value, -1 when none.
  std::int16_t edit_type;
  bool is_attachment;
  boost::uuids::uuid parent_global_id{};
  std::int64_t parent_object_id = -1;
  std::string parent_table_name;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
