// The cache object: its database's lifecycle, the service-items table, the
// insertion of sources and their rebuilding on open, the bulk-change
// transaction, and the name helpers every SQL text of the cache uses.
#include "map_renderer/feature_cache.h"

#include "data_sources/shape_file_module.h"
#include "geodatabase/catalog_database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/table_schema.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace gdb = Geodatabase;
using Common::component_map_renderer;

namespace {

constexpr const char* k_older_service_table = "GDB_ServiceLayerInfo";
// Every use of the cache's connection holds its lock, so SQLite's own
// mutex around each call would only add cost.
constexpr auto only_our_lock = gdb::Connection_locking::connection_lock;

// Words SQLite gives a meaning of their own; a field of such a name must be
// quoted to be a name at all.
const std::set<std::string>& reserved_words()
{
  static const std::set<std::string> words = {"abort",
                                              "action",
                                              "add",
                                              "after",
                                              "all",
                                              "alter",
                                              "always",
                                              "analyze",
                                              "and",
                                              "as",
                                              "asc",
                                              "attach",
                                              "autoincrement",
                                              "before",
                                              "begin",
                                              "between",
                                              "by",
                                              "cascade",
                                              "case",
                                              "cast",
                                              "check",
                                              "collate",
                                              "column",
                                              "commit",
                                              "conflict",
                                              "constraint",
                                              "create",
                                              "cross",
                                              "current",
                                              "current_date",
                                              "current_time",
                                              "current_timestamp",
                                              "database",
                                              "default",
                                              "deferrable",
                                              "deferred",
                                              "delete",
                                              "desc",
                                              "detach",
                                              "distinct",
                                              "do",
                                              "drop",
                                              "each",
                                              "else",
                                              "end",
                                              "escape",
                                              "except",
                                              "exclude",
                                              "exclusive",
                                              "exists",
                                              "explain",
                                              "fail",
                                              "filter",
                                              "first",
                                              "following",
                                              "for",
                                              "foreign",
                                              "from",
                                              "full",
                                              "generated",
                                              "glob",
                                              "group",
                                              "groups",
                                              "having",
                                              "if",
                                              "ignore",
                                              "immediate",
                                              "in",
                                              "index",
                                              "indexed",
                                              "initially",
                                              "inner",
                                              "insert",
                                              "instead",
                                              "intersect",
                                              "into",
                                              "is",
                                              "isnull",
                                              "join",
                                              "key",
                                              "last",
                                              "left",
                                              "like",
                                              "limit",
                                              "match",
                                              "materialized",
                                              "natural",
                                              "no",
                                              "not",
                                              "nothing",
                                              "notnull",
                                              "null",
                                              "nulls",
                                              "of",
                                              "offset",
                                              "on",
                                              "or",
                                              "order",
                                              "others",
                                              "outer",
                                              "over",
                                              "partition",
                                              "plan",
                                              "pragma",
                                              "preceding",
                                              "primary",
                                              "query",
                                              "raise",
                                              "range",
                                              "recursive",
                                              "references",
                                              "regexp",
                                              "reindex",
                                              "release",
                                              "rename",
                                              "replace",
                                              "restrict",
                                              "returning",
                                              "right",
                                              "rollback",
                                              "row",
                                              "rows",
                                              "savepoint",
                                              "select",
                                              "set",
                                              "table",
                                              "temp",
                                              "temporary",
                                              "then",
                                              "ties",
                                              "to",
                                              "transaction",
                                              "trigger",
                                              "unbounded",
                                              "union",
                                              "unique",
                                              "update",
                                              "using",
                                              "vacuum",
                                              "values",
                                              "view",
                                              "virtual",
                                              "when",
                                              "where",
                                              "window",
                                              "with",
                                              "without"};
  return words;
}

bool is_ascii_letter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::mutex& temp_folder_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// The description table the file has: the current one, else the older one.
struct Description_table {
  std::string name;
  std::string id_column;
  std::string info_column;
};

bool find_description_table(gdb::Database& db, Description_table& out)
{
  if (db.exists_(gdb::Database::table_item_type, Feature_cache::ms_service_info_table_name)) {
    out = {Feature_cache::ms_service_info_table_name, "ItemId", "ItemInfo"};
    return true;
  }
  if (db.exists_(gdb::Database::table_item_type, k_older_service_table)) {
    out = {k_older_service_table, "LayerId", "LayerInfo"};
    return true;
  }
  return false;
}

} // namespace

// --- Service_info

Feature_cache::Service_info::Service_info(std::int32_t id, std::string name,
                                          const std::string& json, std::string advanced, Type kind)
    : item_id(id), type(kind), dataset_name(std::move(name)),
      advanced_drawing_info(std::move(advanced))
{
  if (!json.empty())
    service_json = std::make_shared<Common::JSON_object>(json);
}

Feature_cache::Service_info::Service_info(const std::shared_ptr<Common::JSON_object>& json)
    : item_id(json->get_int32("id")), dataset_name(json->get_string("name")), service_json(json)
{
}

void Feature_cache::Service_info::setup_type_()
{
  // A row without a description has nothing to read the type from.
  if (service_json) {
    const std::string& text = service_json->get_string("type");
    if (text == "Table") {
      type = Type::table;
      return;
    }
    if (text == "Feature Layer") {
      type = Type::feature_layer;
      return;
    }
  }
  throw Common::Internal_error_exception("Unknown service type.", component_map_renderer);
}

void Feature_cache::Service_info::store(std::shared_ptr<gdb::Database>& db) const
{
  gdb::Row_values row;
  row["ItemId"] = static_cast<int>(item_id);
  row["DatasetName"] = dataset_name;
  std::string info;
  if (service_json)
    service_json->to_JSON_string(info);
  row["ItemInfo"] = info;
  row["AdvancedDrawingInfo"] = advanced_drawing_info;
  row["ItemType"] = 1;
  std::shared_ptr<gdb::Table> table;
  if (db->exists_(gdb::Database::table_item_type, ms_service_info_table_name))
    table = db->open<gdb::Table>(ms_service_info_table_name);
  if (!table)
    throw Common::Internal_error_exception("Unable to open table \"GDB_ServiceItems\".",
                                           component_map_renderer);
  table->insert(row, false);
}

// --- The cache

Feature_cache::Feature_cache(Private_key, std::shared_ptr<gdb::Database> db)
    : db_(std::move(db)), connection_mutex_(db_->connection().mutex())
{
}

Feature_cache::~Feature_cache() = default;

std::shared_ptr<Feature_cache> Feature_cache::make_(std::shared_ptr<gdb::Database> db)
{
  auto cache = std::make_shared<Feature_cache>(Private_key{}, db);
  // The automatic extension reaches this connection only while no other
  // library in the process has cleared SQLite's list: the connection gets
  // the shape-file module itself, before any stored shape table is read.
  const auto connection = cache->lock_connection();
  const int rc = Data_sources::register_shape_file_as_database_extension(db);
  if (rc != SQLITE_OK)
    Common::throw_sqlite_exception(rc, component_map_renderer);
  return cache;
}

std::shared_ptr<Feature_cache> Feature_cache::create(const std::string& path, bool temporary)
{
  Data_sources::register_shape_file_as_database_extension();
  std::shared_ptr<gdb::Database> db =
      temporary ? gdb::create_temp_database(path, gdb::default_page_size, only_our_lock)
                : gdb::create_database(path, gdb::Create_option::fail_existing,
                                       gdb::default_page_size, only_our_lock);
  try {
    auto cache = make_(db);
    const auto connection = cache->lock_connection();
    cache->set_journal_mode_(!temporary);
    cache->initialize_();
    return cache;
  } catch (...) {
    // The file did not exist before: a half-made cache would only block
    // the retry with "already exists".
    gdb::delete_database(db);
    throw;
  }
}

std::shared_ptr<Feature_cache> Feature_cache::create()
{
  Data_sources::register_shape_file_as_database_extension();
  auto cache = make_(gdb::create_memory_database(gdb::default_page_size, only_our_lock));
  const auto connection = cache->lock_connection();
  cache->initialize_();
  return cache;
}

std::shared_ptr<Feature_cache> Feature_cache::open(const std::string& path, bool advanced_drawing)
{
  Data_sources::register_shape_file_as_database_extension();
  auto cache = make_(gdb::open_database(path, only_our_lock));
  const auto connection = cache->lock_connection();
  // Opening only reads: the file keeps the journal mode it has. A switch
  // would write the file's header, which needs the write lock another
  // connection may hold and bumps the change counter of a file only read.
  // The store is set before the catalog is read: where the connection's
  // temporary database is already open (a GeoPackage's connection makes a
  // temporary table as it opens), SQLite drops every schema of the
  // connection when the store changes, and so the schema, the R-tree tables
  // and the statements the catalog's read kept would each be read again by
  // the first query.
  cache->db_->execute_sql_("PRAGMA temp_store = MEMORY");
  cache->rehydrate_(advanced_drawing);
  return cache;
}

void Feature_cache::set_journal_mode_(bool durable)
{
  const auto journal_mode = [this] {
    gdb::Cursor cursor = db_->query("PRAGMA journal_mode;");
    std::string mode = cursor.next() ? static_cast<std::string>(cursor["journal_mode"]) : "";
    std::transform(mode.begin(), mode.end(), mode.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return mode;
  };
  if (journal_mode() != "wal") {
    try {
      gdb::Command command = db_->create_command("PRAGMA journal_mode = WAL;");
      command.execute();
    } catch (const Common::Sqlite_readonly_exception&) {
      // A read-only file keeps the mode it has.
    }
  }
  // In WAL mode a commit that waits for the disk only guards the newest
  // commits against a power cut: a crash of the program loses nothing and
  // the file stays whole either way. A file that outlives the process may
  // hold edits not yet sent anywhere, so it keeps the full wait; a
  // temporary cache, which nothing reopens after a power cut, leaves the
  // wait to the checkpoints (waiting on every single-row edit made its
  // edits several times slower).
  if (!durable && journal_mode() == "wal")
    db_->execute_sql_("PRAGMA synchronous = NORMAL");
  // Every row written through a tracked table's view (and its spatial
  // index) keeps the pages it touches in a statement journal until the
  // statement ends; on disk those copies cost a write call per page and row
  // of an import. They only serve to undo a failed statement, so they are
  // kept in memory.
  db_->execute_sql_("PRAGMA temp_store = MEMORY");
}

void Feature_cache::initialize_()
{
  gdb::Table_definition definition;
  definition.set_name(ms_service_info_table_name);
  definition.set_change_tracked(false);
  const auto add = [&](const char* name, gdb::Value_type type) {
    definition.add_field(gdb::Field_definition(name, type, 0), gdb::Create_option::fail_existing);
  };
  add("OBJECTID", gdb::Value_type::OID);
  add("ItemType", gdb::Value_type::int32);
  add("ItemId", gdb::Value_type::int32);
  add("DatasetName", gdb::Value_type::text);
  add("ItemInfo", gdb::Value_type::text);
  add("AdvancedDrawingInfo", gdb::Value_type::text);
  if (!gdb::Details::Table_schema::create(db_, definition, gdb::Create_option::fail_existing))
    throw Common::Internal_error_exception("Unable to create table \"GDB_ServiceItems\".",
                                           component_map_renderer);
}

void Feature_cache::rehydrate_(bool advanced_drawing)
{
  auto self = shared_from_this();
  Description_table described;
  if (!find_description_table(*db_, described)) {
    for (const std::string& name : db_->list_(gdb::Database::table_item_type)) {
      // The table is opened here and held while its source opens it again,
      // so the source finds it live: the catalog and the schema are read
      // for it once, not once to choose the kind of source and again to
      // open it.
      const std::shared_ptr<gdb::Table> table = db_->open<gdb::Table>(name);
      // A source knows its table by the exact name, as a service names it.
      const std::string exact = gdb::unquote_name(name);
      if (!table->describe().get_field_name(gdb::Value_type::geometry).empty()) {
        auto info =
            std::make_shared<Service_info>(-1, exact, "", "", Service_info::Type::feature_layer);
        feature_sources_.push_back(Feature_source::Feature_cache_access::open(self, info));
      } else {
        auto info = std::make_shared<Service_info>(-1, exact, "", "", Service_info::Type::table);
        data_sources_.push_back(Data_source::Feature_cache_access::open(self, info));
      }
    }
    return;
  }
  // Read every row first: opening a source writes nothing, but its cursor
  // must not be live while the sources open their own tables.
  struct Row {
    std::int32_t id;
    std::string name, info, advanced;
  };
  std::vector<Row> rows;
  {
    auto table = db_->open<gdb::Table>(described.name);
    gdb::Cursor cursor = table->query(gdb::Query_filter());
    while (cursor.next()) {
      Row row;
      row.id = cursor[described.id_column];
      if (!cursor[described.info_column].is_null())
        row.info = static_cast<std::string>(cursor[described.info_column]);
      if (row.id >= 0) {
        if (!cursor["DatasetName"].is_null())
          row.name = static_cast<std::string>(cursor["DatasetName"]);
        if (advanced_drawing && !cursor["AdvancedDrawingInfo"].is_null())
          row.advanced = static_cast<std::string>(cursor["AdvancedDrawingInfo"]);
      }
      rows.push_back(std::move(row));
    }
  }
  for (const Row& row : rows) {
    if (row.id < 0) {
      service_description_ = row.info;
      continue;
    }
    auto info = std::make_shared<Service_info>(row.id, row.name, row.info, row.advanced,
                                               Service_info::Type::unknown);
    info->setup_type_();
    if (info->type == Service_info::Type::table)
      data_sources_.push_back(Data_source::Feature_cache_access::open(self, info));
    else if (info->type == Service_info::Type::feature_layer)
      feature_sources_.push_back(Feature_source::Feature_cache_access::open(self, info));
    else
      throw Common::Internal_error_exception("Source type is unknown.", component_map_renderer);
  }
}

template <typename Source, typename Make>
void Feature_cache::insert_(std::vector<std::shared_ptr<Source>>& list, std::size_t index,
                            const char* message, const std::shared_ptr<Common::JSON_object>& json,
                            Make make)
{
  const auto connection = lock_connection();
  if (index > list.size())
    throw Common::Invalid_argument_exception(message, component_map_renderer);
  auto info = std::make_shared<Service_info>(json);
  // The table, its domains and the description row go in together: a
  // failure after the table was made would otherwise leave a table that
  // blocks every retry.
  std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
  transaction->start();
  std::shared_ptr<Source> source = make(info);
  info->store(db_);
  transaction->commit();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(source));
}

void Feature_cache::insert_feature_source(const std::shared_ptr<Common::JSON_object>& layer,
                                          std::size_t index,
                                          const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  auto self = shared_from_this();
  insert_(feature_sources_, index, "Invalid feature source index.", layer,
          [&](const std::shared_ptr<Service_info>& info) {
            return Feature_source::Feature_cache_access::create(self, info, sr);
          });
}

void Feature_cache::insert_data_source(const std::shared_ptr<Common::JSON_object>& table,
                                       std::size_t index)
{
  auto self = shared_from_this();
  insert_(data_sources_, index, "Invalid data source index.", table,
          [&](const std::shared_ptr<Service_info>& info) {
            return Data_source::Feature_cache_access::create(self, info);
          });
}

void Feature_cache::insert_shapefile(const std::string& path, std::size_t index)
{
  if (index > feature_sources_.size())
    throw Common::Invalid_argument_exception("Invalid feature source index.",
                                             component_map_renderer);
  const auto connection = lock_connection();
  std::shared_ptr<gdb::Table> table = Data_sources::add_shapefile(db_, path);
  auto source = Feature_source::Feature_cache_access::attach(shared_from_this(), table);
  feature_sources_.insert(feature_sources_.begin() + static_cast<std::ptrdiff_t>(index),
                          std::move(source));
}

// --- Static helpers

std::string Feature_cache::guid_to_string(const boost::uuids::uuid& guid)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "{";
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += '-';
    text += digits[guid.data[i] >> 4];
    text += digits[guid.data[i] & 0x0F];
  }
  text += '}';
  return text;
}

std::string Feature_cache::quote_identifier(const std::string& identifier)
{
  if (identifier.empty())
    return identifier;
  bool plain = is_ascii_letter(identifier[0]);
  for (std::size_t i = 1; plain && i < identifier.size(); ++i) {
    const char c = identifier[i];
    plain = is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
  }
  if (plain) {
    std::string lower = identifier;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (reserved_words().count(lower) == 0)
      return identifier;
  }
  std::string quoted = "\"";
  for (const char c : identifier) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string Feature_cache::quote_held_name(const std::string& held)
{
  return quote_identifier(Geodatabase::unquote_name(held));
}

void Feature_cache::set_temp_folder(const std::string& path)
{
  // A process-wide setting: one writer at a time.
  std::lock_guard<std::mutex> lock(temp_folder_mutex());
  sqlite3_free(sqlite3_temp_directory);
  sqlite3_temp_directory = nullptr;
  if (!path.empty())
    sqlite3_temp_directory = sqlite3_mprintf("%s", path.c_str());
}

// --- The bulk-change transaction

Feature_cache::Transaction::Transaction(const std::shared_ptr<Feature_cache>& cache)
    : connection_(cache->lock_connection()), transaction_(cache->db_->create_transaction())
{
  for (const auto& source : cache->feature_sources_)
    logs_.push_back(std::make_shared<Data_source::Change_log>(source));
  for (const auto& source : cache->data_sources_)
    logs_.push_back(std::make_shared<Data_source::Change_log>(source));
  transaction_->start();
}

Feature_cache::Transaction::~Transaction()
{
  // The logs go first, so nothing collected reaches a listener; then the
  // database transaction, which aborts when it was not committed.
  logs_.clear();
  transaction_.reset();
  // The lock goes last, as the member declared first.
}

void Feature_cache::Transaction::commit()
{
  if (!transaction_)
    throw Common::Null_value_exception("Geodatabase transaction is null!", component_map_renderer);
  transaction_->commit();
  transaction_.reset();
  std::vector<std::shared_ptr<Data_source::Change_log>> logs = std::move(logs_);
  logs_.clear();
  for (const auto& log : logs) {
    Data_source& source = *log->source;
    {
      std::lock_guard<std::mutex> lock(source.change_log_mutex_);
      source.change_logs_.remove(log.get());
    }
    if (!log->changes.empty() || !log->envelope.is_empty())
      source.dispatch_data_changed_(log->changes, log->envelope, log->full_change);
    log->changes.clear();
    log->envelope.set_empty();
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
