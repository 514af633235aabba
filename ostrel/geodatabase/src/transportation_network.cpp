// Building a network dataset item and the two questions it answers from
// the state its constructor fixed: local and UTC time at a zone, and the
// historical travel time of a profile at a moment. Both sit in route
// solving's inner loops, so they only index vectors and call the
// compiled-in time-zone rules.
#include "geodatabase/transportation_network.h"

#include "memory_mapped_network_index.h"

#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/time_zone_rules.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Milliseconds = Common::Date_time::Duration;
namespace Index = Memory_mapped_network_index;

} // namespace

Transportation_network::Transportation_network(std::shared_ptr<Database> db,
                                               Transportation_network_definition definition)
    : db_(std::move(db)), definition_(std::move(definition)),
      source_tables_(static_cast<std::size_t>(definition_.get_source_count())),
      source_table_ids_(static_cast<std::size_t>(definition_.get_source_count()), -1),
      schema_(std::make_unique<Index::Schema>()),
      sections_(std::make_unique<Index::File_sections>())
{
  if (!db_)
    throw Common::Invalid_argument_exception("Transportation_network::Transportation_network",
                                             Common::component_geodatabase);
  Index::Network_index::open(
      Index::network_index_base_path(db_->get_file(), definition_.get_name()), *schema_,
      *sections_);
  if (!definition_.get_time_zone_attribute_name().empty()) {
    if (definition_.find_attribute(definition_.get_time_zone_attribute_name()) < 0 ||
        definition_.get_time_zone_table_name().empty())
      throw Transportation_network_corrupt_exception(
          "Transportation_network::Transportation_network", Common::component_geodatabase);
    read_time_zone_table_();
  }
  if (!definition_.get_traffic_data().profiles_table_name.empty())
    read_historical_profiles_table_();
}

// Out of line: the index records are complete only here.
Transportation_network::~Transportation_network() = default;

Transportation_network::Kept_state&
Transportation_network::kept_state_(std::type_index type,
                                    const std::function<std::unique_ptr<Kept_state>()>& make)
{
  const std::lock_guard<std::mutex> lock(kept_mutex_);
  for (const auto& [kind, state] : kept_)
    if (kind == type)
      return *state;
  kept_.emplace_back(type, make());
  return *kept_.back().second;
}

Common::Date_time
Transportation_network::convert_utc_time_to_local_time(int time_zone,
                                                       const Common::Date_time& utc) const
{
  if (time_zone == 0)
    return utc;
  if (time_zone < 0 || static_cast<std::size_t>(time_zone) >= time_zone_codes_.size())
    throw Common::Invalid_argument_exception(
        "Transportation_network::convert_utc_time_to_local_time", Common::component_geodatabase);
  std::int32_t standard_offset = 0;
  std::int32_t saving = 0;
  get_offset_for_time(time_zone_codes_[static_cast<std::size_t>(time_zone)], utc, standard_offset,
                      saving);
  return utc + Milliseconds((static_cast<std::int64_t>(standard_offset) + saving) * 1000);
}

Common::Date_time
Transportation_network::convert_local_time_to_utc_time(int time_zone,
                                                       const Common::Date_time& local) const
{
  if (time_zone == 0)
    return local;
  if (time_zone < 0 || static_cast<std::size_t>(time_zone) >= time_zone_codes_.size())
    throw Common::Invalid_argument_exception(
        "Transportation_network::convert_local_time_to_utc_time", Common::component_geodatabase);
  const std::int32_t code = time_zone_codes_[static_cast<std::size_t>(time_zone)];
  // The local clock read as UTC gives the standard offset; the saving is
  // the one in force at the instant that offset leads to. Inside a change
  // of saving this picks one of the two readings of an ambiguous local
  // time, and a local time skipped by the change still gets an answer.
  std::int32_t standard_offset = 0;
  std::int32_t saving = 0;
  get_offset_for_time(code, local, standard_offset, saving);
  const Common::Date_time standard =
      local - Milliseconds(static_cast<std::int64_t>(standard_offset) * 1000);
  standard_offset = 0;
  saving = 0;
  get_offset_for_time(code, standard, standard_offset, saving);
  return standard - Milliseconds(static_cast<std::int64_t>(saving) * 1000);
}

double Transportation_network::get_raw_historical_travel_seconds_at_time_(
    double base_travel_seconds, int profile_id, int day_number, int milliseconds_of_day,
    Common::Date_time& slice_start, Common::Date_time& slice_end) const
{
  if (slice_duration_ms_ <= 0) {
    // No profiles table: no slices either.
    slice_start = slice_end = Common::Date_time::from_unix_milliseconds(
        static_cast<std::int64_t>(day_number) * 86400000 + milliseconds_of_day);
    return base_travel_seconds;
  }
  const std::int32_t slice = milliseconds_of_day / slice_duration_ms_;
  slice_start = Common::Date_time::from_unix_milliseconds(
      static_cast<std::int64_t>(day_number) * 86400000 +
      static_cast<std::int64_t>(slice) * slice_duration_ms_);
  slice_end = slice_start + Milliseconds(slice_duration_ms_);
  if (slice < first_slice_index_ || slice > last_slice_index_ || profile_id < 1 ||
      profile_id > max_historical_profile_id_)
    return base_travel_seconds;
  const float factor = profile_factors_[static_cast<std::size_t>(profile_id - 1) *
                                            static_cast<std::size_t>(slices_per_profile_) +
                                        static_cast<std::size_t>(slice - first_slice_index_)];
  // A missing row or a slice without a usable factor keeps the base time.
  if (factor < 0.0f)
    return base_travel_seconds;
  return base_travel_seconds * factor;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
