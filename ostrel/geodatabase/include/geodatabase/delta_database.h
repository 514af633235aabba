// The records that synchronisation passes between applying a delta
// database, creating one and the sync bookkeeping: the changed datasets of
// a delta, the kinds of change its tables hold, and the errors met on the
// way. Plain values; the stored codes of both kinds are part of the delta
// file format.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  Sync_error(const boost::uuids::uuid& global_id, std::int64_t error_code, std::string table_name,
             std::string description, std::int64_t object_id, std::int16_t edit_type,
             bool is_attachment)
      : global_id(global_id), error_code(error_code), description(std::move(description)),
        table_name(std::move(table_name)), object_id(object_id), edit_type(edit_type),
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

class Database;
class Table_definition;

// The four system tables that make a geodatabase file a delta database:
// the replica it belongs to, the replicated tables it holds changes for,
// the delta table of each kind of change, and the service's edit results.
// The catalog refers to its file weakly; every operation but
// is_delta_database needs a created or opened catalog
// (Common::Internal_error_exception otherwise) and fails with
// std::bad_weak_ptr once the file is gone.
//
// Delta files come from the service, so what is read from them is
// checked: an unknown dataset kind or a server generation that is not a
// whole number is Common::Conversion_failed_exception, never a silent 0.
class Catalog_delta_dataset {
public:
  Catalog_delta_dataset() = default;
  virtual ~Catalog_delta_dataset() = default;

  // Creates the four tables in a new file and refers to it.
  void create_delta_dataset_tables(const std::shared_ptr<Database>& db);
  // Refers to an existing delta file; nothing is read.
  void open_catalog_delta_dataset(const std::shared_ptr<Database>& db);
  // The replica, dataset and delta tables answer; the edit results need
  // not be there.
  static bool is_delta_database(const std::shared_ptr<Database>& db);

  void create_data_changes_item(const boost::uuids::uuid& replica_id, std::int64_t server_gen);
  // The new row's id.
  std::int64_t create_changes_dataset_item(const Table_definition& table, std::int64_t layer_id,
                                           std::int64_t server_gen, DataChangesDatasets_type type);
  // Item_not_found_exception (with the name) for a delta table the file's
  // catalog does not list.
  void create_delta_table_item(std::int64_t changed_dataset_id, const std::string& table_name,
                               DataChangesDelta_type type);
  // Item_not_found_exception ("Replica") without the replica's row.
  std::int64_t get_server_gen(const boost::uuids::uuid& replica_id);
  std::vector<Changed_dataset> get_changed_datasets();
  // Delta tables missing from the file's catalog are left out.
  std::vector<std::pair<std::string, DataChangesDelta_type>>
  get_delta_tables(std::int64_t changed_dataset_id);
  // Empty without the edit-result table. A result whose layer names no
  // changed dataset of its kind is passed over; the later ones are read.
  std::vector<Sync_error> get_edit_results(bool failures_only);
  // The kind of a table of the replica (not of the delta): a feature class
  // when it has a geometry field, else an attachment table when it is the
  // destination of any of its attachment relationship classes, a
  // relationship table when it is the table of an attributed class, else
  // a table. Every class the table takes part in is looked at.
  static DataChangesDatasets_type get_table_type(const Table_definition& table,
                                                 const std::shared_ptr<Database>& replica);

private:
  std::shared_ptr<Database> database_() const;

  std::weak_ptr<Database> database_weak_;
  bool initialized_ = false;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
