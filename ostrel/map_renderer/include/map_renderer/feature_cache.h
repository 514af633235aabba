// The feature cache: a local geodatabase holding the rows of feature-service
// layers and tables. Each service layer becomes a feature source (a table
// with a geometry field), each service table a data source; the table
// GDB_ServiceItems keeps the service's JSON description of every source so
// that a cache file reopens without the service.
//
// Threads. The cache object has no lock: its lists change only in create,
// open and the insert operations. A data source guards its listener list,
// its list of open bulk-change logs and its cached row count with mutexes
// of its own. Use of the cache's one database connection is serialised by
// the connection's lock (a second connection would not help: the
// process's connections share one SQLite cache, whose table locks refuse a
// reader while another connection writes). Every operation of a source
// takes the lock while it runs, a bulk Transaction holds it from start to
// end, and a caller that reads a cursor of query() on a thread of its own
// holds lock_connection() from the query to the cursor's end, the cursor's
// destruction included. The cache opens its connection without SQLite's
// own mutex, so that lock is all that keeps two threads apart: every use
// of the database, its tables, cursors and rows holds it (debug builds
// stop a use that does not). The lock is the connection's, so caches that
// share one connection (a thread opening a file twice gets one) share it.
// Lock order: the connection lock before a source's listener and
// row-count mutexes.
#pragma once

#include "map_renderer/feature_cache_tables.h"

#include "geodatabase/connection_mutex.h"
#include "geodatabase/database.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/row_value.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_definition.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/spatial_reference.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Domain;
}
namespace Map_renderer {

class Renderer;

// A service JSON value converted for a field of the type. JSON null gives
// a null value; a number that does not fit the type is refused.
Geodatabase::Row_value get_row_value(Geodatabase::Value_type type,
                                     const Common::JSON_value_ptr& value);

// The held connection lock (see the top of this file).
using Connection_lock = std::unique_lock<Geodatabase::Connection_mutex>;

class Feature_cache : public Feature_cache_tables,
                      public std::enable_shared_from_this<Feature_cache> {
  struct Private_key {};

public:
  class Data_source;
  class Feature_source;
  class Transaction;

  // One source while it is made or reopened.
  class Service_info {
  public:
    enum class Type : std::int32_t { unknown = 0, table = 1, feature_layer = 2 };

    // A non-empty JSON text is parsed (a malformed one throws).
    Service_info(std::int32_t item_id, std::string dataset_name, const std::string& service_json,
                 std::string advanced_drawing_info, Type type);
    // From an inserted service description, shared, not copied.
    explicit Service_info(const std::shared_ptr<Common::JSON_object>& service_json);

    // "Table" or "Feature Layer"; "Unknown service type." otherwise, also
    // when there is no description to read the type from.
    void setup_type_();
    // The item's row of GDB_ServiceItems.
    void store(std::shared_ptr<Geodatabase::Database>& db) const;

    std::int32_t item_id = -1;
    Type type = Type::unknown;
    std::string dataset_name;
    std::string advanced_drawing_info;
    std::shared_ptr<Common::JSON_object> service_json;
  };

  Feature_cache(Private_key, std::shared_ptr<Geodatabase::Database> db);
  virtual ~Feature_cache();
  Feature_cache(const Feature_cache&) = delete;
  Feature_cache& operator=(const Feature_cache&) = delete;

  // A new cache file. Without the temporary flag an existing file is an
  // error and stays as it was; with it the file is replaced, and deleted
  // when the database closes (an empty path: an anonymous temporary file).
  static std::shared_ptr<Feature_cache> create(const std::string& path, bool temporary);
  // A cache in memory.
  static std::shared_ptr<Feature_cache> create();
  // An existing cache file with its sources rebuilt in the order of their
  // description rows. advanced_drawing: read the stored drawing overrides.
  static std::shared_ptr<Feature_cache> open(const std::string& path, bool advanced_drawing);

  // Both insertions are atomic: a failure leaves neither a source in the
  // list nor a table, domain or description row in the file.
  void insert_feature_source(const std::shared_ptr<Common::JSON_object>& layer, std::size_t index,
                             const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference);
  void insert_data_source(const std::shared_ptr<Common::JSON_object>& table, std::size_t index);
  // A shapefile as a feature source; it has no description row.
  void insert_shapefile(const std::string& path, std::size_t index);

  const std::vector<std::shared_ptr<Data_source>>& get_data_sources() const
  {
    return data_sources_;
  }
  const std::vector<std::shared_ptr<Feature_source>>& get_feature_sources() const
  {
    return feature_sources_;
  }
  const std::shared_ptr<Geodatabase::Database>& get_database() const { return db_; }
  const std::string& get_service_description() const { return service_description_; }
  // Held while the database is used (see the top of this file).
  Connection_lock lock_connection() const { return Connection_lock(*connection_mutex_); }
  const std::shared_ptr<Geodatabase::Connection_mutex>& get_connection_mutex_() const
  {
    return connection_mutex_;
  }

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case digits.
  static std::string guid_to_string(const boost::uuids::uuid& guid);
  // The name as SQL text may carry it: bare when it is a plain ASCII name
  // (a letter, then letters, digits and "_") that SQLite does not reserve,
  // else in double quotes with every double quote doubled.
  static std::string quote_identifier(const std::string& identifier);
  // A name as a table's definition holds it (get_oid_field_name and the
  // like), as SQL text: its column's name, unquoted once, quoted as above.
  // quote_identifier alone would keep the held quotes as the name's own
  // and name no column, which SQLite then reads as a text.
  static std::string quote_held_name(const std::string& held);
  // SQLite's temporary folder for the process; an empty path clears it.
  // Meant to be called at start-up, before statements run.
  static void set_temp_folder(const std::string& path);

  // Building a source's table from its service description.
  using Domain_list = std::vector<std::shared_ptr<Geodatabase::Domain>>;
  static constexpr std::int32_t no_subtype = INT32_MIN;
  static void define_fields_(Geodatabase::Table_definition& definition, Domain_list& domains,
                             const Common::JSON_value_ptr& fields, const std::string& oid_field);
  static void define_domain_(Geodatabase::Field_definition& field, Domain_list& domains,
                             const Common::JSON_object& domain);
  static void define_types_(Geodatabase::Table_definition& definition, Domain_list& domains,
                            const std::string& subtype_field, const Common::JSON_value_ptr& types);
  static void define_domains_for_subtype_(Geodatabase::Table_definition& definition,
                                          Domain_list& domains, std::int32_t code,
                                          const Common::JSON_value_ptr& domains_value);
  static void define_default_values_(Geodatabase::Table_definition& definition,
                                     const Common::JSON_value_ptr& templates, std::int32_t code);
  static void define_relationships_(const Common::JSON_value_ptr& relationships);

private:
  static std::shared_ptr<Feature_cache> make_(std::shared_ptr<Geodatabase::Database> db);
  void initialize_();
  void rehydrate_(bool advanced_drawing);
  // WAL mode; durable files wait for the disk at every commit.
  void set_journal_mode_(bool durable);
  template <typename Source, typename Make>
  void insert_(std::vector<std::shared_ptr<Source>>& list, std::size_t index, const char* message,
               const std::shared_ptr<Common::JSON_object>& json, Make make);

  std::vector<std::shared_ptr<Data_source>> data_sources_;
  std::vector<std::shared_ptr<Feature_source>> feature_sources_;
  std::shared_ptr<Geodatabase::Database> db_;
  std::string service_description_;
  std::shared_ptr<Geodatabase::Connection_mutex> connection_mutex_;
};

// The local copy of one service layer or table: its table, the names of
// its system fields, the service's edit capabilities, imports, edits and
// the data-changed notifications.
class Feature_cache::Data_source : public std::enable_shared_from_this<Data_source> {
public:
  // Listener of row changes, owned elsewhere; held weakly.
  class Data_changed_callback {
  public:
    enum class Change_type : std::int32_t { inserted = 0, updated = 1, deleted = 2 };
    using Changes = std::vector<std::pair<long long, Change_type>>;
    virtual void on_rows_changed_(const Changes& changes, const Geometry::Envelope& envelope) = 0;

  protected:
    ~Data_changed_callback() = default;
  };
  using Change_type = Data_changed_callback::Change_type;
  using Changes = Data_changed_callback::Changes;

  // Collects a source's notifications while a bulk transaction is open.
  class Change_log {
  public:
    explicit Change_log(std::shared_ptr<Data_source> source);
    virtual ~Change_log();
    Change_log(const Change_log&) = delete;
    Change_log& operator=(const Change_log&) = delete;

    std::shared_ptr<Data_source> source;
    Changes changes;
    Geometry::Envelope envelope;
    bool full_change = false;
  };

  // While it lives, rows written to the table are stamped with the last
  // upload, so that they are no local edits.
  class Change_tracking_disabler {
  public:
    explicit Change_tracking_disabler(std::shared_ptr<Geodatabase::Table> table);
    ~Change_tracking_disabler();
    Change_tracking_disabler(const Change_tracking_disabler&) = delete;
    Change_tracking_disabler& operator=(const Change_tracking_disabler&) = delete;

  private:
    std::shared_ptr<Geodatabase::Table> table_;
  };

  // Only the cache makes sources.
  class Feature_cache_access {
    friend class Feature_cache;
    static std::shared_ptr<Data_source> create(const std::shared_ptr<Feature_cache>& cache,
                                               const std::shared_ptr<Service_info>& info);
    static std::shared_ptr<Data_source> open(const std::shared_ptr<Feature_cache>& cache,
                                             const std::shared_ptr<Service_info>& info);
  };

  static constexpr std::int32_t capability_query = 1;
  static constexpr std::int32_t capability_create = 2;
  static constexpr std::int32_t capability_update = 4;
  static constexpr std::int32_t capability_delete = 8;
  static constexpr std::int32_t capability_uploads = 16;
  static constexpr std::int32_t capability_sync = 32;

  explicit Data_source(const std::shared_ptr<Feature_cache>& cache);
  virtual ~Data_source();
  Data_source(const Data_source&) = delete;
  Data_source& operator=(const Data_source&) = delete;

  virtual void initialize_(std::shared_ptr<Geodatabase::Database>& db,
                           const std::shared_ptr<Service_info>& info, bool create);

  // --- Queries.
  Geodatabase::Cursor query(Geodatabase::Query_filter& filter);
  Geodatabase::Cursor query(const std::vector<long long>& object_ids);
  std::string get_row_id_where_clause(const std::vector<long long>& object_ids) const;
  // The stored service description and drawing overrides; false when the
  // source has no description row.
  bool query_schema_info(std::string& info, std::string& advanced) const;

  // --- Imports of service pages. Rows written by them are no local edits.
  // Inside a bulk transaction a page's new rows of a tracked table go into
  // the table itself, many to a statement, leaving the file as inserts
  // through its edit view would; on a failure the rows before the failing
  // one stay with the transaction, and listeners hear of those only.
  void import_rows(Common::JSON_parser& parser, bool replace);
  // The id of the row that holds the feature now. With replace, a stored
  // row without local edits is replaced (all or nothing); an edited one is
  // kept as it is.
  long long import_row(const std::shared_ptr<Common::JSON_object>& feature, bool replace);

  // --- Attachments of service rows; they send no notification.
  // Placeholders (no bytes) for a page of attachment descriptions; an
  // empty list marks the row as having none.
  void import_attachment_infos(Common::JSON_parser& parser, long long object_id);
  // The bytes of one attachment the row already lists.
  void import_attachment_data(long long object_id, long long attachment_id,
                              std::vector<unsigned char>&& data);

  // --- Edits under the service's capabilities.
  static std::int32_t parse_service_capabilities_(const std::string& text);
  // With held, whether the row waits for the statement of many rows (see
  // begin_new_rows_); its id is 0 then.
  long long insert_row_(const Geodatabase::Row_values& row, bool import, bool* held = nullptr);
  // A call that inserts many rows within its transaction and rolls it back
  // on any throw: the table stores them many to a statement
  // (Geodatabase::Table::begin_new_row_batch). end_new_rows_ stores the rows
  // still held and gives the ids of the held rows in the order of their
  // inserts; they are told of, in that order, once their ids are known.
  bool begin_new_rows_(int rows_per_statement);
  std::vector<long long> end_new_rows_();
  void abandon_new_rows_();
  void update_row(long long object_id, const Geodatabase::Row_values& row);
  // force: an import's replacement, allowed without the delete capability.
  void delete_rows_(const std::vector<long long>& object_ids, bool force);
  // all false on a tracked table keeps the rows with local edits.
  void delete_all_rows(bool all);
  void enable_change_tracking(bool on, const std::string& replica_name,
                              Geodatabase::Sync_model model);

  // --- Notifications. A listener must not register or unregister
  // listeners of this source from its callback.
  void add_data_changed_callback(const std::shared_ptr<Data_changed_callback>& listener);
  void remove_data_changed_callback(const std::shared_ptr<Data_changed_callback>& listener);
  void dispatch_data_changed_(const Changes& changes, const Geometry::Envelope& envelope,
                              bool full_change);
  // Takes back the last insert of each id from the held notifications: rows
  // an import was told were stored and that never reached the table.
  void forget_inserts_(const std::vector<long long>& ids);
  long long get_row_count();

  // --- Read access.
  std::int32_t get_service_item_id() const { return service_item_id_; }
  const std::string& get_display_name() const { return display_name_; }
  const std::string& get_table_name() const { return table_name_; }
  std::int32_t get_capabilities() const { return capabilities_; }
  const std::string& get_oid_field_name() const { return oid_field_; }
  const std::string& get_global_id_field_name() const { return global_id_field_; }
  const std::string& get_geometry_field_name() const { return geometry_field_; }
  // A field's name as its service and the app know it, from the name the
  // table's definition holds. Caches made before a name that stands in
  // quotes of its own was quoted once more hold every field under its
  // service's name as it is (the column then named without those quotes);
  // which way a table holds them is read from its file when it opens.
  std::string get_service_field_name(const std::string& held) const;
  const std::shared_ptr<Geodatabase::Table>& get_table() const { return table_; }
  std::shared_ptr<Feature_cache> get_cache() const { return cache_.lock(); }
  // The cache's connection lock (see the top of this file).
  Connection_lock lock_connection() const { return Connection_lock(*connection_mutex_); }

protected:
  // Builds or opens the table from the description; fills the names, the
  // capabilities and, for a feature source, the geometry type and the
  // spatial reference.
  void setup_table_(std::shared_ptr<Geodatabase::Database>& db, const Service_info& info,
                    bool create, Geometry::Geometry::Geometry_type& geometry_type,
                    std::shared_ptr<Geometry::Spatial_reference>& spatial_reference);
  // The feature-source side of the edits; a plain data source has none.
  virtual const Feature_source* as_feature_source_() const { return nullptr; }

private:
  friend class Change_log;
  friend class Feature_cache::Transaction;
  void check_replica_extent_(const Geometry::Geometry& geometry, const char* message) const;
  // The statements a replacing import asks of every row, prepared once per
  // page: whether the table holds any version of the row (one that has none
  // can be neither stored nor edited, so its import is a plain insert), and
  // the current row with its geometry, which a replacement deletes.
  // A page into a table that held no row when it began needs no statement
  // for the first question: the table holds only the rows of the page
  // stored so far, whose ids are kept.
  struct Import_lookups_ {
    std::optional<Geodatabase::Cursor> stored;
    std::optional<Geodatabase::Cursor> current;
    bool whole_page = false;
    std::optional<bool> began_empty;
    std::unordered_set<long long> page_ids;
  };
  long long import_row_(const std::shared_ptr<Common::JSON_object>& feature, bool replace,
                        Import_lookups_& lookups);
  // Deletes the rows found and tells of them.
  void remove_found_rows_(const std::vector<long long>& found, const Geometry::Envelope& envelope);
  void check_attachment_table_();
  // Positioned on the row; Not_found_exception without one.
  Geodatabase::Cursor find_row_(long long object_id);
  void deliver_(const Changes& changes, const Geometry::Envelope& envelope, bool full_change);

  std::int32_t service_item_id_ = -1;
  std::string display_name_;
  std::string table_name_;
  std::int32_t capabilities_ = capability_create | capability_update | capability_delete;
  std::string oid_field_;
  std::string global_id_field_;
  std::string geometry_field_;
  // The table holds its fields under the service's names as they are.
  bool fields_held_as_named_ = false;
  std::weak_ptr<Feature_cache> cache_;
  std::shared_ptr<Geodatabase::Table> table_;
  std::shared_ptr<Geodatabase::Table> attachment_table_;
  std::shared_ptr<Geodatabase::Database> db_;
  std::shared_ptr<Geodatabase::Connection_mutex> connection_mutex_;
  std::mutex listener_mutex_;
  std::list<std::weak_ptr<Data_changed_callback>> listeners_;
  // Newest first. Guarded: a commit on one thread and edits on another
  // may both reach it.
  std::mutex change_log_mutex_;
  std::list<Change_log*> change_logs_;
  std::mutex row_count_mutex_;
  long long row_count_ = -1;
  bool has_advanced_drawing_info_ = false;
  // While rows are held for the statement of many: the area of those not
  // yet told of.
  bool new_rows_ = false;
  Geometry::Envelope new_rows_envelope_;
  void dispatch_new_rows_(const std::vector<long long>& ids);
};

// A data source whose table has a geometry field.
class Feature_cache::Feature_source : public Feature_cache::Data_source {
public:
  class Feature_cache_access {
    friend class Feature_cache;
    static std::shared_ptr<Feature_source>
    create(const std::shared_ptr<Feature_cache>& cache, const std::shared_ptr<Service_info>& info,
           const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference);
    static std::shared_ptr<Feature_source> open(const std::shared_ptr<Feature_cache>& cache,
                                                const std::shared_ptr<Service_info>& info);
    static std::shared_ptr<Feature_source> attach(const std::shared_ptr<Feature_cache>& cache,
                                                  const std::shared_ptr<Geodatabase::Table>& table);
  };

  explicit Feature_source(const std::shared_ptr<Feature_cache>& cache);
  ~Feature_source() override;

  void initialize_(std::shared_ptr<Geodatabase::Database>& db,
                   const std::shared_ptr<Service_info>& info, bool create) override;
  // The renderer of the stored drawing info: the overrides' "drawingInfo"
  // when they have one, else the service description's.
  void load_renderer_() const;

  const std::shared_ptr<Geometry::Spatial_reference>& get_spatial_reference() const
  {
    return spatial_reference_;
  }
  Geometry::Geometry::Geometry_type get_geometry_type() const { return geometry_type_; }
  const std::shared_ptr<Geometry::Geometry>& get_replica_geometry() const
  {
    return replica_geometry_;
  }
  const Geometry::Envelope& get_replica_envelope() const { return replica_envelope_; }
  const std::shared_ptr<Renderer>& get_renderer() const { return renderer_; }

protected:
  const Feature_source* as_feature_source_() const override { return this; }

private:
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
  mutable std::shared_ptr<Renderer> renderer_;
  Geometry::Geometry::Geometry_type geometry_type_ =
      static_cast<Geometry::Geometry::Geometry_type>(0);
  std::shared_ptr<Geometry::Geometry> replica_geometry_;
  Geometry::Envelope replica_envelope_;
};

// Groups many row changes of a cache in one database transaction; the
// sources' notifications are held back until commit.
class Feature_cache::Transaction {
public:
  explicit Transaction(const std::shared_ptr<Feature_cache>& cache);
  virtual ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // On failure nothing is delivered and the logs keep collecting.
  void commit();

private:
  Connection_lock connection_;
  std::shared_ptr<Geodatabase::Transaction> transaction_;
  std::vector<std::shared_ptr<Data_source::Change_log>> logs_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
