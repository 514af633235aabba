// The town network for the solve tests: the city without time zones, with
// restrictions (one-way streets the adjacency records carry, two soft
// "avoid" restrictions at 2.0 and 3.0, closed junctions the view tests
// itself), a hierarchy, a hyperedge, travel times from historical traffic
// on both edge sources, and a cost the two edge sources compute
// differently. Its index
// files and their description (Town_ND.json) come from
// tests/tools/network_index_writer.py town.
#pragma once

#include "transportation_network_fixture.h"

#include "geodatabase/transportation_network_view.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace network_test {

using View = gdb::Transportation_network_view;
using Value = Definition::Attribute_value;

constexpr const char* function_clsid = "{92B433F5-556E-4A39-B674-D02213634CC4}";
constexpr const char* traffic_clsid = "{848AA108-2899-4830-9405-4B02AD3CD312}";

// Attribute indexes of the town.
enum Town_attribute : std::int32_t {
  minutes = 0,
  oneway = 1,
  avoid_avenues = 2,
  avoid_north = 3,
  closed = 4,
  level = 5,
  travel_time = 6,
  scaled = 7
};
constexpr std::int64_t town_edges = 761;
constexpr std::int64_t town_junctions = 400;
// Stored edges 1 to 380 are avenues, 381 to 760 streets, 761 the
// hyperedge over avenue edges 5 and 25. Directed edge 111 (stored edge 56
// along) costs 10 minutes; junction 2 costs 10.
constexpr std::int64_t ten_minute_edge = 111;
constexpr std::int64_t ten_minute_junction = 2;

inline Definition::Assignment
function_assignment(const std::string& attribute, Definition::Element_type type,
                    const std::string& source, Definition::Edge_direction direction,
                    const std::string& arg1_type, const std::string& arg1, const std::string& op,
                    const std::string& arg2_type, const std::string& arg2)
{
  return {attribute,
          type,
          source,
          direction,
          function_clsid,
          {{"Arg1AttributeNameOrConstantValue", arg1_type, arg1},
           {"Operator", "string", op},
           {"Arg2ParameterNameOrConstantValue", arg2_type, arg2}}};
}

inline Definition::Assignment traffic_assignment(const std::string& source,
                                                 Definition::Edge_direction direction)
{
  return {"TravelTime",
          Definition::Element_type::edge,
          source,
          direction,
          traffic_clsid,
          {{"WeekdayFallbackAttributeName", "string", "Minutes"},
           {"WeekendFallbackAttributeName", "string", "TravelTime"},
           {"TimeNeutralAttributeName", "string", "Minutes"}}};
}

// The town's definition: restriction usage defaults -1 (Oneway, Closed),
// 2 and 3; Minutes has an integer parameter "Lanes", Scaled a double
// "Divisor". Scaled is Minutes x 2 on avenues, Minutes / Divisor on
// streets and 10 x 1 at junctions.
inline Definition town_definition(const std::string& name = "Town_ND")
{
  using Type = Definition::Attribute_type;
  using Value_type = Definition::Attribute_value_type;
  using Units = Definition::Attribute_units;
  using Element = Definition::Element_type;
  using Direction = Definition::Edge_direction;
  Definition definition;
  definition.set_name(name);
  definition.add_source({"Avenues", Element::edge, true});
  definition.add_source({"Streets", Element::edge, true});
  definition.add_source({"City_ND_Junctions", Element::junction, true});
  const auto attribute = [&](const char* attribute_name, Type type, Value_type value_type,
                             Units units,
                             std::vector<Definition::Attribute::Parameter> parameters) {
    Definition::Attribute a;
    a.name = attribute_name;
    a.type = type;
    a.value_type = value_type;
    a.units = units;
    a.parameters = std::move(parameters);
    definition.add_attribute(a);
  };
  const auto usage = [](double factor) {
    return std::vector<Definition::Attribute::Parameter>{
        {"Restriction Usage", 1, Value::of_double(factor)}};
  };
  attribute("Minutes", Type::cost, Value_type::float64, Units::minutes,
            {{"Lanes", 0, Value::of_int32(2)}});
  attribute("Oneway", Type::restriction, Value_type::boolean, Units::unknown, usage(-1.0));
  attribute("AvoidAvenues", Type::restriction, Value_type::boolean, Units::unknown, usage(2.0));
  attribute("AvoidNorth", Type::restriction, Value_type::boolean, Units::unknown, usage(3.0));
  attribute("Closed", Type::restriction, Value_type::boolean, Units::unknown, usage(-1.0));
  attribute("Level", Type::hierarchy, Value_type::integer, Units::unknown, {});
  attribute("TravelTime", Type::cost, Value_type::float64, Units::minutes, {});
  attribute("Scaled", Type::cost, Value_type::float64, Units::minutes,
            {{"Divisor", 0, Value::of_double(4.0)}});
  for (const Direction direction : {Direction::along, Direction::against}) {
    definition.add_assignment(function_assignment("Scaled", Element::edge, "Avenues", direction,
                                                  "string", "Minutes", "*", "double", "2"));
    definition.add_assignment(function_assignment("Scaled", Element::edge, "Streets", direction,
                                                  "string", "Minutes", "/", "string", "Divisor"));
  }
  definition.add_assignment(function_assignment("Scaled", Element::junction, "", Direction::along,
                                                "double", "10", "*", "double", "1"));
  definition.add_assignment(traffic_assignment("Avenues", Direction::along));
  definition.add_assignment(traffic_assignment("Streets", Direction::along));
  definition.set_traffic_data(city_definition().get_traffic_data());
  return definition;
}

// The town with turn features (Turns_ND): the town's definition with the
// turn source, and Scaled on turns of that source computed as four times
// their Minutes.
inline Definition turns_definition(const std::string& name = "Turns_ND")
{
  Definition definition = town_definition(name);
  definition.add_source({"Turns", Definition::Element_type::turn, true});
  definition.add_assignment(function_assignment("Scaled", Definition::Element_type::turn, "Turns",
                                                Definition::Edge_direction::along, "string",
                                                "Minutes", "*", "double", "4"));
  return definition;
}

// What the writer's description says of each element, for comparing.
struct Town_model {
  struct Edge {
    std::int64_t from = 0, to = 0;
    bool one_way = false;
    double along = 0, against = 0;
    int source = 0, level = 0;
    bool avoid_avenues = false, avoid_north = false;
    bool has_profile = false;
  };
  struct Junction {
    double minutes = 0;
    bool avoid_avenues = false, avoid_north = false, closed = false;
  };
  std::vector<Edge> edges;         // stored edge b at b - 1
  std::vector<Junction> junctions; // junction j at j - 1

  explicit Town_model(const Wexo_ostrel::Common::JSON_object& town)
  {
    using Wexo_ostrel::Common::JSON_object;
    const auto edge_list = town.get_JSON_array("edges");
    for (std::size_t i = 0; i < edge_list->size(); ++i) {
      const auto e = std::static_pointer_cast<JSON_object>((*edge_list)[i]);
      const auto w = e->get_JSON_object("w");
      edges.push_back({e->get_int32("from"), e->get_int32("to"), e->get_bool("one_way"),
                       e->get_double("along"), e->get_double("against"), e->get_int32("source"),
                       e->get_int32("level"), w->get_JSON_array("avoid_avenues")->get_bool(0),
                       w->get_JSON_array("avoid_north")->get_bool(0), e->has_pair("profile")});
    }
    const auto junction_list = town.get_JSON_array("junction_weights");
    for (std::size_t i = 0; i < junction_list->size(); ++i) {
      const auto w =
          std::static_pointer_cast<JSON_object>((*junction_list)[i])->get_JSON_object("w");
      junctions.push_back({w->get_double("minutes"), w->get_bool("avoid_avenues"),
                           w->get_bool("avoid_north"), w->get_bool("closed")});
    }
  }
  const Edge& edge_of(std::int64_t eid) const
  {
    return edges[static_cast<std::size_t>((eid - 1) / 2)];
  }
  const Junction& junction(std::int64_t j) const
  {
    return junctions[static_cast<std::size_t>(j - 1)];
  }
  // The stored cost of a directed edge.
  double cost(std::int64_t eid) const
  {
    return eid % 2 ? edge_of(eid).along : edge_of(eid).against;
  }
  // The far junction of a directed edge.
  std::int64_t head(std::int64_t eid) const
  {
    return eid % 2 ? edge_of(eid).to : edge_of(eid).from;
  }
};

class Town_test : public City_test {
protected:
  void SetUp() override
  {
    City_test::SetUp();
    copy_town_index("Town_ND");
    town_ = std::make_unique<Town_model>(*city_description_of("Town_ND.json"));
  }

  // The index files written as from (the town by default) under the name.
  void copy_town_index(const std::string& name, const std::string& from = "Town_ND")
  {
    for (const char* suffix : {"_schema", "_adjacencies", "_weight_values", "_historical_traffic",
                               "_edge_chains", "_source_data"})
      std::filesystem::copy_file(index_data(from + suffix), index_folder_ / (name + suffix),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  static std::shared_ptr<Wexo_ostrel::Common::JSON_object>
  city_description_of(const std::string& file)
  {
    std::ifstream in(index_data(file));
    std::stringstream text;
    text << in.rdbuf();
    return std::make_shared<Wexo_ostrel::Common::JSON_object>(text.str());
  }

  // The town under the definition given, stored once per name.
  std::shared_ptr<Network> open_town(const Definition& definition = town_definition())
  {
    if (definition.get_name() != "Town_ND")
      copy_town_index(definition.get_name());
    store(definition);
    return Schema::open(db_, definition.get_name());
  }

  // The same without the catalog, for definitions a stored document could
  // not carry.
  std::shared_ptr<Network> open_town_directly(const Definition& definition)
  {
    copy_town_index(definition.get_name());
    return std::make_shared<Network>(db_, definition);
  }

  std::unique_ptr<Town_model> town_;
};

// The call raises exactly E with the text.
template <typename E, typename Call>
void expect_raises(Call call, const std::string& text, const std::string& label = "")
{
  try {
    call();
    ADD_FAILURE() << text << " " << label << ": no exception";
  } catch (const E& e) {
    EXPECT_EQ(text, e.message()) << label;
    EXPECT_EQ(Wexo_ostrel::Common::component_geodatabase, e.component()) << label;
  } catch (const std::exception& e) {
    ADD_FAILURE() << text << " " << label << ": another exception: " << e.what();
  }
}

} // namespace network_test
