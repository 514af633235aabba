// The network dataset item over a real geodatabase: opening through the
// catalog and the database's cache, the source tables and their catalog
// ids, the time-zone table, the traffic profiles and the time conversions,
// and the refusals of damaged tables and definitions.
#include "transportation_network_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"
#include "geodatabase/transaction.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;

namespace {

// Refusals carry the name of the function that raised them as their message. These two are shared
// by the damaged-table cases and the random test, which compares them for equality, so renaming
// either reader means changing them here.
constexpr const char time_zone_reader[] = "Transportation_network::read_time_zone_table_";
constexpr const char profiles_reader[] = "Transportation_network::read_historical_profiles_table_";

// 2024-07-01 (a Monday) at the hour and minute, as a count of days and
// milliseconds into the day.
constexpr int july_first = 19905;
// Nothing is range-checked. at(7, 15) is 435 minutes, or 26100000 ms, and fits easily in an int.
constexpr int at(int hour, int minute)
{
  return (hour * 60 + minute) * 60000;
}

// Takes whole seconds. The tests also use it for local clock readings, which are written as if
// they were UTC: 08:00 in New York is utc() of 08:00 that day.
Date_time utc(std::int64_t seconds)
{
  return Date_time::from_unix_milliseconds(seconds * 1000);
}

class Network_dataset : public City_test {};

// Compares pointers, so equality means the same object and not just an equal definition. Names
// match whatever their case.
TEST_F(Network_dataset, opening_shares_one_network_per_name_until_it_is_closed)
{
  store(city_definition());
  const std::shared_ptr<Network> first = Schema::open(db_, "City_ND");
  EXPECT_EQ(first, Schema::open(db_, "city_nd"));
  EXPECT_EQ(first, Schema::open(db_, "CITY_ND"));
  EXPECT_EQ(gdb::Item_type::network_dataset_item_type, first->get_item_type());
  EXPECT_EQ(db_, first->get_database());
  EXPECT_EQ("City_ND", first->get_definition().get_name());

  // Closing detaches the network from its database and drops it from the cache, but the object
  // lives on while first holds it. That also keeps its address from being reused, so the
  // inequality with second below is meaningful.
  Schema::close(first);
  EXPECT_EQ(nullptr, first->get_database());
  std::shared_ptr<Network> second = Schema::open(db_, "City_ND");
  EXPECT_NE(first, second);
  EXPECT_EQ(db_, second->get_database());
  EXPECT_EQ(second, Schema::open(db_, "City_ND"));
  // A closed network still converts: its tables were read when it opened.
  EXPECT_EQ(utc(1719835200 - 4 * 3600), first->convert_utc_time_to_local_time(1, utc(1719835200)));

  // Nobody holds it any more: the next open reads it again.
  const std::weak_ptr<Network> gone = second;
  // second is the last owner, since first is a different object. The weak pointer expiring at once
  // shows that the cache holds no owning reference of its own.
  second.reset();
  EXPECT_TRUE(gone.expired());
  // The temporary returned by open keeps the network alive until the end of the statement, long
  // enough to ask for its database.
  EXPECT_NE(nullptr, Schema::open(db_, "City_ND")->get_database());
}

// Each creation option gets a dataset of its own, named by the option's numeric value, so the
// three cannot collide and the list can be checked as a whole afterwards.
TEST_F(Network_dataset, the_catalog_operations_list_describe_create_and_refuse_the_rest)
{
  EXPECT_FALSE(Schema::exists(db_, "City_ND"));
  EXPECT_TRUE(Schema::list(db_).empty());
  for (gdb::Create_option option :
       {gdb::Create_option::fail_existing, gdb::Create_option::overwrite_existing,
        gdb::Create_option::open_existing}) {
    const std::string name = "City_" + std::to_string(static_cast<int>(option));
    // The index files must be in place under the new name first, because create returns an opened
    // network and opening reads them.
    copy_index(name);
    const std::shared_ptr<Network> created = Schema::create(db_, city_definition(name), option);
    // create leaves its network in the cache, so a following open gives back the same object
    // rather than building a second one.
    EXPECT_EQ(created, Schema::open(db_, name));
    EXPECT_TRUE(Schema::exists(db_, name));
    EXPECT_EQ(city_definition(name).get_sources(), Schema::describe(db_, name).get_sources());
    EXPECT_LT(0, Schema::describe(db_, name).get_dataset_id());
  }
  EXPECT_EQ((std::vector<std::string>{"City_0", "City_1", "City_2"}), Schema::list(db_));
  expect_failure<Wexo_ostrel::Common::Not_implemented_exception>(
      [&] { Schema::update(db_, city_definition()); }, "");
  expect_failure<Wexo_ostrel::Common::Not_implemented_exception>(
      [&] { Schema::delete_item(db_, "City_0"); }, "");
  expect_failure<gdb::Item_not_found_exception>([&] { Schema::open(db_, "Nowhere_ND"); },
                                                "Nowhere_ND");
}

TEST_F(Network_dataset, source_tables_are_the_catalogs_tables_with_their_catalog_ids)
{
  const std::shared_ptr<Network> network = open_city();
  const char* names[] = {"Avenues", "Streets", "City_ND_Junctions"};
  std::vector<long long> ids;
  // names stands in source order: position i is checked against source index i. Asking for each id
  // here also matters after the close below, where the id of source 1 is still expected to answer.
  for (int i = 0; i < 3; ++i) {
    const long long id =
        catalog().get_item_definition({gdb::Item_type::table_item_type, names[i]}).get_dataset_id();
    ids.push_back(id);
    EXPECT_EQ(id, network->get_table_id_for_source(i)) << i;
  }
  // The table is the database's live table of that name.
  const std::shared_ptr<gdb::Table> avenues = network->get_table_for_source(0);
  EXPECT_EQ(avenues, db_->open<gdb::Table>("Avenues"));
  EXPECT_EQ(avenues, network->get_table_for_source(0));
  EXPECT_EQ("Avenues", avenues->describe().get_name());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(i, network->get_source_index_for_table(ids[static_cast<std::size_t>(i)]));
  // An unknown table id is an ordinary answer of -1 and not an exception, unlike a source index
  // out of range, which is refused below.
  EXPECT_EQ(-1, network->get_source_index_for_table(ids.back() + 1000));
  EXPECT_EQ(-1, network->get_source_index_for_table(-1));

  // Closed, the network keeps what it has and opens nothing more.
  Schema::close(network);
  // Source 0 had its table opened before the close, so the network can still hand it out. Source 1
  // was only asked for its id, so its table would have to be opened now, and that is an illegal
  // state.
  EXPECT_EQ(avenues, network->get_table_for_source(0));
  EXPECT_EQ(ids[1], network->get_table_id_for_source(1));
  expect_failure<Wexo_ostrel::Common::Illegal_state_exception>(
      [&] { network->get_table_for_source(1); }, "Transportation_network::get_table_for_source");

  // One below and one past the valid indexes 0 to 2. The network is already closed here, so
  // getting an invalid argument rather than an illegal state shows that the index is checked
  // first.
  for (int bad : {-1, 3}) {
    expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
        [&] { network->get_table_for_source(bad); },
        "Transportation_network::get_table_for_source");
    expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
        [&] { network->get_table_id_for_source(bad); },
        "Transportation_network::get_table_id_for_source");
  }
}

// Names in a stored definition reach SQL only as names of catalog tables:
// anything else is refused before a statement is made, and a catalog name
// is quoted whatever it holds.
TEST_F(Network_dataset, table_names_from_the_definition_must_be_catalog_tables)
{
  // The semicolons would end one statement and begin another if the name were pasted into SQL. The
  // lookup in the catalog fails first, and the exception carries the whole name.
  const std::string hostile = "TimeZones; DROP TABLE Streets; --";
  Definition definition = city_definition();
  definition.set_time_zone_table_name(hostile);
  store(definition);
  expect_failure<gdb::Item_not_found_exception>([&] { Schema::open(db_, "City_ND"); },
                                                hostile.c_str());
  // The count comes back as text. One row means that the Streets table is still there.
  EXPECT_EQ("1", value("select count(*) from sqlite_master where name = 'Streets'"));

  // A source without a table does not stop the network from being created, because source tables
  // are looked up only on request. The failure comes from the two getters, each naming the source.
  Definition missing = city_definition("Missing_ND");
  missing.add_source({"Sidewalks", Definition::Element_type::edge, true});
  copy_index("Missing_ND");
  const std::shared_ptr<Network> network = Schema::create(db_, missing, {});
  const int sidewalks = network->get_definition().find_source("Sidewalks");
  ASSERT_LE(0, sidewalks);
  expect_failure<gdb::Item_not_found_exception>([&] { network->get_table_for_source(sidewalks); },
                                                "Sidewalks");
  expect_failure<gdb::Item_not_found_exception>(
      [&] { network->get_table_id_for_source(sidewalks); }, "Sidewalks");

  // A catalog table whose name needs quoting is read like any other.
  gdb::Table_definition quoted;
  // The name holds spaces, parentheses and double quotes. Inside a quoted SQL identifier each
  // double quote is written twice, as the insert below does by hand.
  quoted.set_name("Time \"Zones\" (local)");
  quoted.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                   gdb::Create_option::fail_existing);
  quoted.add_field(gdb::Field_definition("MSTIMEZONE", gdb::Value_type::text,
                                         gdb::Field_definition::nullable, 64),
                   gdb::Create_option::fail_existing);
  register_table(quoted);
  db_->execute_sql_(
      "insert into \"Time \"\"Zones\"\" (local)\" (OBJECTID, MSTIMEZONE) values (1, 'Tokyo "
      "Standard Time')");
  Definition odd = city_definition("Odd_ND");
  odd.set_time_zone_table_name(quoted.get_name());
  copy_index("Odd_ND");
  const std::shared_ptr<Network> tokyo = Schema::create(db_, odd, {});
  // One row gives two zones, because zone 0 exists besides the rows. Zone 1 is Tokyo, nine hours
  // ahead, so the start of 1970 in UTC reads 09:00 there.
  EXPECT_EQ(2, tokyo->get_time_zone_count());
  EXPECT_EQ(utc(9 * 3600), tokyo->convert_utc_time_to_local_time(1, utc(0)));
}

// Four rows with object ids 1 to 4, plus zone 0, make five zones. The object id is itself the zone
// number, and zone 0 leaves times unchanged.
TEST_F(Network_dataset, the_time_zone_table_gives_each_object_id_its_zone)
{
  const std::shared_ptr<Network> network = open_city();
  ASSERT_EQ(5, network->get_time_zone_count());
  // 2024-07-01 12:00 UTC and 2024-01-15 12:00 UTC.
  const std::int64_t summer = 1719835200;
  const std::int64_t winter = 1705320000;
  struct Case {
    int zone;
    std::int64_t at;
    std::int64_t offset_hours;
  } cases[] = {{1, summer, -4}, {1, winter, -5}, {2, summer, -5}, {2, winter, -6},
               {3, summer, -7}, {3, winter, -8}, {4, summer, 0},  {0, summer, 0}};
  // Each case goes to local time and back. Zone 1 in summer: 12:00 UTC less four hours is 08:00,
  // and 08:00 converts back to 12:00. Both instants lie far from a change of saving, so the way
  // back is unambiguous.
  for (const Case& c : cases) {
    const Date_time local = network->convert_utc_time_to_local_time(c.zone, utc(c.at));
    EXPECT_EQ(utc(c.at + c.offset_hours * 3600), local) << c.zone << " " << c.at;
    EXPECT_EQ(utc(c.at), network->convert_local_time_to_utc_time(c.zone, local)) << c.zone;
  }
  // 5 is the count itself and so the first zone past the end. Both directions refuse it, each
  // under its own name.
  for (int bad : {-1, 5, 1000}) {
    expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
        [&] { network->convert_utc_time_to_local_time(bad, utc(summer)); },
        "Transportation_network::convert_utc_time_to_local_time");
    expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
        [&] { network->convert_local_time_to_utc_time(bad, utc(summer)); },
        "Transportation_network::convert_local_time_to_utc_time");
  }
}

// Local to UTC takes the standard offset at the local clock read as UTC,
// then the saving at the instant that gives: around the changes of 2024
// in New York (10 March 07:00 UTC, 3 November 06:00 UTC).
TEST_F(Network_dataset, local_times_around_a_change_of_saving_follow_the_two_steps)
{
  const std::shared_ptr<Network> network = open_city();
  const std::int64_t march_10 = 1710028800; // 00:00 UTC
  const std::int64_t november_3 = 1730592000;
  // Worked for 02:30 on 10 March: the standard offset of five hours gives 07:30 UTC, which is past
  // the 07:00 change, so four hours apply and the answer is 06:30 UTC. In November 01:30 gives
  // 06:30 UTC, past the 06:00 change, so the later of the two 01:30s is chosen. The earlier one,
  // at 05:30 UTC, therefore does not survive a round trip.
  struct Case {
    std::int64_t local;
    std::int64_t expected_utc;
  } cases[] = {
      {march_10 + 1 * 3600 + 59 * 60, march_10 + 6 * 3600 + 59 * 60}, // 01:59 EST
      // 02:30 does not exist; 07:30 UTC is past the change: EDT applies.
      {march_10 + 2 * 3600 + 30 * 60, march_10 + 6 * 3600 + 30 * 60},
      {march_10 + 3 * 3600, march_10 + 7 * 3600},                         // 03:00 EDT
      {november_3 + 0 * 3600 + 30 * 60, november_3 + 4 * 3600 + 30 * 60}, // 00:30 EDT
      // 01:30 happens twice; 06:30 UTC is past the change: EST applies.
      {november_3 + 1 * 3600 + 30 * 60, november_3 + 6 * 3600 + 30 * 60},
      {november_3 + 2 * 3600, november_3 + 7 * 3600}, // 02:00 EST
  };
  for (const Case& c : cases)
    EXPECT_EQ(utc(c.expected_utc), network->convert_local_time_to_utc_time(1, utc(c.local)))
        << c.local;
}

// Instants beyond the 32-bit seconds the rules take answer as the range's
// ends, never as a wrapped instant on the other side of 1970.
TEST_F(Network_dataset, instants_beyond_the_rules_range_are_clamped_not_wrapped)
{
  const std::shared_ptr<Network> network = open_city();
  // Cut to 32 bits, this would be exactly 1719835200, a summer instant with an offset of four
  // hours. The expected five hours tell clamping from wrapping.
  const std::int64_t beyond = (std::int64_t{1} << 32) + 1719835200; // a summer's day in 2106
  // 2^32 s later the wrapped instant would fall in a New York summer too;
  // the last 32-bit second (January 2038) is winter: five hours.
  EXPECT_EQ(utc(beyond - 5 * 3600), network->convert_utc_time_to_local_time(1, utc(beyond)));
  // The same test below the range: wrapped, it too would land on 1719835200 and give four hours.
  // Only the lookup of the offset is clamped; the offset is then applied to the full, unclamped
  // instant.
  const std::int64_t before = -(std::int64_t{1} << 32) + 1719835200;
  EXPECT_EQ(utc(before - 5 * 3600), network->convert_utc_time_to_local_time(1, utc(before)));
  // This count of milliseconds is not a whole number of seconds, so utc() cannot express the
  // expected value. The comparison also shows that the odd milliseconds are kept.
  const Date_time far = Date_time::from_unix_milliseconds(std::int64_t{1} << 60);
  EXPECT_EQ(far - Date_time::Duration(5 * 3600 * 1000),
            network->convert_utc_time_to_local_time(1, far));
}

TEST_F(Network_dataset, a_network_without_a_time_zone_attribute_converts_zone_0_only)
{
  Definition definition = city_definition();
  definition.set_time_zone_attribute_name("");
  const std::shared_ptr<Network> network = open_city(definition);
  // The count is 0 here, yet zone 0 is still accepted and returns its input. A caller that checks
  // a zone only against the count would wrongly reject it.
  EXPECT_EQ(0, network->get_time_zone_count());
  EXPECT_EQ(utc(1719835200), network->convert_utc_time_to_local_time(0, utc(1719835200)));
  EXPECT_EQ(utc(1719835200), network->convert_local_time_to_utc_time(0, utc(1719835200)));
  expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] { network->convert_utc_time_to_local_time(1, utc(0)); },
      "Transportation_network::convert_utc_time_to_local_time");
  expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] { network->convert_local_time_to_utc_time(1, utc(0)); },
      "Transportation_network::convert_local_time_to_utc_time");
}

TEST_F(Network_dataset, profiles_scale_the_base_time_inside_their_slices)
{
  const std::shared_ptr<Network> network = open_city();
  EXPECT_EQ(3, network->get_max_historical_profile_id_());
  // Slices of 15 minutes run from 07:00 to 19:00, numbered k = 0 to 47, and profile p has the
  // factor 1 + (p + k) / 8 in slice k. Profile 3 at 18:59 is in slice 47, so the factor is 7.25
  // and 600 s become 4350 s. Outside those hours the base time comes back unchanged, but start and
  // end still give the quarter hour around the time.
  struct Case {
    int profile;
    int ms_of_day;
    int slice_start; // ms into the day
    double factor;   // 0: base unchanged
  } cases[] = {
      {1, at(6, 59), at(6, 45), 0},
      {1, at(7, 0), at(7, 0), 1 + 1 / 8.0},
      {1, at(7, 14), at(7, 0), 1 + 1 / 8.0},
      {2, at(7, 15), at(7, 15), 1 + 3 / 8.0},
      {3, at(18, 59), at(18, 45), 1 + (3 + 47) / 8.0},
      {3, at(19, 0), at(19, 0), 0},
      {2, at(23, 59), at(23, 45), 0},
      {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Date_time start, end;
    const double seconds = network->get_raw_historical_travel_seconds_at_time_(
        600.0, c.profile, july_first, c.ms_of_day, start, end);
    const double expected = c.factor == 0 ? 600.0 : 600.0 * static_cast<float>(c.factor);
    EXPECT_DOUBLE_EQ(expected, seconds) << c.profile << " " << c.ms_of_day;
    // The product is about 1.7e12, so one operand has to be 64 bits wide before multiplying. day
    // is midnight of the tested date, to which the slice bounds are added.
    const std::int64_t day = std::int64_t{july_first} * 86400000;
    EXPECT_EQ(Date_time::from_unix_milliseconds(day + c.slice_start), start) << c.ms_of_day;
    EXPECT_EQ(Date_time::from_unix_milliseconds(day + c.slice_start + 15 * 60000), end);
  }
}

// Naming a base time field changes how the same stored number is read: as the factor itself, and
// not as a speed whose reciprocal is the factor. Profile 1 at 07:05 stores about 0.889, so 600 s
// become about 533 s here, against 675 s without the field.
TEST_F(Network_dataset, stored_factors_are_taken_as_they_are_with_a_base_time_field)
{
  Definition definition = city_definition();
  // This is a copy, so the change takes effect only once set_traffic_data puts it back.
  Definition::Traffic_data traffic = definition.get_traffic_data();
  traffic.join_table_base_travel_time_field_name = "FreeFlowSeconds";
  definition.set_traffic_data(traffic);
  const std::shared_ptr<Network> network = open_city(definition);
  Date_time start, end;
  // Profile 1, slice 0 stores 1 / (1 + 1/8).
  EXPECT_DOUBLE_EQ(600.0 * static_cast<float>(1 / 1.125),
                   network->get_raw_historical_travel_seconds_at_time_(600.0, 1, july_first,
                                                                       at(7, 5), start, end));
}

// A stored 0 without a base time field has no factor: the base time is
// used rather than an infinite one. 0.5 is the factor 2.
TEST_F(Network_dataset, a_zero_speed_has_no_factor_and_a_half_speed_doubles_the_time)
{
  // Index 3 is the slice from 07:45 to 08:00. Id 4 follows the three existing profiles without a
  // gap, as ids above the number of rows are refused, and the row is added before opening because
  // the network reads its tables then.
  std::vector<double> speeds(slice_count, 0.5);
  speeds[3] = 0.0;
  add_profile(4, speeds);
  const std::shared_ptr<Network> network = open_city();
  Date_time start, end;
  EXPECT_EQ(1200.0, network->get_raw_historical_travel_seconds_at_time_(600.0, 4, july_first,
                                                                        at(7, 0), start, end));
  EXPECT_EQ(600.0, network->get_raw_historical_travel_seconds_at_time_(600.0, 4, july_first,
                                                                       at(7, 45), start, end));
  EXPECT_TRUE(std::isfinite(network->get_raw_historical_travel_seconds_at_time_(
      600.0, 4, july_first, at(7, 50), start, end)));
}

TEST_F(Network_dataset, damaged_tables_and_definitions_refuse_the_network)
{
  struct Case {
    const char* label;
    std::string sql;                         // run on the file first
    std::function<void(Definition&)> change; // made to the definition
    const char* message;
  };
  // Turns a change to the traffic data into a change to the whole definition. The returned
  // function captures change by value because it is called after this one has returned.
  const auto traffic = [](std::function<void(Definition::Traffic_data&)> change) {
    return [change](Definition& definition) {
      Definition::Traffic_data data = definition.get_traffic_data();
      change(data);
      definition.set_traffic_data(data);
    };
  };
  const std::vector<Case> cases = {
      {"zone id 0", "update TimeZones set OBJECTID = 0 where OBJECTID = 4", {}, time_zone_reader},
      {"zone id above the rows",
       "update TimeZones set OBJECTID = 7 where OBJECTID = 4",
       {},
       time_zone_reader},
      {"profile id 0",
       "update DailyProfiles set OBJECTID = 0 where OBJECTID = 2",
       {},
       profiles_reader},
      {"profile id above the rows",
       "update DailyProfiles set OBJECTID = 4 where OBJECTID = 2",
       {},
       profiles_reader},
      {"no first slice field", "",
       traffic([](Definition::Traffic_data& t) { t.first_time_slice_field_name = "Slice_0"; }),
       profiles_reader},
      {"last slice before the first", "",
       traffic([](Definition::Traffic_data& t) { t.last_time_slice_field_name = "Weekday"; }),
       profiles_reader},
      {"slices of no length", "",
       traffic([](Definition::Traffic_data& t) { t.time_slice_duration_minutes = 0; }),
       profiles_reader},
      {"slices longer than a day", "",
       traffic([](Definition::Traffic_data& t) { t.time_slice_duration_minutes = 1441; }),
       profiles_reader},
      {"no zone name field",
       "alter table TimeZones rename column MSTIMEZONE to ZoneName",
       {},
       time_zone_reader},
      {"time zone attribute missing", "",
       [](Definition& d) { d.set_time_zone_attribute_name("Zone"); },
       "Transportation_network::Transportation_network"},
      {"time zone table unnamed", "", [](Definition& d) { d.set_time_zone_table_name(""); },
       "Transportation_network::Transportation_network"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case damages the tables inside a transaction that is aborted at the end, so the next
    // one starts from the original rows. Without this, the first bad zone id would cause the
    // refusals of the later cases too.
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    if (!c.sql.empty())
      db_->execute_sql_(c.sql);
    // Every case has its own name, so no catalog entry, index file or cached network of an earlier
    // case can answer for it.
    Definition definition = city_definition("Damaged_" + std::to_string(++n));
    if (c.change)
      c.change(definition);
    // The index is complete in every case, so the refusal can come only from the damaged table or
    // definition and not from a file that cannot be opened.
    copy_index(definition.get_name());
    store(definition);
    expect_failure<gdb::Transportation_network_corrupt_exception>(
        [&] { Schema::open(db_, definition.get_name()); }, c.message, c.label);
    transaction->abort();
  }
}

// A constructor that fails leaves nothing in the cache: once the files are
// there, the next open builds the network.
TEST_F(Network_dataset, a_network_that_fails_to_open_is_not_cached)
{
  // The definition is in the catalog but its index files are not yet copied, so the lookup
  // succeeds and opening the index fails. The second attempt uses the same name, so anything left
  // in the cache would show.
  store(city_definition("Elsewhere_ND"));
  expect_failure<gdb::Transportation_network_file_open_exception>(
      [&] { Schema::open(db_, "Elsewhere_ND"); }, "Network_index::open");
  copy_index("Elsewhere_ND");
  const std::shared_ptr<Network> network = Schema::open(db_, "Elsewhere_ND");
  EXPECT_EQ(network, Schema::open(db_, "Elsewhere_ND"));
}

// The tables come with the file: whatever their rows hold, the network
// opens with conversions that answer for every zone it accepts, or is
// refused as corrupt.
TEST_F(Network_dataset, random_table_contents_open_or_are_refused_as_corrupt)
{
  // A fixed seed, so a failing round can be repeated. Adding or reordering a draw changes the
  // contents of everything drawn after it.
  std::mt19937 random(152);
  const char* const names[] = {"Eastern Standard Time",
                               "Tokyo Standard Time",
                               "",
                               "'",
                               "Eastern Standard Time ",
                               "\xff\xfe",
                               "UTC"};
  const double values[] = {0.0, -1.0, 0.5, 1e308, -0.0, 3.0, 1e-300};
  int opened = 0;
  for (int round = 0; round < 40; ++round) {
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    db_->execute_sql_("delete from TimeZones");
    db_->execute_sql_("delete from DailyProfiles");
    // Distinct object ids: 1 to the row count in any order, or every other
    // round drawn from -1 to two past it.
    const auto object_ids = [&](int count) {
      std::vector<long long> ids;
      const bool valid = random() % 2 == 0;
      for (long long id = valid ? 1 : -1; id <= count + (valid ? 0 : 1); ++id)
        ids.push_back(id);
      std::shuffle(ids.begin(), ids.end(), random);
      ids.resize(static_cast<std::size_t>(count));
      return ids;
    };
    // Both counts can be 0, so empty tables are among the contents tried.
    const int zones = static_cast<int>(random() % 5);
    for (long long id : object_ids(zones))
      add_zone(id, names[random() % 7]);
    const int profiles = static_cast<int>(random() % 4);
    for (long long id : object_ids(profiles)) {
      std::vector<double> speeds;
      for (int k = 0; k < slice_count; ++k)
        speeds.push_back(values[random() % 7]);
      add_profile(id, speeds);
    }
    const std::string name = "Random_" + std::to_string(round);
    copy_index(name);
    store(city_definition(name));
    // Only the corrupt exception is accepted as a refusal. Any other type escapes the handler and
    // fails the test.
    try {
      const std::shared_ptr<Network> network = Schema::open(db_, name);
      ++opened;
      for (int zone = 0; zone < network->get_time_zone_count(); ++zone) {
        const Date_time local = network->convert_utc_time_to_local_time(zone, utc(1719835200));
        // No zone in use lies more than 14 hours from UTC, so a larger difference would mean a
        // garbage offset.
        EXPECT_LE(std::abs((local - utc(1719835200)).count()), 14 * 3600 * 1000) << round;
        // The result is not compared, since a local time need not lead back to one instant. The
        // call only has to return without throwing.
        network->convert_local_time_to_utc_time(zone, local);
      }
      Date_time start, end;
      // Profile ids start at 1. Steps of 7 minutes are shorter than a slice, so every slice of the
      // day is visited, inside and outside the stored hours. Only NaN is ruled out: negative or
      // infinite results pass.
      for (int p = 1; p <= network->get_max_historical_profile_id_(); ++p)
        for (int minute = 0; minute < 1440; minute += 7)
          EXPECT_FALSE(std::isnan(network->get_raw_historical_travel_seconds_at_time_(
              600.0, p, july_first, minute * 60000, start, end)));
    } catch (const gdb::Transportation_network_corrupt_exception& e) {
      EXPECT_TRUE(std::string(e.message()) == time_zone_reader ||
                  std::string(e.message()) == profiles_reader)
          << e.message();
    }
    // Reached after an opened network and after a refusal alike, so each round starts from the
    // original tables. The network was released at the end of the try block.
    transaction->abort();
  }
  // Without this, a reader that refused every table would pass all the rounds.
  EXPECT_LT(0, opened);
}

} // namespace
