// Headings and angles: the azimuth calculator over hand-drawn polylines
// (expected headings from math.atan2 of the look-ahead points, worked out
// beside each case), its look-ahead per spatial reference, its fallbacks
// for degenerate and empty geometries, and the turn and curve angles.
#include "directions_names_fixture.h"

#include "directions_angle_evaluators.h"

#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace names_test;
using trevan::Azimuth_calculator;
using Polyline = Wexo_ostrel::Geometry::Polyline;
using Points = std::vector<std::pair<double, double>>;

std::shared_ptr<Polyline> line_of(const Points& points)
{
  auto line = std::make_shared<Polyline>();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0)
      line->start_path(points[i].first, points[i].second);
    else
      line->line_to(points[i].first, points[i].second);
  }
  return line;
}

// The record shapes and road classes of a test leg.
class Drawn_shapes : public trevan::Evaluator_observer {
public:
  Drawn_shapes() : Evaluator_observer("SHAPE", gdb::Value_type::geometry) {}
  void get_edge_info(std::int32_t record, std::shared_ptr<Polyline>& value) const override
  {
    value = lines.at(static_cast<std::size_t>(record));
  }
  using Evaluator_observer::get_edge_info;
  std::vector<std::shared_ptr<Polyline>> lines;
};

class Drawn_classes : public trevan::Evaluator_observer {
public:
  Drawn_classes() : Evaluator_observer("ROADGROUP", gdb::Value_type::null) {}
  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    value = record < static_cast<std::int32_t>(classes.size())
                ? classes[static_cast<std::size_t>(record)]
                : 1;
  }
  using Evaluator_observer::get_edge_info;
  std::vector<std::int32_t> classes;
};

// Fixed headings per record, for the angle evaluators.
class Fixed_azimuths : public trevan::Evaluator_observer {
public:
  explicit Fixed_azimuths(std::vector<double> values)
      : Evaluator_observer("AZ", gdb::Value_type::float64), values_(std::move(values))
  {
  }
  void get_edge_info(std::int32_t record, double& value) const override
  {
    value = values_.at(static_cast<std::size_t>(record));
  }
  void get_adjacent_info(std::int32_t, std::int32_t adjacent, double& value) const override
  {
    value = values_.at(static_cast<std::size_t>(adjacent));
  }
  using Evaluator_observer::get_adjacent_info;
  using Evaluator_observer::get_edge_info;

private:
  std::vector<double> values_;
};

class Directions_angle_evaluators_test : public Directions_names_test {
protected:
  // A leg of as many street records as lines, drawn by hand.
  Azimuth_calculator& drawn(const std::vector<Points>& lines,
                            std::vector<std::int32_t> classes = {})
  {
    std::vector<Record> records;
    shapes_.lines.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      records.push_back(street(static_cast<std::int64_t>(i) + 3));
      shapes_.lines.push_back(line_of(lines[i]));
    }
    classes_.classes = std::move(classes);
    route(records);
    calculator_ = std::make_unique<Azimuth_calculator>(shapes_, classes_, nullptr);
    calculator_->reset(*traversal_);
    return *calculator_;
  }

  Drawn_shapes shapes_;
  Drawn_classes classes_;
  std::unique_ptr<Azimuth_calculator> calculator_;
};

TEST_F(Directions_angle_evaluators_test, headings_look_ahead_along_the_geometry)
{
  struct Case {
    const char* label;
    Points line;
    std::int32_t road_class;
    double from;
    double to;
  };
  // Look-ahead 10 on streets (class 1), 1 on stairs (class 12), in a
  // reference of metres.
  const std::vector<Case> cases{
      {"west", {{0, 0}, {-100, 0}}, 1, 270.0, 270.0},
      {"east", {{0, 0}, {100, 0}}, 1, 90.0, 90.0},
      {"south", {{0, 0}, {0, -100}}, 1, 180.0, 180.0},
      {"north", {{0, 0}, {0, 100}}, 1, 0.0, 0.0},
      // The last 5 units turn east: the end heading looks 10 back, from
      // (0, 95) to (5, 100): atan2(5, 5).
      {"kink at the end", {{0, 0}, {0, 100}, {5, 100}}, 1, 0.0, 45.0},
      // Shorter than the look-ahead: the end segment extended, atan2(3, 4).
      {"short", {{0, 0}, {3, 4}}, 1, 36.86989764584402, 36.86989764584402},
      // Streets look 10 ahead to (9.5, 0.5): atan2(9.5, 0.5); stairs 1
      // ahead to (0.5, 0.5): atan2(0.5, 0.5).
      {"street step", {{0, 0}, {0, 0.5}, {10, 0.5}}, 1, 86.98721249581666, 90.0},
      {"stairs step", {{0, 0}, {0, 0.5}, {10, 0.5}}, 12, 45.0, 90.0},
  };
  for (const Case& c : cases) {
    // A second record so that no single-record rule applies.
    Azimuth_calculator& calculator = drawn({c.line, {{0, 0}, {0, 1}}}, {c.road_class});
    const auto& pair = calculator.get_from_to_azimuth(0);
    EXPECT_NEAR(c.from, pair.first, 1e-9) << c.label;
    EXPECT_NEAR(c.to, pair.second, 1e-9) << c.label;
  }
}

TEST_F(Directions_angle_evaluators_test, degenerate_records_take_the_next_records_headings)
{
  // A zero-length record takes the next record's pair; at the end of the
  // leg both headings are 0.
  Azimuth_calculator& calculator = drawn({{{5, 5}, {5, 5}}, {{0, 0}, {-100, 0}}, {{1, 1}, {1, 1}}});
  EXPECT_EQ(std::make_pair(270.0, 270.0), calculator.get_from_to_azimuth(0));
  EXPECT_EQ(std::make_pair(0.0, 0.0), calculator.get_from_to_azimuth(2));
  EXPECT_DOUBLE_EQ(0.0, Azimuth_calculator::calculate_azimuth({2, 2}, {2, 2}));
}

TEST_F(Directions_angle_evaluators_test, a_geometry_without_points_takes_the_networks_azimuths)
{
  Azimuth_calculator& calculator = drawn({{}, {{0, 0}, {0, 1}}});
  const auto stored = view_->get_from_to_azimuths(traversal_->get_record(0).edge.eid);
  EXPECT_EQ(stored, calculator.get_from_to_azimuth(0));

  // Without an edge there is nothing to fall back on.
  shapes_.lines = {std::make_shared<Polyline>()};
  route({no_edge()});
  calculator.reset(*traversal_);
  EXPECT_EQ(std::make_pair(0.0, 0.0), calculator.get_from_to_azimuth(0));
}

TEST_F(Directions_angle_evaluators_test, the_look_ahead_is_a_metre_in_the_networks_coordinates)
{
  struct Case {
    int wkid;
    double metre;
  };
  // Degrees per metre at the equator; US survey feet of California zone 5.
  const std::vector<Case> cases{{4326, 8.98312e-06}, {3857, 1.0}, {2229, 3.2808333333333337}};
  for (const Case& c : cases) {
    const Azimuth_calculator calculator(shapes_, classes_,
                                        Wexo_ostrel::Geometry::Spatial_reference::create(c.wkid));
    EXPECT_NEAR(c.metre, calculator.get_threshold(), 1e-9 * c.metre) << c.wkid;
  }
}

TEST_F(Directions_angle_evaluators_test, turn_and_curve_angles_normalise_into_a_full_circle)
{
  struct Case {
    double previous_to;
    double from;
    double turn;
  };
  const std::vector<Case> cases{
      {10.0, 350.0, 340.0}, {350.0, 10.0, 20.0}, {90.0, 90.0, 0.0}, {0.0, 180.0, 180.0}};
  for (const Case& c : cases) {
    Fixed_azimuths from({0.0, c.from});
    Fixed_azimuths to({c.previous_to, 0.0});
    trevan::Turn_angle_evaluator turn(from, to);
    double value = -1.0;
    turn.get_edge_info(1, value);
    EXPECT_DOUBLE_EQ(c.turn, value) << c.previous_to << " to " << c.from;
  }

  // Record 0 turns only on a leg that continues the route.
  Fixed_azimuths from({10.0, 0.0});
  Fixed_azimuths to({350.0, 0.0});
  trevan::Turn_angle_evaluator turn(from, to);
  Settings leg = route({street(3), street(4)});
  leg.last_heading = 350.0;
  turn.update(leg);
  double value = -1.0;
  turn.get_edge_info(0, value);
  EXPECT_DOUBLE_EQ(0.0, value);
  leg.continuing = true;
  turn.update(leg);
  turn.get_edge_info(0, value);
  EXPECT_DOUBLE_EQ(20.0, value);

  trevan::Curve_angle_evaluator curve(from, to);
  curve.get_edge_info(0, value);
  EXPECT_DOUBLE_EQ(340.0, value);
}

} // namespace
