// A network dataset opened from a local geodatabase: its definition, its
// index files (opened once and read by every query view of the network),
// its source tables, and the two tables that make times and traffic
// meaningful: the time zones of its elements and its historical traffic
// profiles. Both tables are read whole when the network is opened, so that
// the time conversions and the travel time lookup only read constant state.
//
// Networks are opened through Details::Transportation_network_schema, which
// keeps one live network per name and database (the database's item cache
// of network datasets holds them weakly). A network keeps its database
// alive until close_ drops it; the index files stay open until the network
// itself goes.
//
// Threading: the database layer hands each thread a database of its own;
// a network opened on one may still serve route solves on several threads
// at once, which read its index, open its source tables and query them
// through that one database. The source tables and their ids are filled
// lazily under the network's lock, and the database keeps its compiled
// statements under its own. The time conversions and
// get_raw_historical_travel_seconds_at_time_ read only what the
// constructor fixed; several query views on several threads may read the
// index files at once. Closing and editing stay with one thread.
// kept_state_ may be called from any thread.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/transportation_network_definition.h"

#include "common/date_time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Table;

namespace Memory_mapped_network_index {
struct Schema;
struct File_sections;
} // namespace Memory_mapped_network_index

class Transportation_network : public Item {
public:
  // Opens the index files and reads the time-zone and profiles tables; any
  // failure leaves nothing behind. Rather reached through
  // Details::Transportation_network_schema::open, which shares the result.
  Transportation_network(std::shared_ptr<Database> db,
                         Transportation_network_definition definition);
  ~Transportation_network() override;
  Transportation_network(const Transportation_network&) = delete;
  Transportation_network& operator=(const Transportation_network&) = delete;

  Item_type get_item_type() const override { return Item_type::network_dataset_item_type; }

  // Null once closed.
  std::shared_ptr<Database> get_database() const { return db_; }
  const Transportation_network_definition& get_definition() const { return definition_; }
  // Ends the network's use of its database; the index stays readable.
  void close_() { db_.reset(); }

  // The source's table, opened on first use. Invalid_argument_exception
  // named after the operation for an index outside the sources;
  // Item_not_found_exception for a source the catalog does not hold.
  std::shared_ptr<Table> get_table_for_source(int source_index);
  // The catalog id (dataset id) of the source's table, kept once known.
  long long get_table_id_for_source(int source_index);
  // The first source whose table has the id, -1 when none has.
  int get_source_index_for_table(long long table_id);

  // Zone 0 leaves the time as it is. Zones are the object ids of the
  // time-zone table; any other zone outside it raises
  // Invalid_argument_exception named after the conversion.
  Common::Date_time convert_local_time_to_utc_time(int time_zone,
                                                   const Common::Date_time& local) const;
  Common::Date_time convert_utc_time_to_local_time(int time_zone,
                                                   const Common::Date_time& utc) const;
  // The number of zones the conversions accept (the time-zone table's rows
  // plus zone 0); 0 for a network without a time-zone attribute.
  int get_time_zone_count() const { return static_cast<int>(time_zone_codes_.size()); }

  // The travel seconds of a profile at a local moment (the day counted
  // from 1970-01-01, the milliseconds into that day) and the slice the
  // moment falls in. Outside the profiles' slices, and for a slice without
  // a factor, the base seconds come back unchanged.
  double get_raw_historical_travel_seconds_at_time_(double base_travel_seconds, int profile_id,
                                                    int day_number, int milliseconds_of_day,
                                                    Common::Date_time& slice_start,
                                                    Common::Date_time& slice_end) const;

  // What the query views read directly.
  const Memory_mapped_network_index::Schema& get_index_schema_() const { return *schema_; }
  const Memory_mapped_network_index::File_sections& get_index_sections_() const
  {
    return *sections_;
  }
  // The number of traffic profiles, -1 without a profiles table.
  int get_max_historical_profile_id_() const { return max_historical_profile_id_; }

  // What a user of the network works out from its index and keeps for
  // its next use (the route searches keep their decoded relaxations so),
  // one object per type, made by make on the first call and owned by the
  // network, so that it goes with the index it was worked out from. The
  // object states its own threading contract.
  class Kept_state {
  public:
    virtual ~Kept_state() = default;
  };
  template <typename State>
  State& kept_state_()
  {
    return static_cast<State&>(
        kept_state_(typeid(State), [] { return std::make_unique<State>(); }));
  }
  Kept_state& kept_state_(std::type_index type,
                          const std::function<std::unique_ptr<Kept_state>()>& make);

private:
  void read_time_zone_table_();
  void read_historical_profiles_table_();
  void check_source_index_(int source_index, const char* operation) const;
  Database& database_(const char* operation) const;

  std::shared_ptr<Database> db_;
  Transportation_network_definition definition_;
  // Guards the two lists below, filled on first use by whichever solve
  // asks first.
  mutable std::mutex tables_mutex_;
  std::vector<std::shared_ptr<Table>> source_tables_;
  std::vector<long long> source_table_ids_;
  std::unique_ptr<Memory_mapped_network_index::Schema> schema_;
  std::unique_ptr<Memory_mapped_network_index::File_sections> sections_;
  // Entry i: the switch code of the zone with object id i; entry 0 is 0.
  std::vector<std::int32_t> time_zone_codes_;
  std::int32_t slice_duration_ms_ = -1;
  std::int32_t first_slice_index_ = -1;
  std::int32_t last_slice_index_ = -1;
  std::int32_t slices_per_profile_ = -1;
  std::int32_t max_historical_profile_id_ = -1;
  // Profile p's slice k at (p - 1) * slices_per_profile_ + k; -1.0 where
  // there is no factor.
  std::vector<float> profile_factors_;
  // kept_state_'s objects, few (one per kind of user), under their lock.
  std::mutex kept_mutex_;
  std::vector<std::pair<std::type_index, std::unique_ptr<Kept_state>>> kept_;
};

namespace Details {

// The catalog's operations on network datasets.
class Transportation_network_schema {
public:
  static std::vector<std::string> list(const std::shared_ptr<Database>& db);
  static bool exists(const std::shared_ptr<Database>& db, const std::string& name);
  static Transportation_network_definition describe(const std::shared_ptr<Database>& db,
                                                    const std::string& name);
  // The live network of that name (letter case ignored) while it is open,
  // else a new one read from the catalog.
  static std::shared_ptr<Transportation_network> open(const std::shared_ptr<Database>& db,
                                                      const std::string& name);
  // Stores the definition in the catalog and opens it; the option changes
  // nothing.
  static std::shared_ptr<Transportation_network>
  create(const std::shared_ptr<Database>& db, const Transportation_network_definition& definition,
         Create_option option);
  // Not supported: Not_implemented_exception.
  [[noreturn]] static void update(const std::shared_ptr<Database>& db,
                                  const Transportation_network_definition& definition);
  [[noreturn]] static void delete_item(const std::shared_ptr<Database>& db,
                                       const std::string& name);
  static void close(const std::shared_ptr<Transportation_network>& network);
};

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
