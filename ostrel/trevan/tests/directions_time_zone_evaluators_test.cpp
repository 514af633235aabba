// Arrival times and UTC offset changes of a leg that crosses from one
// time zone of the city network into the other, in winter and in summer:
// the local times expected come from Python's zoneinfo
// (data/stop_local_times.csv), never from the network's own conversion.
#include "route_network_fixture.h"
#include "stop_local_times_fixture.h"

#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "recognition_data.h"
#include "traversal_result.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace route_test;
using trevan::Evaluators_manager;
using Record = trevan::Details::Traversal_result::Traversal_result_record;
using Style = trevan::Directions_configuration::Style;
using Attribute = trevan::Directions_configuration::Attribute;
using View = gdb::Transportation_network_view;

constexpr const char* eastern = "Eastern Standard Time";
constexpr const char* central = "Central Standard Time";

// The zone's offset from UTC in milliseconds at a clock reading, from the
// zoneinfo rows that read an instant as local time.
std::int64_t zone_offset(const std::vector<Conversion>& rows, const std::string& zone,
                         std::int64_t reading)
{
  for (const Conversion& row : rows)
    if (!row.from_local && row.zone == zone && row.from == reading)
      return row.to - row.from;
  ADD_FAILURE() << "no zoneinfo row for " << zone << " at " << reading;
  return 0;
}

class Directions_time_zone_evaluators_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    // The city has one cost, which serves as the directions length too:
    // only the times are read here.
    Definition definition = network_test::city_definition("City_directions");
    Definition::Directions directions;
    directions.length_attribute_name = "Minutes";
    definition.set_directions(directions);
    city_ = open_city_network(definition);
    view_ = std::make_unique<View>(city_);
  }
  void TearDown() override
  {
    view_.reset();
    city_.reset();
    Route_network_test::TearDown();
  }

  // A record over the first directed edge of the street, 1.5 minutes.
  Record street_edge(std::int64_t object_id) const
  {
    Record record;
    for (std::int64_t eid = 1; eid <= view_->get_element_count(View::Element_type::edge); ++eid) {
      const View::Source_object source = view_->get_source_object_for_edge(eid);
      if (source.source_index == streets && source.object_id == object_id) {
        record.edge = {eid, 0.0, 1.0};
        break;
      }
    }
    EXPECT_NE(View::null_eid, record.edge.eid) << "street " << object_id;
    record.edge_source = {{streets, object_id}, 0.0, 1.0};
    record.edge_costs = {1.5};
    record.junction_costs = {0.0};
    return record;
  }

  std::shared_ptr<Network> city_;
  std::unique_ptr<View> view_;
};

TEST_F(Directions_time_zone_evaluators_test, offsets_change_at_the_first_record_in_the_new_zone)
{
  const std::vector<Conversion> rows = read_conversions();
  // Street 8 lies in the Central zone, street 1 in the Eastern one.
  const std::map<std::string, std::int64_t> street_of{{central, 8}, {eastern, 1}};
  struct Case {
    const char* label;
    std::int64_t departure; // the first stop's clock, ms
    const char* from;
    const char* to;
  };
  const std::vector<Case> cases{
      {"winter, UTC-6 to UTC-5", 1768478400789, central, eastern},
      {"winter, UTC-5 to UTC-6", 1768478400789, eastern, central},
      {"summer, UTC-5 to UTC-4", 1782907200456, central, eastern},
  };
  Style style;
  style.network.attributes = {Attribute("LENGTH", ""), Attribute("TIME", ""),
                              Attribute("NAME", "")};
  for (const Case& c : cases) {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_directions_time_attribute_name = "Minutes";
    settings.m_output_lines = trevan::Route_shape_type::none;
    settings.m_stops = {located_stop(streets, street_of.at(c.from), 0.25),
                        located_stop(streets, street_of.at(c.to), 0.75)};
    const Date_time departure = Date_time::from_unix_milliseconds(c.departure);
    settings.m_start_time = departure;
    settings.m_stops[0].m_depart_time = departure;
    const auto manager = Evaluators_manager::create(style, city_, settings);

    // Two records in the first zone, two in the second, then a record
    // without edge, as a leg ending at a junction has.
    trevan::Details::Traversal_result traversal(*view_);
    traversal.start_editing({"Minutes"});
    const std::vector<const char*> zones{c.from, c.from, c.to, c.to};
    for (const char* zone : zones)
      traversal.add_record(street_edge(street_of.at(zone)));
    Record end;
    end.edge_costs = {0.0};
    end.junction_costs = {0.0};
    traversal.add_record(end);
    traversal.stop_editing({0.0});
    manager->update(traversal, settings, 0, 1, {0, 1}, 0.0, 0.0, false);

    const auto& evaluators = manager->get_evaluators();
    const auto key = [&](const std::string& name) -> trevan::Recognition_data::Evaluator_base& {
      for (const auto& evaluator : evaluators)
        if (evaluator.get().get_name() == name)
          return evaluator.get();
      throw std::logic_error("no evaluator " + name);
    };
    const std::int64_t first_offset = zone_offset(rows, c.from, c.departure);
    const std::int64_t second_offset = zone_offset(rows, c.to, c.departure);
    const Date_time utc_start = Date_time::from_unix_milliseconds(c.departure - first_offset);
    for (std::int32_t r = 0; r < 5; ++r) {
      const Date_time utc = utc_start + Date_time::Duration(90000 * r);
      Date_time value;
      key("UTC_ETA").get_edge_info(r, value);
      EXPECT_EQ(utc, value) << c.label << " record " << r;
      // The trailing record has no edge to take a zone from.
      const std::int64_t offset =
          r == 4 ? 0 : zone_offset(rows, zones[static_cast<std::size_t>(r)], c.departure);
      key("ETA").get_edge_info(r, value);
      EXPECT_EQ(utc + Date_time::Duration(offset), value) << c.label << " record " << r;
      if (r < 4) {
        std::int32_t shift = -1;
        key("UTC_SHIFT").get_edge_info(r, shift);
        const std::int64_t expected = r == 2 ? (second_offset - first_offset) / 1000 : 0;
        EXPECT_EQ(expected, shift) << c.label << " record " << r;
      }
    }
  }
}

} // namespace
