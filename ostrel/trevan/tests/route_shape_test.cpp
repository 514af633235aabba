// Route shapes from traversal results filled through the editing
// protocol: measures carry the running cost, steps between edges and at
// the stop show as segments of their own, straight lines visit the stops
// in sequence order; in a whole solve the measures run on across legs.
#include "located_network_fixture.h"
#include "traversal_fixture.h"

#include "route_shape_creator.h"

namespace {

using namespace route_test;
using trevan::Details::Route_shape_creator;
using Wexo_ostrel::Geometry::Point;

struct Vertex {
  double x, m;
};

class Route_shapes : public Traversal_results {
protected:
  // Street records with their edge, turn and junction costs (Minutes).
  static Record costed(std::int64_t street, double turn, double edge, double junction)
  {
    Record record = street_record(street, 1);
    record.turn_costs = {turn};
    record.edge_costs = {edge};
    record.junction_costs = {junction};
    return record;
  }
  std::vector<Vertex> shape_of(const std::vector<Record>& records, double before, double added_cost)
  {
    Traversal_result traversal(*view_);
    traversal.start_editing({"Minutes"});
    for (const Record& record : records)
      traversal.add_record(record);
    traversal.stop_editing({0.0});

    trevan::Route_result result;
    result.m_total_costs["Minutes"] = before;

    Route_shape_creator(town_, nullptr, true)
        .create_route_shape(traversal, result, "Minutes", {}, added_cost);
    std::vector<Vertex> vertices;
    Point p;
    for (int i = 0; i < result.m_shape->get_point_count(); ++i) {
      result.m_shape->get_point_by_val(i, p);
      vertices.push_back({p.get_x(), p.get_m()});
    }
    return vertices;
  }
  static void expect_shape(const std::vector<Vertex>& expected, const std::vector<Vertex>& shape,
                           const char* label)
  {
    ASSERT_EQ(expected.size(), shape.size()) << label;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      EXPECT_NEAR(expected[i].x, shape[i].x, 1e-6) << label << " " << i;
      EXPECT_NEAR(expected[i].m, shape[i].m, 1e-9) << label << " " << i;
    }
  }
};

TEST_F(Route_shapes, measures_rise_along_consecutive_edges)
{
  // Streets 20, 21 and 22 end to end: 2000 to 2300.
  expect_shape({{2000, 5}, {2100, 6}, {2200, 8}, {2300, 11}},
               shape_of({costed(20, 0, 1, 0), costed(21, 0, 2, 0), costed(22, 0, 3, 0)}, 5.0, 0.0),
               "plain");
  // A turn and a junction cost between edges: a step of its own.
  expect_shape(
      {{2000, 0}, {2100, 1}, {2100, 1.5}, {2200, 3.5}, {2200, 3.75}, {2300, 6.75}},
      shape_of({costed(20, 0, 1, 0.5), costed(21, 0, 2, 0), costed(22, 0.25, 3, 0)}, 0.0, 0.0),
      "steps");
  // The stop's added cost and the last junction's end the shape.
  expect_shape({{2000, 0}, {2100, 1}, {2100, 3.5}}, shape_of({costed(20, 0, 1, 0.5)}, 0.0, 2.0),
               "added cost");
}

TEST_F(Route_shapes, a_start_at_a_junction_raises_only_the_first_measure)
{
  Record junction_stop;
  junction_stop.edge_source = {{-1, -1}, -1.0, -1.0};
  junction_stop.junction = 1;
  junction_stop.junction_costs = {2.0};
  Record part = costed(20, 0, 1, 0);
  part.edge_source = {{streets, 20}, 0.5, 1.0};
  expect_shape({{2050, 2}, {2100, 3}, {2200, 5}},
               shape_of({junction_stop, part, costed(21, 0, 2, 0)}, 0.0, 0.0), "junction start");
}

TEST_F(Route_shapes, straight_lines_visit_the_stops_in_sequence_order)
{
  Traversal_result traversal(*view_);
  std::vector<trevan::Stop> stops;
  const std::int32_t sequences[] = {2, 1, -1, 3};
  for (int i = 0; i < 4; ++i) {
    stops.emplace_back("s", std::make_shared<Point>(10.0 * i, 1.0));
    stops.back().m_sequence = sequences[i];
  }
  trevan::Route_result result;
  result.m_shape_type = trevan::Route_shape_type::straight_line;
  Route_shape_creator(town_, nullptr, true)
      .create_route_shape(traversal, result, "Minutes", stops, 0.0);
  ASSERT_EQ(3, result.m_shape->get_point_count());
  EXPECT_EQ(10.0, result.m_shape->get_xy(0).x);
  EXPECT_EQ(0.0, result.m_shape->get_xy(1).x);
  EXPECT_EQ(30.0, result.m_shape->get_xy(2).x);

  // One visited stop: no line.
  for (auto& stop : stops)
    stop.m_sequence = -1;
  stops[2].m_sequence = 1;
  trevan::Route_result single;
  single.m_shape_type = trevan::Route_shape_type::straight_line;
  Route_shape_creator(town_, nullptr, true)
      .create_route_shape(traversal, single, "Minutes", stops, 0.0);
  EXPECT_TRUE(single.m_shape->is_empty());

  // No shape asked for: the result keeps its empty polyline.
  trevan::Route_result none;
  none.m_shape_type = trevan::Route_shape_type::none;
  Route_shape_creator(town_, nullptr, true)
      .create_route_shape(traversal, none, "Minutes", stops, 0.0);
  EXPECT_TRUE(none.m_shape->is_empty());
}

} // namespace

namespace {

class Route_shape_projection : public Route_network_test {};

TEST_F(Route_shape_projection, only_the_last_part_projects_and_no_reference_keeps_the_networks)
{
  // A network in WGS 84; stops at 10 and 11 degrees east.
  const auto town = open_town(town_variant([](std::vector<Definition::Attribute>&) {}, {}, 4326));
  const View view(town);
  const Traversal_result traversal(view);
  std::vector<trevan::Stop> stops;
  for (int i = 0; i < 2; ++i) {
    stops.emplace_back("s", std::make_shared<Point>(10.0 + i, 0.0));
    stops.back().m_sequence = i + 1;
  }
  const auto shape_x = [&](std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> output,
                           bool last) {
    trevan::Route_result result;
    result.m_shape_type = trevan::Route_shape_type::straight_line;
    Route_shape_creator(town, std::move(output), last)
        .create_route_shape(traversal, result, "Minutes", stops, 0.0);
    return result.m_shape->get_xy(0).x;
  };
  const auto mercator = Wexo_ostrel::Geometry::Spatial_reference::create(3857);
  // 10 degrees on the Web Mercator sphere: 6378137 x 10 x pi / 180.
  EXPECT_NEAR(1113194.9079327357, shape_x(mercator, true), 1e-6);
  EXPECT_EQ(10.0, shape_x(mercator, false));
  EXPECT_EQ(10.0, shape_x(nullptr, true));
}

} // namespace

namespace {

// A whole solve over the located town with true shapes: each leg's
// measures continue from the route's total so far, so the last vertex
// carries the route's total, and the result's totals are the last stop's.
class Route_shape_solve : public Located_network_test {};

TEST_F(Route_shape_solve, measures_run_on_across_legs_to_the_route_total)
{
  trevan::Route_task task(open_town(located_town()));
  trevan::Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_use_hierarchy = false;
  settings.m_input_spatial_reference = mercator();
  settings.m_output_spatial_reference = mercator();
  settings.m_stops = {located_stop(streets, 20, 0.25), located_stop(streets, 39, 0.5),
                      located_stop(streets, 60, 0.75)};
  settings.m_stops[1].set_added_cost("Minutes", 2.0);
  const trevan::Route_result result = task.solve(settings, trevan::Route_cancel());
  ASSERT_NE(result.m_shape, nullptr);
  const int count = result.m_shape->get_point_count();
  ASSERT_GT(count, 2);
  const double total = settings.m_stops[2].get_cumulative_cost("Minutes");
  EXPECT_GT(total, settings.m_stops[1].get_cumulative_cost("Minutes"));
  EXPECT_NEAR(total, result.m_total_costs.at("Minutes"), 1e-9);
  Point p;
  double previous = -1.0;
  for (int i = 0; i < count; ++i) {
    result.m_shape->get_point_by_val(i, p);
    EXPECT_GE(p.get_m(), previous - 1e-9) << i;
    previous = p.get_m();
  }
  EXPECT_NEAR(total, previous, 1e-9);
}

} // namespace
