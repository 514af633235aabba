// A source of the cache as the local copy of one service layer or table:
// queries, the stored description, imports of service pages, edits under
// the service's capabilities, and the data-changed notifications with the
// logs that hold them back during a bulk transaction.
#include "map_renderer/feature_cache.h"

#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/spatial_reference.h"
#include "map_renderer/support.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table_schema.h"

#include "geometry/operators/operator_import_from_json.h"
#include "geometry/operators/operator_simple_relation.h"

#include "common/exception.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>
#include <optional>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace gdb = Geodatabase;
using Common::component_map_renderer;
using Common::JSON_iterator;

namespace {

// Rows stored by one statement while an import holds them back: enough to
// spread SQLite's work per statement thin, few enough to stay in the cache.
constexpr int k_rows_per_statement = 64;

[[noreturn]] void invalid_json()
{
  throw Common::Invalid_argument_exception("Invalid JSON.", component_map_renderer);
}

bool equals_ignoring_case(const std::string& a, const char* b)
{
  const std::size_t n = std::char_traits<char>::length(b);
  if (a.size() != n)
    return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string trim(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return std::string();
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The envelope of a geometry merged into the envelope.
void merge_envelope(Geometry::Envelope& envelope, const Geometry::Geometry& geometry)
{
  Geometry::Envelope own;
  geometry.query_envelope(own);
  if (!own.is_empty())
    envelope.merge(own);
}

// The row's geometry column, none when it holds no geometry.
std::shared_ptr<Geometry::Geometry> geometry_of(gdb::Cursor& cursor, const std::string& field)
{
  const gdb::Bound_row_value& column = cursor.field_column(field);
  if (column.is_null())
    return nullptr;
  return static_cast<std::shared_ptr<Geometry::Geometry>>(column);
}

// Object ids as a quoted list: '3', '7'.
std::string quoted_ids(const gdb::Table& table, const std::vector<long long>& ids)
{
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0)
      text += "', '";
    text += std::to_string(table.check_negative_id(ids[i]));
  }
  return text;
}

} // namespace

// --- Making a source

Feature_cache::Data_source::Data_source(const std::shared_ptr<Feature_cache>& cache)
    : cache_(cache), db_(cache->get_database()), connection_mutex_(cache->get_connection_mutex_())
{
}

Feature_cache::Data_source::~Data_source()
{
  // The tables' kept statements go back to the connection, which other
  // sources of the cache may be using on other threads right now.
  const auto connection = lock_connection();
  table_.reset();
  attachment_table_.reset();
}

std::shared_ptr<Feature_cache::Data_source>
Feature_cache::Data_source::Feature_cache_access::create(
    const std::shared_ptr<Feature_cache>& cache, const std::shared_ptr<Service_info>& info)
{
  auto source = std::make_shared<Data_source>(cache);
  source->initialize_(source->db_, info, true);
  return source;
}

std::shared_ptr<Feature_cache::Data_source>
Feature_cache::Data_source::Feature_cache_access::open(const std::shared_ptr<Feature_cache>& cache,
                                                       const std::shared_ptr<Service_info>& info)
{
  auto source = std::make_shared<Data_source>(cache);
  source->initialize_(source->db_, info, false);
  return source;
}

void Feature_cache::Data_source::initialize_(std::shared_ptr<gdb::Database>& db,
                                             const std::shared_ptr<Service_info>& info, bool create)
{
  if (info->service_json && info->service_json->get_string("type") != "Table")
    invalid_json();
  auto geometry_type = static_cast<Geometry::Geometry::Geometry_type>(0);
  std::shared_ptr<Geometry::Spatial_reference> sr;
  setup_table_(db, *info, create, geometry_type, sr);
}

// --- Queries

gdb::Cursor Feature_cache::Data_source::query(gdb::Query_filter& filter)
{
  const auto connection = lock_connection();
  return table_->query(filter);
}

std::string
Feature_cache::Data_source::get_row_id_where_clause(const std::vector<long long>& ids) const
{
  std::string text = quote_held_name(oid_field_) + " in (";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0)
      text += ", ";
    text += std::to_string(table_->check_negative_id(ids[i]));
  }
  return text + ")";
}

gdb::Cursor Feature_cache::Data_source::query(const std::vector<long long>& ids)
{
  const auto connection = lock_connection();
  gdb::Query_filter filter;
  filter.set_where_clause(get_row_id_where_clause(ids));
  return table_->query(filter);
}

bool Feature_cache::Data_source::query_schema_info(std::string& info, std::string& advanced) const
{
  const auto connection = lock_connection();
  if (service_item_id_ < 0)
    return false;
  std::string table_name, id_column, info_column;
  if (db_->exists_(gdb::Database::table_item_type, ms_service_info_table_name)) {
    table_name = ms_service_info_table_name;
    id_column = "ItemId";
    info_column = "ItemInfo";
  } else if (db_->exists_(gdb::Database::table_item_type, "GDB_ServiceLayerInfo")) {
    table_name = "GDB_ServiceLayerInfo";
    id_column = "LayerId";
    info_column = "LayerInfo";
  } else {
    return false;
  }
  auto table = db_->open<gdb::Table>(table_name);
  gdb::Query_filter filter;
  filter.set_where_clause(id_column + " == " + std::to_string(service_item_id_));
  gdb::Cursor cursor = table->query(filter);
  if (!cursor.next())
    return false;
  if (!cursor[info_column].is_null())
    info = static_cast<std::string>(cursor[info_column]);
  if (has_advanced_drawing_info_ && !cursor["AdvancedDrawingInfo"].is_null())
    advanced = static_cast<std::string>(cursor["AdvancedDrawingInfo"]);
  return true;
}

// --- Imports

void Feature_cache::Data_source::import_rows(Common::JSON_parser& parser, bool replace)
{
  const auto connection = lock_connection();
  if (!table_)
    throw Common::Internal_error_exception("Cannot add rows to an uninitialized data source.",
                                           component_map_renderer);
  if (parser.current_token() != JSON_iterator::start_object &&
      parser.next_token() != JSON_iterator::start_object)
    invalid_json();
  const Feature_source* feature_source = as_feature_source_();
  while (parser.next_token() == JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    if (equals_ignoring_case(name, "features")) {
      if (parser.next_token() != JSON_iterator::start_array)
        invalid_json();
      Change_tracking_disabler disabler(table_);
      Import_lookups_ lookups;
      lookups.whole_page = true;
      // Inside a transaction whose notifications are held back nobody looks
      // at the spatial index before the page is in: its boxes go in at the
      // end, all at once.
      bool held = false;
      {
        std::lock_guard<std::mutex> lock(change_log_mutex_);
        held = !change_logs_.empty();
      }
      const bool batched = held && feature_source && table_->begin_spatial_index_batch();
      // The page's versions go straight into the table, as the edit view
      // would store them; while nobody hears of the rows before the
      // transaction ends, many rows to a statement.
      const bool direct = table_->begin_direct_versions(held ? k_rows_per_statement : 1);
      try {
        while (parser.next_token() == JSON_iterator::start_object)
          import_row_(parser.current_JSON_object(), replace, lookups);
        if (parser.current_token() != JSON_iterator::end_array)
          invalid_json();
        if (direct)
          table_->end_direct_versions();
      } catch (...) {
        // The rows stored so far stay with the caller's transaction, and
        // so do their boxes. Rows still held come before the failing one:
        // should one of them be refused, its error is the first.
        std::exception_ptr failure = std::current_exception();
        if (direct) {
          try {
            table_->end_direct_versions();
          } catch (...) {
            failure = std::current_exception();
          }
          forget_inserts_(table_->take_unstored_direct_versions());
        }
        if (batched) {
          try {
            table_->end_spatial_index_batch();
          } catch (...) {
            // The first failure is the one rethrown; ending the batch is only tidying up.
          }
        }
        std::rethrow_exception(failure);
      }
      if (batched)
        table_->end_spatial_index_batch();
    } else if (feature_source && equals_ignoring_case(name, "spatialReference")) {
      if (parser.next_token() != JSON_iterator::start_object)
        invalid_json();
      const auto tree = parser.current_JSON_object();
      const auto page_sr =
          Geometry::Operator_import_from_JSON::local()->import_spatial_reference(*tree, nullptr);
      if (!are_spatial_references_equivalent(
              as_map_spatial_reference(page_sr),
              as_map_spatial_reference(feature_source->get_spatial_reference())))
        throw Common::Invalid_argument_exception(
            "spatial reference does not match the feature source.", component_map_renderer);
    } else {
      parser.next_token();
      parser.skip_children();
    }
  }
}

long long
Feature_cache::Data_source::import_row(const std::shared_ptr<Common::JSON_object>& feature,
                                       bool replace)
{
  // The lookups' statements go under the lock too.
  const auto connection = lock_connection();
  Import_lookups_ lookups;
  return import_row_(feature, replace, lookups);
}

long long
Feature_cache::Data_source::import_row_(const std::shared_ptr<Common::JSON_object>& feature,
                                        bool replace, Import_lookups_& lookups)
{
  const auto connection = lock_connection();
  if (!table_)
    throw Common::Internal_error_exception("Data source is not initialized.",
                                           component_map_renderer);
  gdb::Row_values row;
  const Feature_source* feature_source = as_feature_source_();
  if (feature_source && feature->has_pair("geometry")) {
    const Common::JSON_value_ptr& value = feature->get_JSON_value("geometry");
    const auto tree = value && value->get_value_type() == Common::JSON_value::value_null
                          ? std::make_shared<Common::JSON_object>()
                          : feature->get_JSON_object("geometry");
    auto geometry = Geometry::Operator_import_from_JSON::local()->import_geometry(
        0, feature_source->get_geometry_type(), *tree, nullptr);
    if (!geometry)
      invalid_json();
    row[geometry_field_] = geometry;
  }
  const Common::JSON_value_ptr& attributes_value = feature->get_JSON_value("attributes");
  const auto attributes =
      attributes_value && attributes_value->get_value_type() == Common::JSON_value::value_null
          ? std::make_shared<Common::JSON_object>()
          : feature->get_JSON_object("attributes");
  long long object_id = -1;
  for (const gdb::Field_definition& field : table_->describe().get_fields_()) {
    if (feature_source && field.get_name() == geometry_field_)
      continue;
    // The service names the attribute exactly; the definition holds the
    // name in its own form, which an older cache's table may keep too.
    const std::string key = get_service_field_name(field.get_name());
    if (!attributes->has_pair(key))
      continue;
    gdb::Row_value value = get_row_value(field.get_type(), attributes->get_JSON_value(key));
    if (value.is_null())
      continue;
    if (field.get_type() == gdb::Value_type::OID)
      object_id = static_cast<long long>(value);
    row[field.get_name()] = std::move(value);
  }
  // Every row a page stores.
  const auto inserted = [&lookups](long long id) {
    if (lookups.whole_page)
      lookups.page_ids.insert(id);
    return id;
  };
  if (!replace || object_id < 0)
    return inserted(insert_row_(row, true));
  const long long stored_id = table_->check_negative_id(object_id);
  if (lookups.whole_page && !lookups.began_empty) {
    gdb::Cursor any =
        db_->query("select 1 from " + gdb::quote_name(table_->describe().get_name()) + " limit 1");
    lookups.began_empty = !any.next() && lookups.page_ids.empty();
  }
  // A row of this page may still be held for a statement of many rows:
  // what reads or writes the row's id, or follows its version, waits until
  // those rows are in.
  const bool again = lookups.page_ids.count(stored_id) != 0;
  // A row the table never held has nothing to delete and no edit to keep:
  // its insert is the import's only write, as without replace.
  if (lookups.began_empty.value_or(false) && !again)
    return inserted(insert_row_(row, true));
  if (again)
    table_->flush_direct_versions();
  if (!lookups.began_empty.value_or(false)) {
    if (!lookups.stored) {
      // The table itself, not its edit view: a row deleted locally is gone
      // from the view but its versions still say it was edited.
      const gdb::Table_definition& definition = table_->describe();
      lookups.stored.emplace(db_->query(
          "select 1 from " + gdb::quote_name(definition.get_name()) + " where " +
          gdb::quote_name(definition.get_field_name(gdb::Value_type::OID)) + " = ?1 limit 1"));
    }
    lookups.stored->clear_bindings();
    lookups.stored->bind(1, stored_id);
    const bool stored = lookups.stored->next();
    lookups.stored->clear_bindings();
    if (!stored)
      return inserted(insert_row_(row, true));
  }
  table_->flush_direct_versions();

  if (table_->is_edited(object_id))
    return object_id;
  // The deletion and the insertion stand or fall together: the insertion
  // may still be refused (outside the replica extent, a bad value), and
  // the stored row must then stay. Their notifications wait in a log of
  // their own until both are done.
  std::unique_ptr<gdb::Transaction> savepoint = db_->create_transaction();
  savepoint->start();
  Change_log held(shared_from_this());
  if (!lookups.current) {
    gdb::Query_filter filter;
    std::string fields = quote_held_name(oid_field_);
    if (!geometry_field_.empty())
      fields += ", " + quote_held_name(geometry_field_);
    filter.set_subfields(fields);
    filter.set_where_clause(quote_held_name(oid_field_) + " = ?1");
    lookups.current.emplace(table_->query(filter));
  }
  std::vector<long long> found;
  Geometry::Envelope stored_envelope;
  lookups.current->clear_bindings();
  lookups.current->bind(1, stored_id);
  if (lookups.current->next()) {
    found.push_back(lookups.current->get_id());
    if (!geometry_field_.empty())
      if (const auto geometry = geometry_of(*lookups.current, geometry_field_))
        merge_envelope(stored_envelope, *geometry);
  }
  // Reset before the table is written.
  lookups.current->clear_bindings();
  remove_found_rows_(found, stored_envelope);
  long long new_id = 0;
  {
    // The insertion is in the table before the savepoint ends.
    struct Not_held {
      gdb::Table& table;
      ~Not_held() { table.hold_direct_versions(true); }
    } not_held{*table_};
    table_->hold_direct_versions(false);
    new_id = insert_row_(row, true);
  }
  savepoint->commit();
  inserted(new_id);
  Changes changes = std::move(held.changes);
  Geometry::Envelope envelope = held.envelope;
  const bool full = held.full_change;
  {
    std::lock_guard<std::mutex> lock(change_log_mutex_);
    change_logs_.remove(&held);
  }
  dispatch_data_changed_(changes, envelope, full);
  return new_id;
}

void Feature_cache::Data_source::forget_inserts_(const std::vector<long long>& ids)
{
  if (ids.empty())
    return;
  std::lock_guard<std::mutex> lock(change_log_mutex_);
  if (change_logs_.empty())
    return;
  Changes& changes = change_logs_.front()->changes;
  for (const long long id : ids) {
    const auto last =
        std::find(changes.rbegin(), changes.rend(), Changes::value_type(id, Change_type::inserted));
    if (last != changes.rend())
      changes.erase(std::next(last).base());
  }
}

// --- Capabilities and edits

std::int32_t Feature_cache::Data_source::parse_service_capabilities_(const std::string& text)
{
  std::int32_t flags = 0;
  bool editing = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos)
      end = text.size();
    // Services write "Query, Update" as often as "Query,Update".
    const std::string token = trim(text.substr(start, end - start));
    if (equals_ignoring_case(token, "editing"))
      editing = true;
    else if (equals_ignoring_case(token, "query"))
      flags |= capability_query;
    else if (equals_ignoring_case(token, "create"))
      flags |= capability_create;
    else if (equals_ignoring_case(token, "update"))
      flags |= capability_update;
    else if (equals_ignoring_case(token, "delete"))
      flags |= capability_delete;
    else if (equals_ignoring_case(token, "uploads"))
      flags |= capability_uploads;
    else if (equals_ignoring_case(token, "sync"))
      flags |= capability_sync;
    start = end + 1;
  }
  if (editing && (flags & (capability_create | capability_update | capability_delete)) == 0)
    flags |= capability_create | capability_update | capability_delete;
  return flags;
}

void Feature_cache::Data_source::check_replica_extent_(const Geometry::Geometry& geometry,
                                                       const char* message) const
{
  const Feature_source* feature_source = as_feature_source_();
  if (!feature_source || !feature_source->get_replica_geometry())
    return;
  if (!Geometry::Operator_intersects::local()->execute(*feature_source->get_replica_geometry(),
                                                       geometry, nullptr, nullptr))
    throw gdb::Geometry_outside_replica_extent(message, component_map_renderer);
}

long long Feature_cache::Data_source::insert_row_(const gdb::Row_values& row, bool import,
                                                  bool* held)
{
  if (held)
    *held = false;
  const auto connection = lock_connection();
  if (!import && (capabilities_ & capability_create) == 0)
    throw gdb::Access_control_denied("The service does not have \"create\" capability.",
                                     component_map_renderer);
  Geometry::Envelope envelope;
  if (as_feature_source_() && !geometry_field_.empty()) {
    const auto found = row.find(geometry_field_);
    if (found != row.end()) {
      const auto geometry = static_cast<std::shared_ptr<Geometry::Geometry>>(found->second);
      if (geometry && !geometry->is_empty()) {
        merge_envelope(envelope, *geometry);
        check_replica_extent_(*geometry, "New geometries must be within the replica extent.");
      }
    }
  }
  const long long object_id = table_->insert(row, import);
  if (new_rows_) {
    if (table_->last_insert_held()) {
      if (!envelope.is_empty())
        new_rows_envelope_.merge(envelope);
      if (held)
        *held = true;
      return 0;
    }
    // The held rows before this one were stored first: they are told of
    // first.
    dispatch_new_rows_(table_->take_new_row_ids());
  }
  dispatch_data_changed_({{object_id, Change_type::inserted}}, envelope, false);
  return object_id;
}

bool Feature_cache::Data_source::begin_new_rows_(int rows_per_statement)
{
  const auto connection = lock_connection();
  abandon_new_rows_();
  new_rows_ = table_ && table_->begin_new_row_batch(rows_per_statement);
  return new_rows_;
}

std::vector<long long> Feature_cache::Data_source::end_new_rows_()
{
  const auto connection = lock_connection();
  if (!new_rows_)
    return {};
  struct Off {
    Data_source& source;
    ~Off() { source.abandon_new_rows_(); }
  } off{*this};
  // A throw tells of nothing: the caller rolls the rows back.
  std::vector<long long> ids = table_->end_new_row_batch();
  dispatch_new_rows_(ids);
  return ids;
}

void Feature_cache::Data_source::abandon_new_rows_()
{
  const auto connection = lock_connection();
  if (new_rows_ && table_)
    table_->abandon_new_row_batch();
  new_rows_ = false;
  new_rows_envelope_.set_empty();
}

void Feature_cache::Data_source::dispatch_new_rows_(const std::vector<long long>& ids)
{
  if (ids.empty())
    return;
  Changes changes;
  changes.reserve(ids.size());
  for (const long long id : ids)
    changes.emplace_back(id, Change_type::inserted);
  const Geometry::Envelope envelope = new_rows_envelope_;
  new_rows_envelope_.set_empty();
  dispatch_data_changed_(changes, envelope, false);
}

void Feature_cache::Data_source::update_row(long long object_id, const gdb::Row_values& row)
{
  const auto connection = lock_connection();
  if (object_id >= 0 && (capabilities_ & capability_update) == 0)
    throw gdb::Access_control_denied("The service does not have \"update\" capability.",
                                     component_map_renderer);
  Geometry::Envelope envelope;
  if (as_feature_source_() && !geometry_field_.empty()) {
    const auto found = row.find(geometry_field_);
    if (found != row.end()) {
      const auto geometry = static_cast<std::shared_ptr<Geometry::Geometry>>(found->second);
      if (geometry && !geometry->is_empty()) {
        merge_envelope(envelope, *geometry);
        check_replica_extent_(*geometry, "Updated geometries must with within the replica extent.");
      }
    }
    gdb::Query_filter filter;
    filter.set_subfields(quote_held_name(oid_field_) + ", " + quote_held_name(geometry_field_));
    filter.set_where_clause(quote_held_name(oid_field_) + " == '" + std::to_string(object_id) +
                            "'");
    gdb::Cursor cursor = table_->query(filter);
    if (cursor.next())
      if (const auto present = geometry_of(cursor, geometry_field_))
        merge_envelope(envelope, *present);
  }
  table_->update(object_id, row);
  dispatch_data_changed_({{object_id, Change_type::updated}}, envelope, false);
}

void Feature_cache::Data_source::delete_rows_(const std::vector<long long>& object_ids, bool force)
{
  const auto connection = lock_connection();
  if (object_ids.empty())
    return;
  if (!force && (capabilities_ & capability_delete) == 0)
    for (const long long id : object_ids)
      if (id >= 0)
        throw gdb::Access_control_denied("The service does not have \"delete\" capability.",
                                         component_map_renderer);
  gdb::Query_filter filter;
  std::string fields = quote_held_name(oid_field_);
  if (!geometry_field_.empty())
    fields += ", " + quote_held_name(geometry_field_);
  filter.set_subfields(fields);
  filter.set_where_clause(quote_held_name(oid_field_) + " in ('" + quoted_ids(*table_, object_ids) +
                          "')");
  std::vector<long long> found;
  Geometry::Envelope envelope;
  {
    gdb::Cursor cursor = table_->query(filter);
    while (cursor.next()) {
      found.push_back(cursor.get_id());
      if (!geometry_field_.empty())
        if (const auto geometry = geometry_of(cursor, geometry_field_))
          merge_envelope(envelope, *geometry);
    }
  }
  remove_found_rows_(found, envelope);
}

void Feature_cache::Data_source::remove_found_rows_(const std::vector<long long>& found,
                                                    const Geometry::Envelope& envelope)
{
  if (found.empty())
    return;
  table_->delete_rows(found);
  Changes changes;
  for (const long long id : found)
    changes.emplace_back(id, Change_type::deleted);
  dispatch_data_changed_(changes, envelope, false);
}

void Feature_cache::Data_source::delete_all_rows(bool all)
{
  const auto connection = lock_connection();
  const bool keep_edits = !all && table_->describe().get_change_tracked();
  std::vector<long long> ids;
  {
    gdb::Query_filter filter;
    // Service names reach SQL text only quoted.
    filter.set_subfields(quote_held_name(oid_field_));
    gdb::Cursor cursor = table_->query(filter);
    while (cursor.next())
      ids.push_back(cursor.get_id());
  }
  if (keep_edits)
    ids.erase(
        std::remove_if(ids.begin(), ids.end(), [&](long long id) { return table_->is_edited(id); }),
        ids.end());
  Geometry::Envelope extent;
  if (const auto stored = table_->get_extent())
    extent = *stored;
  if (keep_edits) {
    table_->delete_non_edited_rows();
    // Tell only of the rows that are gone.
    if (!ids.empty()) {
      std::set<long long> remaining;
      gdb::Cursor cursor = query(ids);
      while (cursor.next())
        remaining.insert(cursor.get_id());
      ids.erase(std::remove_if(ids.begin(), ids.end(),
                               [&](long long id) { return remaining.count(id) != 0; }),
                ids.end());
    }
  } else {
    table_->truncate_table();
  }
  Changes changes;
  for (const long long id : ids)
    changes.emplace_back(id, Change_type::deleted);
  dispatch_data_changed_(changes, extent, false);
}

void Feature_cache::Data_source::enable_change_tracking(bool on, const std::string& replica_name,
                                                        gdb::Sync_model model)
{
  const auto connection = lock_connection();
  if (table_->describe().get_change_tracked() == on)
    return;
  // Tracked rows are dated by the replica's generations, so a cache made for
  // a service table gets a local replica the first time any of its sources is
  // tracked; a cache taken offline already has one and keeps it.
  if (on && db_->get_sync_replica_info().replica_id.is_nil())
    db_->create_local_replica(replica_name, model);
  gdb::Table_definition definition = table_->describe();
  definition.set_change_tracked(on);
  gdb::Details::Table_schema::update(db_, definition);
}

// --- Notifications

void Feature_cache::Data_source::add_data_changed_callback(
    const std::shared_ptr<Data_changed_callback>& listener)
{
  if (!listener)
    return;
  std::lock_guard<std::mutex> lock(listener_mutex_);
  listeners_.push_back(listener);
}

void Feature_cache::Data_source::remove_data_changed_callback(
    const std::shared_ptr<Data_changed_callback>& listener)
{
  if (!listener)
    return;
  std::lock_guard<std::mutex> lock(listener_mutex_);
  listeners_.remove_if([&](const std::weak_ptr<Data_changed_callback>& entry) {
    const auto held = entry.lock();
    return !held || held == listener;
  });
}

void Feature_cache::Data_source::dispatch_data_changed_(const Changes& changes,
                                                        const Geometry::Envelope& envelope,
                                                        bool full)
{
  {
    std::lock_guard<std::mutex> lock(change_log_mutex_);
    if (!change_logs_.empty()) {
      Change_log& log = *change_logs_.front();
      if (full || changes.empty())
        log.full_change = true;
      log.changes.insert(log.changes.end(), changes.begin(), changes.end());
      if (!envelope.is_empty())
        log.envelope.merge(envelope);
      return;
    }
  }
  {
    std::lock_guard<std::mutex> lock(row_count_mutex_);
    if (row_count_ >= 0) {
      if (changes.empty() || full) {
        row_count_ = -1;
      } else {
        for (const auto& change : changes) {
          if (change.second == Change_type::inserted)
            ++row_count_;
          else if (change.second == Change_type::deleted)
            --row_count_;
        }
      }
    }
  }
  deliver_(changes, envelope, full);
}

void Feature_cache::Data_source::deliver_(const Changes& changes,
                                          const Geometry::Envelope& envelope, bool)
{
  std::lock_guard<std::mutex> lock(listener_mutex_);
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    const auto listener = it->lock();
    if (!listener) {
      it = listeners_.erase(it);
      continue;
    }
    // The edit is stored already: a failing listener must neither turn it
    // into a failure nor keep the others from hearing of it.
    try {
      listener->on_rows_changed_(changes, envelope);
    } catch (const std::exception& e) {
      std::clog << "Data-changed listener of \"" << table_name_ << "\" failed: " << e.what()
                << '\n';
    } catch (...) {
      std::clog << "Data-changed listener of \"" << table_name_ << "\" failed.\n";
    }
    ++it;
  }
}

long long Feature_cache::Data_source::get_row_count()
{
  const auto connection = lock_connection();
  std::lock_guard<std::mutex> lock(row_count_mutex_);
  if (row_count_ < 0)
    row_count_ = table_->get_row_count();
  return row_count_;
}

// --- Change logs and the import guard

Feature_cache::Data_source::Change_log::Change_log(std::shared_ptr<Data_source> owner)
    : source(std::move(owner))
{
  std::lock_guard<std::mutex> lock(source->change_log_mutex_);
  source->change_logs_.push_front(this);
}

Feature_cache::Data_source::Change_log::~Change_log()
{
  {
    std::lock_guard<std::mutex> lock(source->change_log_mutex_);
    source->change_logs_.remove(this);
  }
  changes.clear();
  envelope.set_empty();
}

Feature_cache::Data_source::Change_tracking_disabler::Change_tracking_disabler(
    std::shared_ptr<gdb::Table> table)
    : table_(std::move(table))
{
  table_->use_last_upload_as_transaction_time(true);
}

Feature_cache::Data_source::Change_tracking_disabler::~Change_tracking_disabler()
{
  table_->use_last_upload_as_transaction_time(false);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
